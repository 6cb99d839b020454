#include "online/online_screen.h"

#include <vector>

#include "net/overlay.h"
#include "online/pages.h"
#include "options/options.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/entry.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/release_latch.h"

namespace online {
namespace {

OnlineScreenSetup screenSetup;
SavedGameState freshState;
bool freshStateKnown = false;

// Both machines of an online game must start from one state: the one a game started from the
// command line has when it begins. What the title, a battle or a story left behind on this
// machine is on no other.
void StartFromFreshState() {
    if (freshStateKnown) LoadSharedGameState(freshState);
    ResetForTitleStart();
    ReadTitleSettings();
}

constexpr int kSoundCancel = 1;  // the title's, loaded while the screen is shown

// Pad-state bits of joypad 1 as the player's button order lights them: the directions, then
// the decide and cancel controls (jump, boost) and the fourth control (Y) that opens the
// screen from the title.
constexpr uint32_t kPadDown = 1u << 0;
constexpr uint32_t kPadLeft = 1u << 1;
constexpr uint32_t kPadRight = 1u << 2;
constexpr uint32_t kPadUp = 1u << 3;
constexpr uint32_t kPadDecide = 1u << 6;
constexpr uint32_t kPadCancel = 1u << 10;
constexpr uint32_t kPadFourth = 1u << 11;
constexpr uint32_t kPadMenuBits =
    kPadDown | kPadLeft | kPadRight | kPadUp | kPadDecide | kPadCancel;

// Menus act when a button is let go, as on the title.
struct Latches {
    ReleaseLatch up, down, left, right, decide, cancel, escape;
};

// What became of an online game started from the screen.
class GameEnd : public net::OnlineObserver {
  public:
    void Started(const net::OnlineStart& /*start*/) override { started = true; }
    void Ended(net::OnlineEnd how, const std::string& words) override {
        end = how;
        message = words;
    }
    bool started = false;
    net::OnlineEnd end = net::OnlineEnd::Finished;
    std::string message;
};

class OnlineScreen;
OnlineScreen* shown = nullptr;

class OnlineScreen {
  public:
    explicit OnlineScreen(const OnlineScreenSetup& setup) : setup_(setup) {
        pages_.push_back(MakeMenuPage(setup_));
    }
    ~OnlineScreen() {
        while (!pages_.empty()) {
            pages_.back()->Leave();
            pages_.pop_back();
        }
    }

    // One frame's presses and what the page makes of them; false once the screen is left.
    bool Act() {
        const bool open = ActOnPage(*pages_.back());
        // From the next frame's keys on, M is a letter on a page that types.
        SetTyping(open && pages_.back()->Types());
        return open;
    }

    void Draw() const { pages_.back()->Draw(fonts_); }

    // While the frame waits out its time: the network the page waits on.
    bool Service(int waitMs) { return pages_.back()->Service(waitMs); }

    // An online game a page asked for, after the frame that asked is shown; false when the
    // screen is done (a game was played, or the window closed).
    bool RunLaunch() {
        if (!launch_) return true;
        Launch launch = std::move(*launch_);
        launch_.reset();
        GameEnd end;
        SetFrameWaitHook(nullptr);
        SetTyping(false);
        StartFromFreshState();
        if (launch.watch) {
            net::WatchOnlineGame(launch.watching, &end);
        } else {
            net::RunOnlineGame(launch.play, &end);
        }
        if (end.started || gameState == kStateQuit || end.end == net::OnlineEnd::WindowClosed) {
            return false;
        }
        // It ended before it began: the screen says why itself and stays, so the player can try
        // again or another way.
        gameState = kStateTitle;
        currentScreen = kScreenOnline;
        net::ClearOverTitle();
        if (launch.pageUsedUp && pages_.size() > 1) pages_.pop_back();
        if (end.end != net::OnlineEnd::GaveUp) {
            pages_.push_back(MakeFailurePage(launch.heading, end.message, launch.tryLine));
        }
        waitRelease_ = true;
        InstallWaitHook();
        return true;
    }

    void InstallWaitHook() const {
        if (setup_.realTime) SetFrameWaitHook(ServiceWhileWaiting);
    }

  private:
    bool ActOnPage(Page& page) {
        if (WaitingForRelease()) {
            page.Service(0);
            return true;
        }
        if (latches_.escape.Released(IsKeyDown(kKeyEscape) != 0)) {
            page.Leave();
            PlaySoundSlot(kSoundCancel);
            return Pop();
        }
        return Follow(page.Act(ReadPresses(page.Types())));
    }

    static void ServiceWhileWaiting(int ms) {
        const int64_t before = NowMilliseconds();
        if (!shown || !shown->Service(ms)) {
            WaitMilliseconds(ms);
            return;
        }
        // What arrived within the same millisecond is read on the next tick, not spun for.
        if (NowMilliseconds() == before) WaitMilliseconds(1);
    }

