// The pages that take a short text: a room code (six characters of the lobby's alphabet, one
// box each), or a host's address. Both are typed, or made on the grid with the stick and the
// button, so a joypad alone is enough.
#include <functional>
#include <vector>

#include "lobby/room_codes.h"
#include "net/udp_socket.h"
#include "online/pages.h"
#include "platform/platform.h"
#include "shell/assets.h"

namespace online {
namespace {

// The cancel sound also answers whatever is refused: a character the entry does not take, an erase
// with nothing to erase, a finished text that `done` sends back.
constexpr int kSoundMove = 0;
constexpr int kSoundCancel = 1;
constexpr int kSoundDecide = 2;

// What a host's address is written with: a name or IPv4 in lower case, and an IPv6 in brackets
// before its port.
constexpr std::string_view kAddressCharacters = "abcdefghijklmnopqrstuvwxyz0123456789.-:[]";
// Long enough for a host's full name and a port; a longer one is a mistake.
constexpr size_t kAddressMax = 60;

constexpr EntryLayout kCodeLayout{lobby::kCodeAlphabet, 8, 6, false};
constexpr EntryLayout kAddressLayout{kAddressCharacters, 11, kAddressMax, true};

// What sets one entry page apart from another. Each Make function below fills one and moves it
// into an EntryPage. `layout` and `codeBoxes` are set separately and must agree, since the number
// of boxes drawn is the layout's maxLength; `codeBoxes` has no default, so every maker sets it.
struct EntryConfig {
    std::string heading;
    std::vector<std::string> intro;  // what to enter, above the entry
    EntryLayout layout;
    bool codeBoxes;      // a room code, one box a character
    std::string action;  // the last cell: "Join", "Watch"
    // The entry finished: what comes next, or Stay with `message` saying what is wrong.
    std::function<Step(const std::string& text, std::string& message)> done;
};

// Turns presses into edits of entry_ and hands the finished text to config_.done. message_ holds
// the last complaint: typing, erasing or choosing a character clears it, while moving over the
// grid leaves it on screen.
class EntryPage : public Page {
  public:
    // The layout is read from config_, not from the parameter, which has been moved from by then.
    // This relies on config_ being declared before entry_.
    explicit EntryPage(EntryConfig config) : config_(std::move(config)), entry_(config_.layout) {}

    bool Types() const override { return true; }

    // Typed keys are handled first, in their order, then the grid move, then decide and cancel.
    // Enter and Space return at once, so later keys and any move in the same call are dropped:
    // with A then Enter, `done` sees the text with the A in it.
    Step Act(const Presses& presses) override {
        for (GameKey key : presses.keys) {
            if (key == GameKey::Enter || key == GameKey::KeypadEnter) return Done();
            if (key == GameKey::Backspace) Erase();
            if (key == GameKey::Space) return Choose();
            if (const char typed = TypedCharacter(key)) {
                message_.clear();
                PlaySoundSlot(entry_.Type(typed) ? kSoundMove : kSoundCancel);
            }
        }
        // Opposite directions cancel out: left and right pressed together give dx = 0, with no
        // move and no sound.
        const int dx = presses.right - presses.left;
        const int dy = presses.down - presses.up;
        if (dx || dy) {
            entry_.Move(dx, dy);
            PlaySoundSlot(kSoundMove);
        }
        // Comes after the move, so a direction and decide in the same call choose the cell moved
        // to.
        if (presses.decide) return Choose();
        // The cancel button takes back a character, and with none left, the page.
        if (presses.cancel) {
            // With two characters entered, the first two cancels erase and the third leaves the
            // page. Backspace on an empty entry only plays the cancel sound.
            if (entry_.Text().empty()) return Step::Back();
            Erase();
        }
        return Step::Stay();
    }

    void Draw(const ScreenFonts& fonts) const override {
        DrawPageBackground(fonts, config_.heading);
        DrawLines(fonts, 80, config_.intro, Tone::Plain);
        if (config_.codeBoxes) {
            DrawCodeBoxes(fonts, 134, entry_.Text(), config_.layout.maxLength);
        } else {
            DrawTypedField(fonts, 150, entry_.Text());
        }
        DrawEntryGrid(fonts, 236, entry_, config_.action);
        if (!message_.empty()) DrawLine(fonts, 500, message_, Tone::Warning);
        DrawKeysLine(fonts, "Type it, or the arrows and Space / " + PadNameOf(kControlJump) +
                                "   Backspace / " + PadNameOf(kControlBoost) +
                                ": erase   Enter: " + config_.action + "   Escape: back");
    }

  private:
    // entry_.Choose() has already changed the text when it returns; what is left here is the
    // message and the sound. The last cell ends in the same Done() as Enter.
    Step Choose() {
        switch (entry_.Choose()) {
            case TextEntry::Chosen::Done:
                return Done();
            case TextEntry::Chosen::Character:
            case TextEntry::Chosen::Erased:
                message_.clear();
                PlaySoundSlot(kSoundMove);
                break;
            case TextEntry::Chosen::Nothing:
                PlaySoundSlot(kSoundCancel);
                break;
        }
        return Step::Stay();
    }

    void Erase() {
        message_.clear();
        PlaySoundSlot(entry_.Erase() ? kSoundMove : kSoundCancel);
    }

