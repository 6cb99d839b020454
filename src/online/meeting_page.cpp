// Waiting for the other player through the lobby (host, join by code, quick match): the step
// the meeting is on, the room code in large letters once the lobby may hand it out, and, when
// it fails, the meeting's words with a line of what to try, until the player backs out.
#include <string_view>
#include <vector>

#include "online/pages.h"
#include "platform/platform.h"

namespace online {
namespace {

const char* HeadingOf(MeetingKind kind) {
    switch (kind) {
        case MeetingKind::Host:
            return "Host a game";
        case MeetingKind::JoinByCode:
            return "Join by code";
        case MeetingKind::Quick:
            return "Quick match";
    }
    return "";
}

// What to try after a meeting failed: by what its words are about, else by what the player was
// doing. The words themselves come from the meeting.
std::string TryLineFor(MeetingKind kind, const std::string& words) {
    struct About {
        std::string_view word;
        const char* tryLine;
    };
    static constexpr About kAbout[] = {
        {"lobby",
         "Check [online] lobby in settings.ini (or start with --lobby HOST:PORT); "
         "on one network, LAN games need no lobby."},
        {"routers",
         "Or play on one network (LAN games), or ask the host to open UDP port "
         "7650 on the router and join by Direct address."},
        {"full", "Two players already meet in that room: ask your friend for a new code."},
        {"code",
         "Check the code with your friend: a code lasts 10 minutes unused, and they "
         "can host again for a new one."},
        {"tries", "Wait a minute before the next try."},
        {"left", "Try again: the other player may host or join again."},
    };
    for (const About& about : kAbout) {
        if (words.find(about.word) != std::string::npos) return about.tryLine;
    }
    switch (kind) {
        case MeetingKind::Host:
            return "Try hosting again in a moment.";
        case MeetingKind::JoinByCode:
            return "Check the code with your friend, and try again.";
        case MeetingKind::Quick:
            return "Try again in a moment, or host a game and give a friend its code.";
    }
    return "";
}

class MeetingPage : public Page {
  public:
    MeetingPage(const OnlineScreenSetup& setup, MeetingKind kind, const std::string& code)
        : setup_(setup), kind_(kind), code_(code), meeting_(setup.meetings(kind, code)) {}

    void Service(int waitMs) override {
        if (meeting_ && !Ended()) meeting_->Service(waitMs);
    }

    Step Act(const Presses& presses) override {
        Service(0);
        if (!meeting_) {
            return Step::Replace(MakeFailurePage(
                HeadingOf(kind_), "The game cannot meet online here.", TryLineFor(kind_, "")));
        }
        if (meeting_->Failed()) {
            const std::string words = meeting_->FailureText();
            return Step::Replace(
                MakeFailurePage(HeadingOf(kind_), words, TryLineFor(kind_, words)));
        }
        if (meeting_->Met()) return Step::Start(GameLaunch());
        if (presses.cancel) {
            Leave();
            return Step::Back();
        }
        return Step::Stay();
    }

    void Leave() override {
        if (meeting_ && !Ended()) meeting_->Cancel();
    }

    void Draw(const ScreenFonts& fonts) const override {
        DrawPageBackground(fonts, HeadingOf(kind_));
        const std::string step = meeting_ ? meeting_->StepText() : "";
        if (kind_ == MeetingKind::Host) {
            DrawHost(fonts, step);
        } else {
            DrawLine(fonts, 100,
                     kind_ == MeetingKind::JoinByCode ? "Joining the room " + code_ + "."
                                                      : "Looking for another player.",
                     Tone::Plain);
            DrawLine(fonts, 150, step, Tone::Plain);
        }
        DrawKeysLine(fonts, "Escape or " + PadNameOf(kControlBoost) + ": stop and go back");
    }

  private:
    bool Ended() const { return meeting_->Met() || meeting_->Failed(); }

    void DrawHost(const ScreenFonts& fonts, const std::string& step) const {
        const std::optional<std::string> code = meeting_ ? meeting_->RoomCode() : std::nullopt;
        if (code) {
            DrawLine(fonts, 90, "Give your friend this room code (Join by code):", Tone::Plain);
            DrawCodeBoxes(fonts, 124, *code, code->size());
        } else if (setup_.lobby.empty()) {
            DrawLine(fonts, 90, "No lobby is set, so there is no room code: players on this",
                     Tone::Plain);
            DrawLine(fonts, 114, "network find this game under LAN games.", Tone::Plain);
        }
        DrawLine(fonts, 240, step, Tone::Plain);
        std::vector<std::string> lines;
        const std::vector<std::string> addresses =
            meeting_ ? meeting_->LanAddresses() : std::vector<std::string>{};
        std::string shown;
        for (size_t i = 0; i < addresses.size() && i < 3; ++i)
            shown += (i ? "   " : "") + addresses[i];
        if (!shown.empty()) {
            lines.push_back("On this network: " + shown);
            lines.push_back("(LAN games lists this game; Direct address takes it too.)");
        }
        DrawLines(fonts, 300, lines, Tone::Quiet);
    }

    Launch GameLaunch() {
        Launch launch;
        launch.play = GameOptions(setup_, meeting_->InputDelay());
        launch.play.host = meeting_->Host();
        launch.play.port = setup_.gamePort;
        launch.play.met = meeting_->TakeMet();
        launch.heading = HeadingOf(kind_);
        launch.tryLine = TryLineFor(kind_, "");
        launch.pageUsedUp = true;
        return launch;
    }

    const OnlineScreenSetup& setup_;
    MeetingKind kind_;
    std::string code_;
    std::unique_ptr<PendingMeeting> meeting_;
};

class FailurePage : public Page {
  public:
    FailurePage(std::string heading, std::string words, std::string tryLine)
        : heading_(std::move(heading)), words_(std::move(words)), tryLine_(std::move(tryLine)) {}

    Step Act(const Presses& presses) override {
        return presses.decide || presses.cancel ? Step::Back() : Step::Stay();
    }

    void Draw(const ScreenFonts& fonts) const override {
        DrawPageBackground(fonts, heading_);
        DrawLines(fonts, 110, Wrapped(words_), Tone::Warning);
        DrawLines(fonts, 230, Wrapped(tryLine_), Tone::Plain);
        DrawKeysLine(fonts, "Escape, " + KeyNameOf(kControlBoost) + " or " +
                                PadNameOf(kControlBoost) + ": back");
    }

  private:
    // Lines that fit across the page, broken between words.
    static std::vector<std::string> Wrapped(const std::string& text) {
        constexpr size_t kWidth = 74;
        std::vector<std::string> lines;
        std::string line;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(at, end - at);
            if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = end + 1;
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }

    std::string heading_;
    std::string words_;
    std::string tryLine_;
};

}  // namespace

std::unique_ptr<Page> MakeMeetingPage(const OnlineScreenSetup& setup, MeetingKind kind,
                                      const std::string& code) {
    return std::make_unique<MeetingPage>(setup, kind, code);
}

std::unique_ptr<Page> MakeFailurePage(const std::string& heading, const std::string& words,
                                      const std::string& tryLine) {
    return std::make_unique<FailurePage>(heading, words, tryLine);
}

}  // namespace online
