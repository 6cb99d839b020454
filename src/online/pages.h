// The online screen's pages, one over another: the menu, the entries, a meeting waited for, the
// LAN games, a failure told in words. The screen shows the top one; a page answers each
// frame's presses with what comes next (another page over it, back to the one below, an online
// game to start).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/session.h"
#include "net/watcher.h"
#include "online/online_screen.h"
#include "online/screen_drawing.h"
#include "platform/keys.h"

namespace online {

// What the player did this frame, as the page reads it.
struct Presses {
    bool up = false, down = false, left = false, right = false;
    bool decide = false, cancel = false;
    // Pages that take typing: the keys that went down this frame, in GameKey order. There the
    // keyboard's letters type, so only the arrows, Enter, Space and Backspace act as keys.
    std::vector<GameKey> keys;
};

// An online game (or a watched one) the screen starts for a page.
struct Launch {
    bool watch = false;
    net::OnlineOptions play;
    net::WatchOptions watching;
    // Said under the words when it ends before the game began, and the heading they come under.
    std::string heading;
    std::string tryLine;
    // The page that started it is done with either way (a meeting, once met, is used up).
    bool pageUsedUp = false;
};

class Page;

struct Step {
    enum class Kind { Stay, Back, Open, Replace, Start } kind = Kind::Stay;
    std::unique_ptr<Page> page;    // Open, Replace
    std::optional<Launch> launch;  // Start

    static Step Stay() { return {}; }
    static Step Back() { return {Kind::Back, nullptr, std::nullopt}; }
    static Step Open(std::unique_ptr<Page> page) { return {Kind::Open, std::move(page), {}}; }
    static Step Replace(std::unique_ptr<Page> page) { return {Kind::Replace, std::move(page), {}}; }
    static Step Start(Launch launch) { return {Kind::Start, nullptr, std::move(launch)}; }
};

class Page {
  public:
    virtual ~Page() = default;
    virtual Step Act(const Presses& presses) = 0;
    virtual void Draw(const ScreenFonts& fonts) const = 0;
    // This page reads typed keys (see Presses::key).
    virtual bool Types() const { return false; }
    // The network this page waits on, read while a frame waits out its time (at most `waitMs`).
    // False when it waits on nothing: the frame then sleeps out its time.
    virtual bool Service(int /*waitMs*/) { return false; }
    // The player backs out of it (Escape, or cancel): what it started is called off.
    virtual void Leave() {}
};

// The pages (each in a file of its own).
std::unique_ptr<Page> MakeMenuPage(const OnlineScreenSetup& setup);
std::unique_ptr<Page> MakeJoinByCodePage(const OnlineScreenSetup& setup);
std::unique_ptr<Page> MakeDirectAddressPage(const OnlineScreenSetup& setup);
std::unique_ptr<Page> MakeLanPage(const OnlineScreenSetup& setup);
std::unique_ptr<Page> MakeWatchMenuPage(const OnlineScreenSetup& setup);
std::unique_ptr<Page> MakeWatchCodePage(const OnlineScreenSetup& setup);
std::unique_ptr<Page> MakeWatchAddressPage(const OnlineScreenSetup& setup);
std::unique_ptr<Page> MakeMeetingPage(const OnlineScreenSetup& setup, MeetingKind kind,
                                      const std::string& code);
std::unique_ptr<Page> MakeFailurePage(const std::string& heading, const std::string& words,
                                      const std::string& tryLine);

// The first player's key and joypad 1's button for a control (kControlJump decides,
// kControlBoost goes back), as the foot of a page names them: "Z", "A".
std::string KeyNameOf(int control);
std::string PadNameOf(int control);

// The options every online game from the screen starts with: the player's input delay if set
// (else `roundTripDelay`), spectators as the player's options say, frames on the real clock
// when the screen's are.
net::OnlineOptions GameOptions(const OnlineScreenSetup& setup, int roundTripDelay);

}  // namespace online
