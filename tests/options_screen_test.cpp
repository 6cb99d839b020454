// The options screen, played on the scripted backend: opened from the title, binding a key, a
// refused double binding, volumes heard at once, the settings over readme.txt, and the whole
// screen with a joypad alone.
#include "options/options_screen.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fighters/state.h"
#include "options/options.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "replay/scenario.h"
#include "runner.h"
#include "shell/globals.h"
#include "support/game_fixture.h"

namespace {

using headless::Key;

// Pad-state bits of a joypad.
constexpr uint32_t kDown = 1u << 0, kLeft = 1u << 1, kRight = 1u << 2, kUp = 1u << 3;
constexpr uint32_t kDecide = 1u << 6, kCancel = 1u << 10;

class OptionsScreenTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        CurrentOptions() = Options{};
        ApplyOptions(CurrentOptions());
        SetOptionsFile("");
        headless::EnableCallLog(true);
    }
    void TearDown() override {
        CurrentOptions() = Options{};
        ApplyOptions(CurrentOptions());
        GameTest::TearDown();
    }

    // A key pressed on `frame` and the next: the screen acts on its release two frames later.
    void Tap(Key key, int frame) { headless::HoldKey(key, frame, frame + 1); }
    void TapPad(uint32_t bits, int frame) { headless::HoldPadBits(1, bits, frame, frame + 1); }

    // Runs the screen alone until it is left (or the frame limit closes the window).
    void Run(int frames) {
        headless::SetFrameLimit(frames);
        gameState = kStateTitle;
        RunOptionsScreen();
    }

    // Every text the screen drew in `frame`, one line each.
    static std::string TextsOf(int frame) {
        std::string texts;
        for (const auto& call : headless::CallsOf(headless::CallKind::TextWithFont, frame)) {
            texts += call.text + "\n";
        }
        return texts;
    }
};

TEST_F(OptionsScreenTest, BindsAPressedKeyAndRefusesOneBoundAlready) {
    Tap(Key::Up, 3);                                               // to the page tabs (acts on 5)
    Tap(Key::Right, 7);                                            // Keyboard 1P (9)
    for (int frame : {11, 15, 19, 23, 27}) Tap(Key::Down, frame);  // to Jump / decide (29)
    Tap(Key::Z, 31);                                               // bind it (33)
    Tap(Key::P, 36);                                               // P is taken
    Tap(Key::Down, 40);                                            // to Boost / cancel (43)
    // P decides now; a scenario names what the game reads by the game's own keys, so Z.
    Tap(Key::Z, 45);  // (47)
    Tap(Key::F, 50);  // 2P's jump: refused
    Tap(Key::X, 55);  // leave (57)
    Run(100);
    EXPECT_EQ(headless::PresentedFrames(), 57);
    EXPECT_NE(TextsOf(34).find("Press the key for 1P Jump / decide"), std::string::npos)
        << TextsOf(34);
    EXPECT_NE(TextsOf(36).find("1P Jump / decide: P"), std::string::npos) << TextsOf(36);
    EXPECT_NE(TextsOf(50).find("F is not bound: it is 2P Jump / decide already"), std::string::npos)
        << TextsOf(50);
    KeyboardBindings expected = kDefaultKeyboardBindings;
    expected.keys[0][kControlJump][0] = GameKey::P;
    EXPECT_EQ(CurrentOptions().keys, expected);
    EXPECT_EQ(CurrentKeyboardBindings(), expected);  // the platform reads the new layout
}

TEST_F(OptionsScreenTest, KeysTheGameKeepsAreRefusedAndEscapeKeepsTheOldKey) {
    Tap(Key::Up, 3);
    Tap(Key::Right, 7);
    Tap(Key::Right, 11);                     // Keyboard 2P (13)
    Tap(Key::Down, 15);                      // Up (17)
    Tap(Key::Z, 19);                         // bind (21)
    Tap(Key::Enter, 24);                     // refused: it pauses
    Tap(Key::Z, 28);                         // bind again (30)
    headless::HoldKey(Key::Escape, 33, 33);  // keep I
    Run(40);
    EXPECT_NE(TextsOf(24).find("Enter is not bound: Enter pauses the battle"), std::string::npos)
        << TextsOf(24);
    EXPECT_NE(TextsOf(33).find("Kept I for 2P Up"), std::string::npos) << TextsOf(33);
    EXPECT_EQ(CurrentOptions().keys, kDefaultKeyboardBindings);
}