    // After a page changes or a game returns, nothing acts until every button is up: a button
    // still held from before would act on the page that follows.
    bool WaitingForRelease() {
        if (!waitRelease_) return false;
        const PlayerInput in = ReadOwnControls();
        const bool held = in.up || in.down || in.left || in.right || in.buttonA || in.buttonB ||
                          IsKeyDown(kKeyEscape) || (ReadPadState(kPadJoypad1) & kPadMenuBits);
        if (held) return true;
        waitRelease_ = false;
        latches_ = Latches{};
        return false;
    }

    Presses ReadPresses(bool typing) {
        Presses p;
        if (!typing) {
            ReadMenuInput();
            const PlayerInput& in = playerInput[0];
            p.up = latches_.up.Released(in.up);
            p.down = latches_.down.Released(in.down);
            p.left = latches_.left.Released(in.left);
            p.right = latches_.right.Released(in.right);
            p.decide = latches_.decide.Released(in.buttonA);
            p.cancel = latches_.cancel.Released(in.buttonB);
            return p;
        }
        // Typing: the keyboard's keys type, so its menu keys are not read; the joypad and the
        // arrow keys move over the grid.
        const uint32_t pad = ReadPadState(kPadJoypad1);
        p.up = latches_.up.Released(pad & kPadUp);
        p.down = latches_.down.Released(pad & kPadDown);
        p.left = latches_.left.Released(pad & kPadLeft);
        p.right = latches_.right.Released(pad & kPadRight);
        p.decide = latches_.decide.Released(pad & kPadDecide);
        p.cancel = latches_.cancel.Released(pad & kPadCancel);
        for (GameKey key = ReadKeyPressed(); key != GameKey::None; key = ReadKeyPressed(key)) {
            p.keys.push_back(key);
            p.up |= key == GameKey::Up;
            p.down |= key == GameKey::Down;
            p.left |= key == GameKey::Left;
            p.right |= key == GameKey::Right;
        }
        return p;
    }

    bool Follow(Step step) {
        switch (step.kind) {
            case Step::Kind::Stay:
                return true;
            case Step::Kind::Back:
                PlaySoundSlot(kSoundCancel);
                return Pop();
            case Step::Kind::Open:
                pages_.push_back(std::move(step.page));
                break;
            case Step::Kind::Replace:
                pages_.back() = std::move(step.page);
                break;
            case Step::Kind::Start:
                launch_ = std::move(step.launch);
                return true;
        }
        waitRelease_ = true;
        return true;
    }

    // The last page stays for the frame the screen is left in, which shows it once more.
    bool Pop() {
        if (pages_.size() == 1) return false;
        pages_.pop_back();
        waitRelease_ = true;
        return true;
    }

    const OnlineScreenSetup& setup_;
    ScreenFonts fonts_ = MakeScreenFonts();
    std::vector<std::unique_ptr<Page>> pages_;
    Latches latches_;
    bool waitRelease_ = true;
    std::optional<Launch> launch_;
};

}  // namespace

bool OnlineKeyHeld() {
    return IsKeyDown(kKeyN) || (ReadPadState(kPadJoypad1) & kPadFourth) != 0;
}

void RememberFreshGameState() {
    SaveSharedGameState(freshState);
    freshStateKnown = true;
}

void SetOnlineScreen(OnlineScreenSetup setup) {
    screenSetup = std::move(setup);
}

std::string KeyNameOf(int control) {
    return std::string(GameKeyName(CurrentOptions().keys.keys[0][control][0]));
}

std::string PadNameOf(int control) {
    return PadButtonName(CurrentOptions().pads[0].button[control - kControlJump]);
}

net::OnlineOptions GameOptions(const OnlineScreenSetup& setup, int roundTripDelay) {
    net::OnlineOptions options;
    options.inputDelay = setup.inputDelay.value_or(roundTripDelay);
    options.realTime = setup.realTime;
    options.spectators = CurrentOptions().refuseSpectators ? net::OnlineOptions::Spectators::Refuse
                                                           : net::OnlineOptions::Spectators::Serve;
    return options;
}

void RunOnlineScreen() {
    const ScreenId before = currentScreen;
    currentScreen = kScreenOnline;
    OnlineScreen screen(screenSetup);
    shown = &screen;
    screen.InstallWaitHook();
    FramePacer pacer;
    for (bool open = true; open;) {
        if (ProcessMessage() == -1) gameState = kStateQuit;
        pacer.BeginFrame();
        open = screen.Act() && gameState != kStateQuit;
        screen.Draw();
        PresentFrame();
        if (open) open = screen.RunLaunch();
    }
    SetFrameWaitHook(nullptr);
    SetTyping(false);
    shown = nullptr;
    // After a game the title starts again from the top; backed out, it goes on where it was.
    if (gameState == kStateTitle) currentScreen = before;
}

}  // namespace online
