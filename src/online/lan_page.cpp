// The games hosted on this network right now, heard without any server, chosen with the stick:
// a game picked is joined at once, as a game joined by its address is.
#include <algorithm>
#include <vector>

#include "net/meeting/lan_discovery.h"
#include "online/pages.h"
#include "platform/platform.h"
#include "shell/assets.h"

namespace online {
namespace {

constexpr int kSoundMove = 0;
constexpr int kSoundCancel = 1;
constexpr int kSoundDecide = 2;
constexpr size_t kRowsShown = 9;  // the rows that fit above the page's words

class LanPage : public Page {
  public:
    explicit LanPage(const OnlineScreenSetup& setup) : setup_(setup) {
        std::string error;
        if (!finder_.Start(&error)) message_ = "This network cannot be listened to: " + error;
    }

    // Announcements are read as they come but never waited for: a frame's list is enough.
    bool Service(int /*waitMs*/) override {
        finder_.Service();
        return false;
    }

    Step Act(const Presses& presses) override {
        finder_.Service();
        const std::vector<net::LanGame>& games = finder_.Games();
        const int count = int(std::min(games.size(), kRowsShown));
        // A game that left the list takes its row with it: the cursor stays on the list.
        row_ = count == 0 ? 0 : std::min(row_, count - 1);
        if (count > 0 && presses.up) Move((row_ + count - 1) % count);
        if (count > 0 && presses.down) Move((row_ + 1) % count);
        if (presses.cancel) return Step::Back();
        if (!presses.decide || count == 0) return Step::Stay();
        return Join(games[size_t(row_)]);
    }

    void Draw(const ScreenFonts& fonts) const override {
        DrawPageBackground(fonts, "LAN games");
        const std::vector<net::LanGame>& games = finder_.Games();
        if (games.empty()) {
            DrawLines(fonts, 100,
                      {"No game is hosted on this network yet. A game hosted here (Host a game)",
                       "shows up within a second or two."},
                      Tone::Plain);
        } else {
            std::vector<std::string> rows;
            for (size_t i = 0; i < games.size() && i < kRowsShown; ++i)
                rows.push_back(RowOf(games[i]));
            DrawRows(fonts, rows, row_, 106);
        }
        DrawLine(fonts, 440,
                 "Games on this network tell it they wait (UDP port 7649): if none ever shows,",
                 Tone::Quiet);
        DrawLine(fonts, 464,
                 "a firewall may hold that port, or the network keeps its machines apart.",
                 Tone::Quiet);
        if (!message_.empty()) DrawLine(fonts, 500, message_, Tone::Warning);
        DrawKeysLine(fonts, "Up/Down: choose   " + KeyNameOf(kControlJump) + " or " +
                                PadNameOf(kControlJump) + ": join   " + KeyNameOf(kControlBoost) +
                                " or " + PadNameOf(kControlBoost) + ", Escape: back");
    }

  private:
    static std::string RowOf(const net::LanGame& game) {
        std::string row = game.name + "   " + game.addressText;
        if (game.otherVersion) row += "   (another version)";
        return row;
    }

    void Move(int row) {
        row_ = row;
        message_.clear();
        PlaySoundSlot(kSoundMove);
    }

    Step Join(const net::LanGame& game) {
        if (game.otherVersion) {
            message_ = "That game runs another version of Skyduel: both players need the same one.";
            PlaySoundSlot(kSoundCancel);
            return Step::Stay();
        }
        std::string error;
        std::shared_ptr<net::MetPlayer> met = net::MeetLanGame(game, error);
        if (!met) {
            message_ = "That game cannot be reached from here: " + error;
            PlaySoundSlot(kSoundCancel);
            return Step::Stay();
        }
        PlaySoundSlot(kSoundDecide);
        Launch launch;
        // Nothing measured the round trip on the way: the delay of a game joined by address.
        launch.play = GameOptions(setup_, net::kDefaultInputDelay);
        launch.play.host = false;
        // The words of a join that finds nobody name the game's address.
        net::SplitHostPort(game.addressText, launch.play.address, launch.play.port);
        launch.play.met = std::move(met);
        launch.heading = "LAN games";
        launch.tryLine = "The game may have begun, or its host gone: look at the list again.";
        return Step::Start(std::move(launch));
    }

    const OnlineScreenSetup& setup_;
    net::LanFinder finder_;
    int row_ = 0;
    std::string message_;
};

}  // namespace

std::unique_ptr<Page> MakeLanPage(const OnlineScreenSetup& setup) {
    return std::make_unique<LanPage>(setup);
}

}  // namespace online
