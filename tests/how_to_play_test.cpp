// The How to play page: opened from the title with F1 and from the options' General page, left
// with cancel or Escape, its three parts turned with Left and Right. It names the keys and pad
// buttons as the player set them, and shows every character's specials with their pictures.
#include "shell/how_to_play.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "battle_support.h"
#include "options/options.h"
#include "platform/platform.h"
#include "replay/scenario.h"
#include "runner.h"
#include "shell/assets.h"
#include "shell/globals.h"

namespace {

using headless::CallKind;
using headless::Key;

class HowToPlayTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        AddBattleFiles(folder);
        headless::EnableCallLog(true);
    }
    void Tap(Key key, int frame) { headless::HoldKey(key, frame, frame + 1); }
    void Run(int frames) {
        headless::SetFrameLimit(frames);
        gameState = kStateTitle;
        RunHowToPlay();
    }
    static std::string TextsOf(int frame) {
        std::string texts;
        for (const auto& call : headless::CallsOf(CallKind::TextWithFont, frame)) {
            texts += call.text + "\n";
        }
        return texts;
    }
    static std::string Trace(const std::string& script) {
        replay::Scenario scenario;
        EXPECT_FALSE(replay::ParseScenario(script + "trace screens\n", scenario));
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out), 0);
        return out.str();
    }
};

TEST_F(HowToPlayTest, OpensFromTheTitleAndFromTheOptionsAndLeavesBackThere) {
    // F1 on the title; Escape leaves.
    EXPECT_EQ(Trace("frames 20\nkey 5-6 F1\nkey 12-13 Escape\n"),
              "{\"frame\":1,\"gameState\":0,\"screen\":\"title\"}\n"
              "{\"frame\":8,\"gameState\":0,\"screen\":\"how-to-play\"}\n"
              "{\"frame\":15,\"gameState\":0,\"screen\":\"title\"}\n"
              "{\"frame\":21,\"gameState\":1,\"screen\":\"title\"}\n");
    // The options open on their first row; Up goes to the page tabs and wraps on to the last
    // row, "How to play"; cancel leaves the page for the options, and again for the title.
    EXPECT_EQ(Trace("frames 40\nkey 5-6 O\nkey 10-11 Up\nkey 14-15 Up\nkey 18-19 Z\n"
                    "key 24-25 X\nkey 30-31 X\n"),
              "{\"frame\":1,\"gameState\":0,\"screen\":\"title\"}\n"
              "{\"frame\":8,\"gameState\":0,\"screen\":\"options\"}\n"
              "{\"frame\":20,\"gameState\":0,\"screen\":\"how-to-play\"}\n"
              "{\"frame\":27,\"gameState\":0,\"screen\":\"options\"}\n"
              "{\"frame\":33,\"gameState\":0,\"screen\":\"title\"}\n"
              "{\"frame\":41,\"gameState\":1,\"screen\":\"title\"}\n");
}

// Left and Right turn the parts round; decide turns to the next and leaves from the last.
TEST_F(HowToPlayTest, PartsTurnAndDecideLeavesFromTheLast) {
    Tap(Key::Left, 3);   // Specials (5)
    Tap(Key::Right, 7);  // Controls (9)
    Tap(Key::Z, 11);     // Gauges (13)
    Tap(Key::Z, 15);     // Specials (17)
    Tap(Key::Z, 19);     // leaves (21)
    Run(40);
    EXPECT_NE(TextsOf(5).find("1 Crystal"), std::string::npos);
    EXPECT_NE(TextsOf(9).find("Keyboard 1P"), std::string::npos);
    EXPECT_NE(TextsOf(13).find("Power gauge"), std::string::npos);
    EXPECT_NE(TextsOf(17).find("4 Double Burst"), std::string::npos);
    EXPECT_EQ(headless::PresentedFrames(), 21);
    for (int slot = 10; slot <= 29; ++slot) EXPECT_EQ(imageHandles[slot], -1) << slot;
}

// The controls and the gauges speak of the keys the player set: special on V for the first
// player, jump on U for the second, and joypad 1's special on its right shoulder.
TEST_F(HowToPlayTest, TheControlsAreThePlayersOwn) {
    Options options;
    options.keys.keys[0][kControlSpecial][0] = GameKey::V;
    options.keys.keys[1][kControlJump][0] = GameKey::U;
    options.pads[0].button[2] = 2;  // special: RB
    ApplyOptions(options);
    Tap(Key::Right, 3);  // Gauges (5)
    Run(6);
    const std::string controls = TextsOf(2);
    for (const char* name : {"V", "U", "RB", "Z", "A", "LShift", "arrows", "I J K L"}) {
        EXPECT_NE(controls.find(std::string("\n") + name + "\n"), std::string::npos) << name << "\n"
                                                                                     << controls;
    }
    EXPECT_EQ(controls.find("\nC\n"), std::string::npos) << controls;
    EXPECT_NE(TextsOf(5).find("Which special V/RB fires:"), std::string::npos) << TextsOf(5);
    ApplyOptions(Options{});
}

// Twenty specials, each with its picture beside its name: the battle's shot pictures, and
// Rero's own picture for the charge that flies with no shot.
TEST_F(HowToPlayTest, EverySpecialHasItsPicture) {
    Tap(Key::Left, 3);  // Specials (5)
    Run(6);
    int pictures = 0;
    for (const auto& call : headless::CallsOf(CallKind::DrawStretched, 5)) {
        if (call.x2 - call.x == 28 && call.y2 - call.y == 28) ++pictures;
        if (call.y == 114 + 3 * 91 + 34 && call.x == 90) {
            EXPECT_EQ(call.text, "DATA\\R.png");  // Rero's charge flies no shot
        }
        if (call.y == 114 + 2 * 91 + 34 && call.x == 90 + 2 * 175) {
            EXPECT_EQ(call.text, "DATA\\wall.png");  // the cage's bars
        }
    }
    EXPECT_EQ(pictures, 20);
    const std::string texts = TextsOf(5);
    for (const char* name : {"1 Crystal", "2 Fan", "3 Cage", "1 Rising Charge", "3 Big Drops"}) {
        EXPECT_NE(texts.find(name), std::string::npos) << name;
    }
}

}  // namespace
