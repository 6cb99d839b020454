// Whole sessions through skyduel-sim: what a battle leaves behind must not lock the selection
// that follows it, and every selection screen can be left with the keyboard. Frames are worked
// out from the title's and the selection's steps: a key held on frames a..b is released on b + 1,
// where the menu acts; a screen that ends without presenting hands its frame number on.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "replay/scenario.h"
#include "runner.h"
#include "support/game_fixture.h"

namespace {

struct ScreenLine {
    int frame;
    int gameState;
    std::string screen;
};

class VersusSessionRun : public GameTest {
  protected:
    // Runs a scenario; returns its screen trace, and keeps the battle trace lines by frame.
    std::vector<ScreenLine> Run(const std::string& text) {
        replay::Scenario scenario;
        auto error = replay::ParseScenario(text, scenario);
        EXPECT_FALSE(error.has_value());
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out), 0);
        std::vector<ScreenLine> screens;
        std::istringstream lines(out.str());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("\"frame\":") == std::string::npos) continue;
            const int frame = std::stoi(line.substr(line.find("\"frame\":") + 8));
            if (line.find("\"input\":") != std::string::npos) {
                battleLines[frame] = line;
                continue;
            }
            const auto state = line.find("\"gameState\":");
            const auto screen = line.find("\"screen\":\"");
            if (state == std::string::npos || screen == std::string::npos) continue;
            const auto name = screen + 10;
            screens.push_back({frame, std::stoi(line.substr(state + 12)),
                               line.substr(name, line.find('"', name) - name)});
        }
        return screens;
    }
    // The first frame at or after `from` on which the trace enters `screen` from another
    // screen (a change of gameState alone also writes a line); 0 if none.
    static int Entered(const std::vector<ScreenLine>& screens, const std::string& screen,
                       int from) {
        std::string before;
        for (const ScreenLine& s : screens) {
            if (s.frame >= from && s.screen == screen && before != screen) return s.frame;
            before = s.screen;
        }
        return 0;
    }
    std::map<int, std::string> battleLines;
};

// Seed 1, against the computer at level 3: side 0 plays character 1, the computer character 5,
// on field 0. The computer is boosting (its buttonB held) when Escape is pressed. Back on the
// title a new versus session starts and side 0 chooses; a cancel must undo that choice and X
// then leave for the title, though side 1's record still held the computer's boost when the
// selection began. Against the computer the menu mapping never fills that record, so a boost
// left in it would hold the cancel down for good. With two humans (no joypad, so both play on
// the keyboard) side 1's own cancel (G) undoes the choice.
TEST_F(VersusSessionRun, TheComputersLastBoostDoesNotHoldTheNextSelectionsCancel) {
    struct Case {
        const char* name;
        const char* menu;  // from the versus menu (opened on 363) to the decide of 381
        const char* undo;  // the cancel held on 410..412, acting on 413
    };
    const Case cases[] = {
        // the arrow opens on level 2
        {"against the computer", "", "X"},
        // up twice to the game for two humans (arrow 174)
        {"two humans", "key 366-368 Up\nkey 372-374 Up\n", "G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battleLines.clear();
        const auto screens =
            Run(std::string("seed 1\njoypads 0\nframes 460\ntrace screens\ntrace battle\n"
                            // versus menu (arrow on level 2), down to level 3, decide: the
                            // selection from 24
                            "key 5-7 Z\nkey 12-14 Down\nkey 20-22 Z\n"
                            // character 1 on 43, four rows down, character 5 for the computer
                            // on 79
                            "key 40-42 Z\nkey 50-52 Down\nkey 56-58 Down\nkey 62-64 Down\n"
                            "key 68-70 Down\nkey 76-78 Z\n"
                            "key 345 Escape\n"
                            "key 360-362 Z\n") +
                c.menu +
                "key 378-380 Z\n"
                // side 0 chooses on 403; the cancel on 413 undoes it, X on 423 leaves
                "key 400-402 Z\nkey 410-412 " +
                c.undo + "\nkey 420-422 X\n");
        // The battle ran from 80 (its count-down ends with frame 290) until the Escape of 345,
        // with the computer holding its boost button (and a jump).
        EXPECT_EQ(Entered(screens, "battle", 1), 80);
        ASSERT_TRUE(battleLines.count(345));
        EXPECT_NE(battleLines[345].find("\"input\":[[0,0,0,0,0,0,0,0],[0,0,0,1,0,1,1,0]]"),
                  std::string::npos)
            << battleLines[345];
        EXPECT_EQ(Entered(screens, "title", 2), 346);
        EXPECT_EQ(Entered(screens, "versus-select", 346), 382);
        // The first cancel only undid side 0's choice; X then left for the title.
        EXPECT_EQ(Entered(screens, "title", 347), 423);
    }
}

// Two humans without a joypad: W in their battle changes nothing (the demonstration is for games
// against the computer), so after the battle the selection still reads the keyboard and X
// leaves it. Characters 1 and 1, each chosen with its player's keys; nobody moves, so the
// battle runs out of time, side 0 ahead (180 to 160).
TEST_F(VersusSessionRun, WInAGameForTwoHumansLeavesTheNextSelectionReadingTheKeyboard) {
    const auto screens =
        Run("joypads 0\nframes 11400\ntrace screens\n"
            // versus menu (arrow 300), up twice to 174, decide on 29: the selection from 30
            "key 5-7 Z\nkey 12-14 Up\nkey 18-20 Up\nkey 26-28 Z\n"
            // side 0 chooses character 1 with Z (43), side 1 with F (53): the battle from 54
            "key 40-42 Z\nkey 50-52 F\n"
            "key 300-320 W\n"
            "key 11300-11302 X\n");
    EXPECT_EQ(Entered(screens, "battle", 1), 54);
    // The fight begins after frame 264 and the timer counts 10800 frames from 265: it runs out
    // on 11064, where side 0's result picture starts at -242; 42 fast moves, 88 slow ones
    // through 262..349 and 42 fast ones take it past 850 on frame 11064 + 171, where the next
    // selection begins.
    EXPECT_EQ(Entered(screens, "versus-select", 54), 11235);
    EXPECT_EQ(Entered(screens, "title", 54), 11303);
}

// Escape, released, leaves any selection screen for the title, whatever the screen's mapping
// reads: two humans on two joypads (the keyboard is not read for them), and the story's.
TEST_F(VersusSessionRun, EscapeLeavesEverySelectionScreen) {
    struct Case {
        const char* name;
        const char* keys;
        const char* screen;
        int shown;
    };
    const Case cases[] = {
        // versus menu with the arrow on the game for two humans, decided on 15
        {"two joypads", "joypads 2\nkey 5-7 Z\nkey 12-14 Z\n", "versus-select", 16},
        // up to the one-player item, its menu (arrow on level 2), decided on 23
        {"story", "key 5-7 Up\nkey 12-14 Z\nkey 20-22 Z\n", "story-select", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto screens =
            Run(std::string("frames 60\ntrace screens\n") + c.keys + "key 30-31 Escape\n");
        EXPECT_EQ(Entered(screens, c.screen, 1), c.shown);
        // Released on 32: the screen ends unpresented and the title shows that frame.
        EXPECT_EQ(Entered(screens, "title", 2), 32);
    }
}

}  // namespace
