// The title menu driven by scripted key releases, start-up settings and quitting.
#include <gtest/gtest.h>

#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/title.h"
#include "support/game_fixture.h"

namespace {

using headless::CallKind;
using headless::Key;

class TitleTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        folder.AddAll({"DATA/title.png", "DATA/yazirushi.png", "DATA/modeselect.png",
                       "DATA/hitorimodeselect.png", "DATA/select.wav", "DATA/cancel.wav",
                       "DATA/kettei.wav", "DATA/title.ogg"});
        headless::EnableCallLog(true);
    }

    // Holds a key for three frames from `frame`; the action happens on frame + 3.
    int Tap(Key key, int frame) {
        headless::HoldKey(key, frame, frame + 2);
        return frame + 3;
    }

    int RunUntil(int lastFrame) {
        headless::SetFrameLimit(lastFrame);
        return RunProgram();
    }

    // Where the arrow was drawn on a frame: the draw of the arrow picture.
    std::pair<int, int> ArrowAt(int frame) {
        for (const auto& call : headless::CallsOf(CallKind::DrawImage, frame)) {
            if (call.text == "DATA\\yazirushi.png") {
                return {call.x, call.y};
            }
        }
        return {-1, -1};
    }

    // Sound slots of the title: 0 cursor, 1 cancel, 2 decide. Counts plays of one on a frame.
    int SoundsOn(int frame, const char* path) {
        int count = 0;
        for (const auto& call : headless::CallsOf(CallKind::PlaySound, frame)) {
            if (call.text == path) ++count;
        }
        return count;
    }
};

TEST_F(TitleTest, ArrowStartsOnVersusAndMovesOneStepPerRelease) {
    // Down held for many frames moves nothing until it is released, then exactly one step.
    headless::HoldKey(Key::Down, 2, 30);
    int released = 31;
    int afterUp = Tap(Key::Up, 40);
    int afterUpAgain = Tap(Key::Up, 50);
    int afterUpWrap = Tap(Key::Up, 60);
    RunUntil(70);
    EXPECT_EQ(ArrowAt(1), std::make_pair(300, 430));
    EXPECT_EQ(ArrowAt(30), std::make_pair(300, 430));
    EXPECT_EQ(ArrowAt(released), std::make_pair(300, 500));
    EXPECT_EQ(SoundsOn(released, "DATA\\select.wav"), 1);
    EXPECT_EQ(ArrowAt(afterUp), std::make_pair(300, 430));
    EXPECT_EQ(ArrowAt(afterUpAgain), std::make_pair(300, 360));
    // Up on the first item wraps to the last.
    EXPECT_EQ(ArrowAt(afterUpWrap), std::make_pair(300, 500));
}

TEST_F(TitleTest, SubmenusOpenWrapAndCancelToTheirItem) {
    struct Case {
        int joypads;
        std::vector<Key> keys;  // tapped in turn
        int16_t level;          // menu shown at the end
        int arrowX, arrowY;
    };
    const Case cases[] = {
        // No joypad: the versus menu opens on computer level 2 instead of the two-player item.
        {0, {Key::Z}, 1, 320, 300},
        {1, {Key::Z}, 1, 320, 174},
        // Versus menu: up from the first item wraps to the last; down from the last wraps.
        {1, {Key::Z, Key::Up}, 1, 320, 363},
        {1, {Key::Z, Key::Up, Key::Down}, 1, 320, 174},
        // Cancel returns the arrow to the item that opened the menu.
        {1, {Key::Z, Key::X}, 0, 300, 430},
        {0, {Key::Up, Key::Z}, 2, 320, 286},
        {0, {Key::Up, Key::Z, Key::Down, Key::Down}, 2, 320, 226},
        {0, {Key::Up, Key::Z, Key::X}, 0, 300, 360},
        // Cancel on the top menu does nothing.
        {0, {Key::X}, 0, 300, 430},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.keys.size() << " keys, joypads "
                                        << c.joypads << ", ends at " << c.arrowY);
        SetUp();
        headless::SetJoypadCount(c.joypads);
        int frame = 2;
        for (Key key : c.keys) frame = Tap(key, frame) + 1;
        RunUntil(frame + 1);
        EXPECT_EQ(titleMenuLevel, c.level);
        EXPECT_EQ(ArrowAt(frame + 1), std::make_pair(c.arrowX, c.arrowY));
        TearDown();
    }
}

TEST_F(TitleTest, MenuPanelsAreDrawnWhereTheirItemsLineUp) {
    int opened = Tap(Key::Z, 2);
    int back = Tap(Key::X, opened + 1);
    int opened2 = Tap(Key::Up, back + 1);
    opened2 = Tap(Key::Z, opened2 + 1);
    RunUntil(opened2 + 1);
    auto drawnAt = [&](int frame, const char* path) {
        for (const auto& call : headless::CallsOf(CallKind::DrawImage, frame)) {
            if (call.text == path) return std::make_pair(call.x, call.y);
        }
        return std::make_pair(-1, -1);
    };
    EXPECT_EQ(drawnAt(opened, "DATA\\title.png"), std::make_pair(0, 0));
    EXPECT_EQ(drawnAt(opened, "DATA\\modeselect.png"), std::make_pair(300, 150));
    EXPECT_EQ(drawnAt(back, "DATA\\modeselect.png"), std::make_pair(-1, -1));
    EXPECT_EQ(drawnAt(opened2, "DATA\\hitorimodeselect.png"), std::make_pair(300, 199));
    EXPECT_EQ(SoundsOn(opened, "DATA\\kettei.wav"), 1);
    EXPECT_EQ(SoundsOn(back, "DATA\\cancel.wav"), 1);
}

