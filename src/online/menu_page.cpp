// The online screen's first page: the ways to play online, each with a line saying what it is.
#include <functional>
#include <vector>

#include "online/pages.h"
#include "platform/platform.h"
#include "shell/assets.h"

namespace online {
namespace {

// There is no cancel sound here because the screen plays it when it follows a Back step.
constexpr int kSoundMove = 0;
constexpr int kSoundDecide = 2;

struct Way {
    const char* label;
    const char* what;                             // the line under the menu while the row is chosen
    // Called only when the row is decided on, so no page, and no meeting with it, is made before
    // it is wanted.
    std::function<std::unique_ptr<Page>()> open;  // nullptr: back to the title
};

// One list of rows serves both the first menu and the watch menu. The page stays on the screen's
// stack while a page it opened is shown, so the cursor is where it was when the player comes back.
class MenuPage : public Page {
  public:
    MenuPage(const OnlineScreenSetup& setup, std::string heading, std::vector<Way> ways,
             const char* backLabel)
        : setup_(setup), heading_(std::move(heading)), ways_(std::move(ways)) {
        // The back row is added last, so there is at least one row, which the modulo in Act and
        // the lookups by row_ rely on.
        ways_.push_back({backLabel, "", nullptr});
    }

    Step Act(const Presses& presses) override {
        const int rows = int(ways_.size());
        // Adding rows before taking 1 keeps the number from going negative. With the three rows of
        // the watch menu, up from row 0 gives (0 + 3 - 1) % 3 = 2, the back row, and down from
        // there gives 0.
        if (presses.up) Move((row_ + rows - 1) % rows);
        if (presses.down) Move((row_ + 1) % rows);
        // Cancel wins over a decide of the same frame. A decide acts on the row after any move
        // made above.
        if (presses.cancel) return Step::Back();
        if (!presses.decide) return Step::Stay();
        const Way& way = ways_[size_t(row_)];
        if (!way.open) return Step::Back();
        PlaySoundSlot(kSoundDecide);
        return Step::Open(way.open());
    }

    void Draw(const ScreenFonts& fonts) const override {
        DrawPageBackground(fonts, heading_);
        std::vector<std::string> labels;
        for (const Way& way : ways_) labels.push_back(way.label);
        DrawRows(fonts, labels, row_, 106);
        DrawLine(fonts, 400, ways_[size_t(row_)].what, Tone::Plain);
        DrawLine(fonts, 470, LobbyLine(), Tone::Quiet);
        DrawKeysLine(fonts, "Up/Down: choose   " + KeyNameOf(kControlJump) + " or " +
                                PadNameOf(kControlJump) + ": go on   " + KeyNameOf(kControlBoost) +
                                " or " + PadNameOf(kControlBoost) + ", Escape: back");
    }

  private:
    std::string LobbyLine() const {
        // Without meetings the menu has no row for codes or quick matches, so the lobby goes
        // unmentioned.
        if (!setup_.meetings) return "";
        if (setup_.lobby.empty()) {
            return "No lobby is set ([online] lobby in settings.ini): codes and quick matches "
                   "need one.";
        }
        return "Lobby: " + setup_.lobby + "   ([online] lobby in settings.ini)";
    }

    void Move(int row) {
        row_ = row;
        PlaySoundSlot(kSoundMove);
    }

    // Held by reference, so the setup must outlive the page.
    const OnlineScreenSetup& setup_;
    std::string heading_;
    std::vector<Way> ways_;
    int row_ = 0;
};

}  // namespace

std::unique_ptr<Page> MakeMenuPage(const OnlineScreenSetup& setup) {
    std::vector<Way> ways;
    // The openers run after this function has returned, so each copies this pointer; the setup it
    // points to must still be there then.
    const OnlineScreenSetup* s = &setup;
    // These three need a meeting made for them. The rows after them are offered either way.
    if (setup.meetings) {
        ways.push_back({"Host a game",
                        "Wait for a friend: this screen shows a room code to give them.",
                        [s] { return MakeMeetingPage(*s, MeetingKind::Host, ""); }});
        ways.push_back({"Join by code", "Type the room code your friend's screen shows.",
                        [s] { return MakeJoinByCodePage(*s); }});
        ways.push_back({"Quick match", "Play the next player who is waiting for a match.",
                        [s] { return MakeMeetingPage(*s, MeetingKind::Quick, ""); }});
    }
    ways.push_back({"LAN games", "Games hosted on this network right now, found without a lobby.",
                    [s] { return MakeLanPage(*s); }});
    ways.push_back({"Direct address",
                    "Join a host by its address, as skyduel --join does (HOST or HOST:PORT).",
                    [s] { return MakeDirectAddressPage(*s); }});
    ways.push_back({"Watch a game", "Watch a game being played, by its room code or address.",
                    [s] { return MakeWatchMenuPage(*s); }});
    return std::make_unique<MenuPage>(setup, "Online", std::move(ways), "Back to the title");
}

// Opened from the first menu, so its back row leads there and not to the title.
std::unique_ptr<Page> MakeWatchMenuPage(const OnlineScreenSetup& setup) {
    const OnlineScreenSetup* s = &setup;
    std::vector<Way> ways = {
        {"By room code", "The room code the players' host was given (the lobby finds the game).",
         [s] { return MakeWatchCodePage(*s); }},
        {"By the host's address", "The host's address, as a player joining it types it.",
         [s] { return MakeWatchAddressPage(*s); }},
    };
    return std::make_unique<MenuPage>(setup, "Watch a game", std::move(ways), "Back");
}

}  // namespace online