    // The callback writes its complaint straight into message_, which Draw shows while the page
    // stays open. It runs before the sound because its answer picks which one plays.
    Step Done() {
        Step next = config_.done(entry_.Text(), message_);
        PlaySoundSlot(next.kind == Step::Kind::Stay ? kSoundCancel : kSoundDecide);
        return next;
    }

    EntryConfig config_;
    TextEntry entry_;
    std::string message_;
};

std::string DirectTryLine(uint16_t port) {
    return "Check the address with the host. Their router must pass UDP port " +
           std::to_string(port) + " on to them; else use Host a game and a code.";
}

}  // namespace

// The callback keeps a reference to `setup` and runs long after this function has returned, so
// `setup` must outlive the page. The same holds for the three makers below.
std::unique_ptr<Page> MakeJoinByCodePage(const OnlineScreenSetup& setup) {
    EntryConfig config;
    config.heading = "Join by code";
    config.intro = {"The room code your friend's screen shows: six letters and digits."};
    config.layout = kCodeLayout;
    config.codeBoxes = true;
    config.action = "Join";
    config.done = [&setup](const std::string& code, std::string& message) {
        // An unfinished code is stopped here, before the meeting page opens.
        if (!lobby::ReadCode(code)) {
            message = "A room code has six characters: type the rest.";
            return Step::Stay();
        }
        return Step::Open(MakeMeetingPage(setup, MeetingKind::JoinByCode, code));
    };
    return std::make_unique<EntryPage>(std::move(config));
}

std::unique_ptr<Page> MakeDirectAddressPage(const OnlineScreenSetup& setup) {
    EntryConfig config;
    config.heading = "Direct address";
    config.intro = {"The host's address: a name or IP, and :PORT if it is not 7650.",
                    "e.g. 192.168.1.20   game.example.org:7700   [2001:db8::5]:7650"};
    config.layout = kAddressLayout;
    config.codeBoxes = false;
    config.action = "Join";
    config.done = [&setup](const std::string& text, std::string& message) {
        Launch launch;
        // Replaces the whole of launch.play, so it must come before the address and port are
        // filled in.
        launch.play = GameOptions(setup, net::kDefaultInputDelay);
        launch.play.host = false;
        if (!net::SplitHostPort(text, launch.play.address, launch.play.port)) {
            message = "That is no address: type HOST, HOST:PORT or [IPV6]:PORT.";
            return Step::Stay();
        }
        launch.heading = "Direct address";
        // Built after the split, so the advice names the port the launch will use: with :7700
        // typed, it says UDP port 7700.
        launch.tryLine = DirectTryLine(launch.play.port);
        return Step::Start(std::move(launch));
    };
    return std::make_unique<EntryPage>(std::move(config));
}

std::unique_ptr<Page> MakeWatchCodePage(const OnlineScreenSetup& setup) {
    EntryConfig config;
    config.heading = "Watch a game";
    config.intro = {"The room code the players' host was given: six letters and digits.",
                    "You see the game a moment behind the players, and can change nothing in it."};
    config.layout = kCodeLayout;
    config.codeBoxes = true;
    config.action = "Watch";
    config.done = [&setup](const std::string& code, std::string& message) {
        if (!lobby::ReadCode(code)) {
            message = "A room code has six characters: type the rest.";
            return Step::Stay();
        }
        Launch launch;
        launch.watch = true;
        launch.watching.realTime = setup.realTime;
        launch.watching.lobby = setup.lobby;
        // A room code that is not empty sends the watcher through the lobby, so address and port
        // keep their defaults. The code goes on as entered: the watcher reads it again and stores
        // the form ReadCode gives.
        launch.watching.roomCode = code;
        launch.heading = "Watch a game";
        launch.tryLine =
            "Check the code with the players: their game must be running, and its host take "
            "spectators.";
        return Step::Start(std::move(launch));
    };
    return std::make_unique<EntryPage>(std::move(config));
}

std::unique_ptr<Page> MakeWatchAddressPage(const OnlineScreenSetup& setup) {
    EntryConfig config;
    config.heading = "Watch a game";
    config.intro = {"The host's address, as a player joining would type it (HOST or HOST:PORT).",
                    "You see the game a moment behind the players, and can change nothing in it."};
    config.layout = kAddressLayout;
    config.codeBoxes = false;
    config.action = "Watch";
    config.done = [&setup](const std::string& text, std::string& message) {
        Launch launch;
        launch.watch = true;
        launch.watching.realTime = setup.realTime;
        // This stays the game's own port. The watcher turns it into the spectators' port with
        // WatchPortOf, 7650 becoming 7651, so adding one here would ask on the wrong port.
        // roomCode stays empty, which makes the watcher go straight to the address.
        if (!net::SplitHostPort(text, launch.watching.address, launch.watching.port)) {
            message = "That is no address: type HOST, HOST:PORT or [IPV6]:PORT.";
            return Step::Stay();
        }
        launch.heading = "Watch a game";
        launch.tryLine =
            "Check the address with the host; a game that has ended, or a host who takes no "
            "spectators, cannot be watched.";
        return Step::Start(std::move(launch));
    };
    return std::make_unique<EntryPage>(std::move(config));
}

}  // namespace online