TEST_F(OptionsScreenTest, VolumesAndSettingsTakeEffectAtOnce) {
    OverrideSettingsLine("0,0");
    Tap(Key::Left, 3);    // music 90% (5)
    Tap(Key::Left, 7);    // 80% (9)
    Tap(Key::Down, 11);   // effects (13)
    Tap(Key::Left, 15);   // 90% (17)
    Tap(Key::Down, 19);   // full screen (21)
    Tap(Key::Right, 23);  // on (25)
    Tap(Key::Down, 27);   // time limit (29)
    Tap(Key::Z, 31);      // off (33)
    Tap(Key::X, 35);      // leave (37)
    Run(60);
    EXPECT_EQ(headless::MusicVolume(), 80);
    EXPECT_EQ(headless::EffectsVolume(), 90);
    EXPECT_FALSE(headless::WindowedMode());
    EXPECT_NE(TextsOf(9).find("< 80% >"), std::string::npos) << TextsOf(9);
    EXPECT_NE(TextsOf(21).find("Off  (readme.txt)"), std::string::npos) << TextsOf(21);
    // Leaving brings the title's settings up to date: the next battle has no time limit.
    EXPECT_EQ(noTimeLimitSetting, 1);
    EXPECT_EQ(roundTimer, kNoTimeLimit);
    EXPECT_EQ(CurrentOptions().fullScreen, std::optional<bool>(true));
    EXPECT_EQ(CurrentOptions().noTimeLimit, std::optional<bool>(true));
}

TEST_F(OptionsScreenTest, TheLookRowSwitchesBetweenClassicAndPainted) {
    for (int frame : {3, 7, 11, 15, 19}) Tap(Key::Down, frame);  // the look row (21)
    Tap(Key::Right, 23);                                         // painted (25)
    Tap(Key::Z, 27);                                             // classic again (29)
    Tap(Key::Left, 31);                                          // painted (33)
    Tap(Key::X, 35);                                             // leave (37)
    Run(40);
    EXPECT_NE(TextsOf(21).find("Look"), std::string::npos) << TextsOf(21);
    EXPECT_NE(TextsOf(21).find("Classic"), std::string::npos) << TextsOf(21);
    EXPECT_NE(TextsOf(25).find("Painted"), std::string::npos) << TextsOf(25);
    EXPECT_NE(TextsOf(29).find("Classic"), std::string::npos) << TextsOf(29);
    EXPECT_EQ(CurrentOptions().look, Look::Painted);
    EXPECT_EQ(CurrentLook(), Look::Painted);
}

// Held, a volume keeps moving: the first step after 24 frames, then one every 6 frames; the
// release that ends the run adds none. A tap still moves one step, on its release.
TEST_F(OptionsScreenTest, AVolumeHeldKeepsMoving) {
    headless::HoldKey(Key::Left, 3, 32);  // held 30 frames: steps on its 24th and 30th (26, 32)
    Tap(Key::Down, 36);                   // effects (38)
    Tap(Key::Left, 40);                   // one step (42)
    Tap(Key::X, 45);
    Run(60);
    EXPECT_NE(TextsOf(25).find("< 100% >"), std::string::npos) << TextsOf(25);
    EXPECT_NE(TextsOf(26).find("< 90% >"), std::string::npos) << TextsOf(26);
    EXPECT_NE(TextsOf(31).find("< 90% >"), std::string::npos) << TextsOf(31);
    EXPECT_NE(TextsOf(32).find("< 80% >"), std::string::npos) << TextsOf(32);
    EXPECT_EQ(headless::MusicVolume(), 80);
    EXPECT_EQ(headless::EffectsVolume(), 90);
}

// Escape leaves like cancel; while the screen waits for a key, Escape keeps the old key and
// stays on the screen, even when it is held a while.
TEST_F(OptionsScreenTest, EscapeLeavesTheScreenButOnlyKeepsAKeyWhileOneIsAwaited) {
    Tap(Key::Up, 3);                         // tabs (5)
    Tap(Key::Right, 7);                      // Keyboard 1P (9)
    Tap(Key::Down, 11);                      // Up (13)
    Tap(Key::Z, 15);                         // wait for a key (17)
    headless::HoldKey(Key::Escape, 20, 25);  // keep the old key
    headless::HoldKey(Key::Escape, 30, 31);  // leave (33)
    Run(60);
    EXPECT_NE(TextsOf(20).find("Kept Up, Keypad8 for 1P Up"), std::string::npos) << TextsOf(20);
    EXPECT_EQ(headless::PresentedFrames(), 32);
}

// The values readme.txt decides are marked "(readme.txt)", and the page says what that means;
// once both are the player's own, the words go.
TEST_F(OptionsScreenTest, TheReadmeMarkIsExplained) {
    OverrideSettingsLine("0,0");
    for (int frame : {3, 7}) Tap(Key::Down, frame);  // full screen (9)
    Tap(Key::Z, 11);                                 // on (13)
    Tap(Key::Down, 15);                              // time limit (17)
    Tap(Key::Z, 19);                                 // the player's own (21)
    Tap(Key::X, 24);
    Run(60);
    const char* note = "(readme.txt): as the first line of readme.txt sets it";
    EXPECT_NE(TextsOf(2).find(note), std::string::npos) << TextsOf(2);
    EXPECT_NE(TextsOf(20).find(note), std::string::npos) << TextsOf(20);
    EXPECT_EQ(TextsOf(22).find(note), std::string::npos) << TextsOf(22);
}