TEST_F(TitleTest, DecidingAnItemSetsTheModeAndLevel) {
    struct Case {
        std::vector<Key> keys;
        int16_t state;
        int16_t difficulty;
    };
    const Case cases[] = {
        {{Key::Z, Key::Z}, kStateVersus, 0},
        {{Key::Z, Key::Down, Key::Z}, kStateVersus, 1},
        {{Key::Z, Key::Down, Key::Down, Key::Down, Key::Z}, kStateVersus, 3},
        {{Key::Up, Key::Z, Key::Up, Key::Z}, kStateStory, 1},
        {{Key::Up, Key::Z, Key::Z}, kStateStory, 2},
        {{Key::Up, Key::Z, Key::Down, Key::Z}, kStateStory, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        headless::SetJoypadCount(1);
        int frame = 2;
        int16_t seenState = -1;
        int16_t seenDifficulty = -1;
        headless::SetFrameHook([&](int) {
            if (gameState >= kStateStory && seenState < 0) {
                seenState = gameState;
                seenDifficulty = difficulty;
            }
        });
        for (Key key : c.keys) frame = Tap(key, frame) + 1;
        RunUntil(frame + 5);
        EXPECT_EQ(seenState, c.state);
        EXPECT_EQ(seenDifficulty, c.difficulty);
        TearDown();
    }
}

// The first title frame, the one a player waits for at start-up, is pictures only: the hint
// line's font (the text libraries, the face looked up) comes with the second frame.
TEST_F(TitleTest, TheHintLineComesWithTheSecondFrame) {
    SetOptionsScreen([] {});
    RunUntil(3);
    SetOptionsScreen(nullptr);
    EXPECT_TRUE(headless::CallsOf(CallKind::TextWithFont, 1).empty());
    EXPECT_FALSE(headless::CallsOf(CallKind::DrawImage, 1).empty());
    for (int frame : {2, 3}) {
        SCOPED_TRACE(frame);
        const auto texts = headless::CallsOf(CallKind::TextWithFont, frame);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "O or Back button: options");
        EXPECT_EQ(texts[0].x, 288);
        EXPECT_EQ(texts[0].y, 574);
    }
}

TEST_F(TitleTest, QuitEndsTheProgramAfterThatFrameIsShown) {
    int quitFrame = Tap(Key::Down, 2);
    quitFrame = Tap(Key::Z, quitFrame + 1);
    EXPECT_EQ(RunUntil(1000), 0);
    EXPECT_EQ(gameState, kStateQuit);
    EXPECT_EQ(headless::PresentedFrames(), quitFrame);
    // The title's pictures and sounds were released on the way out.
    EXPECT_EQ(headless::LiveImageCount(), 0);
    EXPECT_EQ(headless::LiveSoundCount(), 0);
    EXPECT_FALSE(headless::PlatformRunning());
}

TEST_F(TitleTest, ClosingTheWindowEndsTheProgramNormally) {
    EXPECT_EQ(RunUntil(25), 0);
    EXPECT_EQ(gameState, kStateQuit);
    EXPECT_EQ(headless::PresentedFrames(), 26);  // the frame in which it closed is finished
}

TEST_F(TitleTest, StartUpNamesTheWindowAndStartsTheTitleMusic) {
    RunUntil(3);
    EXPECT_EQ(headless::WindowTitle(), "Skyduel");
    EXPECT_EQ(headless::WindowIconId(), 101);
    // The title music loops until the next screen replaces it.
    EXPECT_EQ(headless::MusicPlaying(), "DATA\\title.ogg");
    EXPECT_TRUE(headless::MusicLoops());
}

TEST_F(TitleTest, BackToTheTitleRunsTheWholeStartUpAgain) {
    // Versus at computer level 2, then cancel the character selection: the session returns with
    // "back to the title", and the start-up runs again with the settings read anew.
    folder.Add("readme.txt", "1,1\n");
    OverrideSettingsLine(std::nullopt);
    int frame = Tap(Key::Z, 2) + 1;
    frame = Tap(Key::Z, frame) + 1;
    int cancelled = Tap(Key::X, frame + 5);
    bool rewritten = false;
    bool windowedInSelection = true;
    headless::SetFrameHook([&](int) {
        if (currentScreen == kScreenVersusSelect && !rewritten) {
            windowedInSelection = headless::WindowedMode();
            folder.Add("readme.txt", "0,0\n");
            rewritten = true;
        }
    });
    RunUntil(cancelled + 10);
    ASSERT_TRUE(rewritten);
    EXPECT_FALSE(windowedInSelection);
    EXPECT_TRUE(headless::WindowedMode());
    EXPECT_EQ(roundTimer, 0);
    EXPECT_EQ(currentScreen, kScreenTitle);
    EXPECT_EQ(ArrowAt(cancelled + 10), std::make_pair(300, 430));
    int titleMusicStarts = 0;
    for (const auto& call : headless::CallLog()) {
        if (call.kind == CallKind::PlayMusic && call.text == "DATA\\title.ogg") ++titleMusicStarts;
    }
    EXPECT_EQ(titleMusicStarts, 2);
}

}  // namespace
