// Waiting for the other player through the lobby (host, join by code, quick match): the step
// the meeting is on, the room code in large letters once the lobby may hand it out, and, when
// it fails, the meeting's words with a line of what to try, until the player backs out.
#include <cstdio>
#include <vector>

#include "online/pages.h"
#include "platform/platform.h"

namespace online {
namespace {

// These words head the waiting page, the failure page that may replace it and the launch of the
// game, so the player sees one heading all the way through.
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

// What to try after a meeting failed, by what went wrong (the words themselves come from the
// meeting), else by what the player was doing.
struct TryLine {
    net::MeetingFailure failure;
    const char* words;
};
// Searched from the top by TryLineFor, where the first match wins. A failure with no row here gets
// words chosen by the kind of meeting instead, so a new failure works without a row, only less
// precisely.
constexpr TryLine kTryLines[] = {
    {net::MeetingFailure::CannotOpen,
     "Another program (or another Skyduel) holds the game's port: close it, and try again."},
    {net::MeetingFailure::NoLobby,
     "Set [online] lobby = HOST:PORT in settings.ini, or start the game with --lobby "
     "HOST:PORT. Players on one network need none: Host a game, and they join it in LAN "
     "games."},
    {net::MeetingFailure::LobbyNotFound,
     "Check [online] lobby in settings.ini (or --lobby): it is HOST:PORT, e.g. "
     "lobby.example.org:7660."},
    {net::MeetingFailure::LobbyNotAnswering,
     "Check the lobby's address in settings.ini ([online] lobby) and this machine's "
     "connection; players on one network can meet without it (LAN games)."},
    {net::MeetingFailure::BadCode, "A room code has six letters and digits: type it again."},
    {net::MeetingFailure::UnknownCode,
     "Check the code with your friend: a code lasts 10 minutes unused, and hosting again "
     "gives a new one."},
    {net::MeetingFailure::RoomFull,
     "Two players already meet in that room: ask your friend to host again for a new code."},
    {net::MeetingFailure::TooManyTries, "Wait a minute before the next try."},
    {net::MeetingFailure::LobbyFull, "The lobby is busy: try again in a few minutes."},
    {net::MeetingFailure::OtherLeft, "Try again: your friend may host or join again."},
    {net::MeetingFailure::NoWayThrough,
     "Or play on one network (LAN games), or have the host open UDP port 7650 on the router "
     "and join by Direct address."},
};

// The failure is looked up first and the kind decides only when no row fits. BadCode gives the
// line on six letters and digits whatever the kind, while None, which has no row, gives "Try
// hosting again in a moment." for Host.
std::string TryLineFor(MeetingKind kind, net::MeetingFailure failure) {
    for (const TryLine& line : kTryLines) {
        if (line.failure == failure) return line.words;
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

// Owns one meeting from the page's making until it is met, fails or is given up. Service moves the
// meeting on, Act turns its state into the next step of the screen, and Draw only reads it. The
// meeting may be null when the setup could make none, so code that can run in that case checks for
// it before calling Ended, which does not.
class MeetingPage : public Page {
  public:
    // The meeting is asked for as the page is built, so opening the page is what begins the
    // attempt. setup.meetings must hold a function here: the menu offers hosting and quick matches
    // only when it does.
    MeetingPage(const OnlineScreenSetup& setup, MeetingKind kind, const std::string& code)
        : setup_(setup), kind_(kind), code_(code), meeting_(setup.meetings(kind, code)) {}

    bool Service(int waitMs) override {
        // False tells the screen that nothing was waited on, and it then sleeps through the time
        // itself. The null test has to come first, as Ended reads through the pointer.
        if (!meeting_ || Ended()) return false;
        meeting_->Service(waitMs);
        return true;
    }

    Step Act(const Presses& presses) override {
        // Reads what has arrived without waiting, so the tests below see this frame's state. When
        // the screen installs no wait hook (no real time), the meeting moves on here.
        Service(0);
        if (!meeting_) {
            return Step::Replace(MakeFailurePage(HeadingOf(kind_),
                                                 "The game cannot meet online here.",
                                                 TryLineFor(kind_, net::MeetingFailure::None)));
        }
        // The end of the meeting is looked at before the keys, so a cancel let go in the frame it
        // fails or is met does not act. The failure page takes this page's place rather than lying
        // over it, so going back from there does not return to a dead meeting.
        if (meeting_->Failed()) {
            // As every online game's end is, on the terminal too.
            std::fprintf(stderr, "skyduel: %s\n", meeting_->FailureText().c_str());
            return Step::Replace(MakeFailurePage(HeadingOf(kind_), meeting_->FailureText(),
                                                 TryLineFor(kind_, meeting_->Failure())));
        }
        if (meeting_->Met()) return Step::Start(GameLaunch());
        TellCodeOnce();
        if (presses.cancel) {
            // A Back step only pops the page and does not call Leave, so the meeting is cancelled
            // here first.
            Leave();
            return Step::Back();
        }
        return Step::Stay();
    }

    void Leave() override {
        // The screen calls this too, on Escape and when it closes. A meeting that was met or
        // failed is left alone: it has nothing more to cancel.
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
    // A host started from a terminal reads the code there too, to paste into a chat.
    void TellCodeOnce() {
        // Asked again each frame until the meeting has a code. The flag is set only once the code
        // is printed, so a code that comes late is still told, and told once.
        if (codeTold_) return;
        if (const std::optional<std::string> code = meeting_->RoomCode()) {
            std::fprintf(stderr, "skyduel: hosting the room %s: a friend joins it by this code\n",
                         code->c_str());
            codeTold_ = true;
        }
    }

    bool Ended() const { return meeting_->Met() || meeting_->Failed(); }

    void DrawHost(const ScreenFonts& fonts, const std::string& step) const {
        const std::optional<std::string> code = meeting_ ? meeting_->RoomCode() : std::nullopt;
        // With a lobby set but no code yet, neither branch draws and the space stays empty; the
        // step's words below tell how far things are.
        if (code) {
            DrawLine(fonts, 90, "Give your friend this room code (Join by code):", Tone::Plain);
            DrawCodeBoxes(fonts, 124, *code, code->size());
        } else if (setup_.lobby.empty()) {
            DrawLine(fonts, 90, "No lobby is set, so there is no room code: players on this",
                     Tone::Plain);
            DrawLine(fonts, 114, "network find this game under LAN games.", Tone::Plain);
        }
        DrawLine(fonts, 240, step, Tone::Plain);
        if (meeting_ && !meeting_->Notice().empty()) {
            DrawLine(fonts, 264, meeting_->Notice(), Tone::Warning);
        }
        std::vector<std::string> lines;
        const std::vector<std::string> addresses =
            meeting_ ? meeting_->LanAddresses() : std::vector<std::string>{};
        // At most three addresses are shown, parted by three spaces, so two of them read "A   B".
        // With none, both lines are left out.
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
        // Taken before InputDelay is asked, which works from the round trip of the player taken;
        // the other way round the delay would be worked out for 0 ms. GameOptions still prefers a
        // delay fixed in the setup.
        std::shared_ptr<net::MetPlayer> met = meeting_->TakeMet();
        launch.play = GameOptions(setup_, meeting_->InputDelay());
        launch.play.host = meeting_->Host();
        launch.play.port = setup_.gamePort;
        launch.play.met = std::move(met);
        // The host of a room shows its game to spectators under the room's code.
        if (launch.play.host && meeting_->RoomCode()) {
            // A joining player, or a host without a room code, leaves these three as GameOptions
            // made them.
            launch.play.lobby = setup_.lobby;
            launch.play.roomCode = *meeting_->RoomCode();
            launch.play.punchTtl = setup_.punchTtl;
        }
        // Heading and try line are for a game that ends before it begins, when the screen builds a
        // failure page from them. The meeting itself succeeded, hence None.
        launch.heading = HeadingOf(kind_);
        launch.tryLine = TryLineFor(kind_, net::MeetingFailure::None);
        // The player has been taken out of the meeting, so if the game never begins the screen
        // drops this page; left in place, it would act on a used meeting.
        launch.pageUsedUp = true;
        return launch;
    }

    const OnlineScreenSetup& setup_;
    MeetingKind kind_;
    std::string code_;
    std::unique_ptr<PendingMeeting> meeting_;
    bool codeTold_ = false;
};

// Shows why an attempt ended and what to try next. It comes in place of a meeting page or on top
// of the page a failed launch leaves, and both decide and cancel go back to whatever lies below.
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
        // Counted in bytes of text, not in drawn width.
        constexpr size_t kWidth = 74;
        std::vector<std::string> lines;
        std::string line;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(at, end - at);
            // The 1 is the space before the word: after 70 characters a word of 3 makes 74 and
            // stays, a word of 4 makes 75 and starts a new line. A word longer than the width gets
            // a line of its own, unbroken.
            if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            // Steps over the space. After the last word this passes the end of the text and the
            // loop stops.
            at = end + 1;
        }
        // The loop pushes a line only when the next word overflows it, so the last one is still to
        // be added. Empty text gives no lines.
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
