// The key names the screens show follow the player's layout: the title's key line, the
// selection banners and the character cards name the keys and pad buttons the player set. With
// the game's own layout the pictures say it all, and nothing is drawn over them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/selection.h"
#include "battle_support.h"
#include "platform/platform.h"
#include "shell/globals.h"
#include "shell/title.h"

namespace {

using headless::CallKind;

std::set<std::string> TextsOf(int frame) {
    std::set<std::string> texts;
    for (const auto& call : headless::CallsOf(CallKind::TextWithFont, frame)) {
        texts.insert(call.text);
    }
    return texts;
}

class ControlNamesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        AddBattleFiles(folder);
        folder.AddAll({"DATA/title.png", "DATA/yazirushi.png", "DATA/modeselect.png",
                       "DATA/hitorimodeselect.png", "DATA/title.ogg"});
        headless::EnableCallLog(true);
    }
    // The texts of the title's second frame and of the versus selection's second frame (the
    // arrow on Toshiro's row, against the computer).
    void Run(const KeyboardBindings& keys = kDefaultKeyboardBindings,
             const PadButtonOrder& pad = kUnchangedPadButtons) {
        const auto start = [&] {
            headless::Reset();
            headless::EnableCallLog(true);
            SetKeyboardBindings(keys);
            SetPadButtonOrder(kPadJoypad1, pad);
            headless::SetFrameLimit(2);
        };
        start();
        gameState = kStateTitle;
        RunTitleMenu();
        title = TextsOf(2);
        start();
        gameState = kStateVersus;
        difficulty = 2;
        RunVersusSelect();
        selection = TextsOf(2);
    }
    std::set<std::string> title, selection;
};

TEST_F(ControlNamesTest, TheGamesOwnLayoutDrawsNothingOverThePictures) {
    Run();
    EXPECT_TRUE(title.empty());
    EXPECT_TRUE(selection.empty());
}

TEST_F(ControlNamesTest, EveryNameFollowsTheLayout) {
    // Fourth control on the keyboard, the pad's jump on its right shoulder (button 2).
    const PadButtonOrder jumpOnRb = {{1, 3, 2, 4, 5, 6, 7, 8, 9, 10}};
    struct Case {
        const char* what;
        GameKey jump, boost, special, up, down;
        PadButtonOrder pad;
        std::set<std::string> title, selection;
    };
    const Case cases[] = {
        {"special on V, jump on P",
         GameKey::P,
         GameKey::X,
         GameKey::V,
         GameKey::Up,
         GameKey::Down,
         kUnchangedPadButtons,
         {"P: decide    X: back    arrows: move"},
         {"Up/Down: choose   P: decide   X: back", "Left/Right: change the field", "SPECIALS  (V)",
          "(X held)"}},
        {"boost on B, up and down on E and D",
         GameKey::Z,
         GameKey::B,
         GameKey::C,
         GameKey::E,
         GameKey::D,
         kUnchangedPadButtons,
         {"Z: decide    B: back    E Left D Right: move"},
         {"E/D: choose   Z: decide   B: back", "Left/Right: change the field", "SPECIALS  (C)",
          "(B held)"}},
        {"the pad's jump on RB: every button names its pad button too",
         GameKey::Z,
         GameKey::X,
         GameKey::C,
         GameKey::Up,
         GameKey::Down,
         jumpOnRb,
         {"Z/RB: decide    X/B: back    arrows: move"},
         {"Up/Down: choose   Z/RB: decide   X/B: back", "Left/Right: change the field",
          "SPECIALS  (C/X)", "(X/B held)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardBindings layout = kDefaultKeyboardBindings;
        layout.keys[0][kControlJump][0] = c.jump;
        layout.keys[0][kControlBoost][0] = c.boost;
        layout.keys[0][kControlSpecial][0] = c.special;
        if (c.up != GameKey::Up) {
            layout.keys[0][kControlUp][0] = c.up;
            layout.keys[0][kControlUp][1] = GameKey::None;
            layout.keys[0][kControlDown][0] = c.down;
            layout.keys[0][kControlDown][1] = GameKey::None;
        }
        Run(layout, c.pad);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(selection, c.selection);
    }
}

}  // namespace