TEST_F(OptionsScreenTest, AJoypadAloneBindsItsButtonsAndResetsThem) {
    headless::SetJoypadCount(1);
    TapPad(kUp, 3);                                       // tabs (5)
    for (int frame : {7, 11, 15}) TapPad(kRight, frame);  // Joypad 1 (17)
    TapPad(kDown, 19);                                    // Jump / decide (21)
    TapPad(kDecide, 23);                                  // bind (25)
    headless::HoldPadBits(1, 1u << 5, 28, 29);            // the right shoulder
    TapPad(kDown, 32);                                    // Boost / cancel (34)
    TapPad(kDecide, 36);                                  // bind (38)
    headless::HoldPadBits(1, 1u << 13, 41, 41);           // Start: keep B
    Run(44);
    EXPECT_EQ(CurrentOptions().pads[0], (PadBinding{{2, 7, 4, 8}}));
    // The right shoulder lights jump's bit now, and A the shoulder's.
    EXPECT_EQ(headless::PadOrder(1), (PadButtonOrder{{1, 3, 2, 4, 5, 6, 7, 8, 9, 10}}));
    EXPECT_NE(TextsOf(28).find("Joypad 1 Jump / decide: RB"), std::string::npos) << TextsOf(28);
    EXPECT_NE(TextsOf(41).find("Kept B"), std::string::npos) << TextsOf(41);

    // Back again to reset the pad and leave, still with the pad alone. (Decide is bit 6 as the
    // game reads it: the scenario names what the game reads, not the pad's own buttons.)
    headless::Reset();
    headless::EnableCallLog(true);
    headless::SetJoypadCount(1);
    TapPad(kUp, 3);
    for (int frame : {7, 11, 15}) TapPad(kRight, frame);          // Joypad 1 (17)
    for (int frame : {19, 23, 27, 31, 35}) TapPad(kDown, frame);  // Reset this joypad (37)
    TapPad(kDecide, 39);                                          // (41)
    TapPad(kCancel, 43);                                          // leave (45)
    Run(60);
    EXPECT_EQ(headless::PresentedFrames(), 45);
    EXPECT_EQ(CurrentOptions().pads[0], kDefaultPadBinding);
    EXPECT_EQ(headless::PadOrder(1), kUnchangedPadButtons);
}

// With one pad, the second pad's page cannot wait for a button: it says why, and cancel still
// leaves at once rather than being swallowed by a wait nobody can end with B.
TEST_F(OptionsScreenTest, AJoypadThatIsNotPluggedInIsNotWaitedFor) {
    headless::SetJoypadCount(1);
    TapPad(kUp, 3);       // tabs (5)
    TapPad(kLeft, 7);     // Joypad 2 (9)
    TapPad(kDown, 11);    // Jump / decide (13)
    TapPad(kDecide, 15);  // (17)
    TapPad(kCancel, 19);  // leave (21)
    Run(60);
    EXPECT_EQ(headless::PresentedFrames(), 21);
    EXPECT_NE(TextsOf(18).find("Joypad 2 is not connected"), std::string::npos) << TextsOf(18);
    EXPECT_EQ(TextsOf(18).find("press a button"), std::string::npos) << TextsOf(18);
    EXPECT_EQ(CurrentOptions().pads[1], kDefaultPadBinding);
}

TEST_F(OptionsScreenTest, TheTitleOpensTheOptionsWithOOrBack) {
    for (const char* open : {"key 5-6 O\n", "pad 1 5-6 12\njoypads 1\n"}) {
        SCOPED_TRACE(open);
        replay::Scenario scenario;
        ASSERT_FALSE(replay::ParseScenario(std::string(open) +
                                               "key 12-13 X\n"  // leave the options (14)
                                               "frames 20\ntrace screens\n",
                                           scenario));
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out), 0);
        EXPECT_EQ(out.str(),
                  "{\"frame\":1,\"gameState\":0,\"screen\":\"title\"}\n"
                  "{\"frame\":8,\"gameState\":0,\"screen\":\"options\"}\n"
                  "{\"frame\":15,\"gameState\":0,\"screen\":\"title\"}\n"
                  // The frame limit closes the window: the title ends the program.
                  "{\"frame\":21,\"gameState\":1,\"screen\":\"title\"}\n");
    }
}

// A recording names what the player set over readme.txt ("player"), so that a reset in the
// options screen replays as it was played: back to readme.txt's own line.
TEST_F(OptionsScreenTest, ThePlayersSettingsOfAScenarioAndTheirReset) {
    const std::string start = "settings 0,0\nplayer time_limit=off look=painted\nframes 44\n";
    std::string reset = start + "key 5-6 O\n";    // the options open on frame 8, on row 1
    for (int frame : {10, 14, 18, 22, 26, 30}) {  // down to "Reset to defaults" (32)
        reset += "key " + std::to_string(frame) + "-" + std::to_string(frame + 1) + " Down\n";
    }
    reset += "key 34-35 Z\nkey 38-39 X\n";  // reset (36), leave (40)
    for (const auto& [text, expected] :
         {std::pair{start, kNoTimeLimit}, std::pair{reset, int16_t(0)}}) {
        replay::Scenario scenario;
        ASSERT_FALSE(replay::ParseScenario(text, scenario));
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out), 0);
        EXPECT_EQ(roundTimer, expected) << text;
        EXPECT_EQ(CurrentLook(), expected == 0 ? Look::Classic : Look::Painted) << text;
    }
}

}  // namespace
