// The continue question after a lost story battle and the game-over screen, alone and at the
// end of a story-style battle the player loses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/continue.h"
#include "battle/session.h"
#include "battle_support.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"

namespace {

using headless::CallKind;
using headless::Key;

class ContinueTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        folder.AddAll({"DATA/select.wav", "DATA/continue.png", "DATA/yazirushi.png",
                       "DATA/gameover.png", "DATA/gameover.ogg"});
        LoadSoundSlot(14, "DATA\\select.wav");
        LoadImageSlot(0, "DATA\\yazirushi.png");
        LoadImageSlot(48, "DATA\\continue.png");
        LoadImageSlot(49, "DATA\\gameover.png");
        headless::EnableCallLog(true);
        continueCursorX = 245;
    }
    // Runs the question on frames 1..frames; returns its answer on the last one.
    int16_t Ask(int frames) {
        int16_t answer = 0;
        for (int i = 0; i < frames; ++i) {
            answer = RunContinueStep();
            PresentFrame();
        }
        return answer;
    }
};

TEST_F(ContinueTest, TheArrowMovesOnReleaseAndWrapsBetweenTheTwoChoices) {
    headless::HoldKey(Key::Right, 1, 3);  // let go on frame 4
    headless::HoldKey(Key::Right, 6, 6);  // on 7: past the right choice, back to the left one
    headless::HoldKey(Key::Left, 9, 9);   // on 10: past the left choice, round to the right one
    EXPECT_EQ(Ask(3), 245);
    EXPECT_TRUE(headless::CallsOf(CallKind::PlaySound, 3).empty());
    EXPECT_EQ(Ask(1), 470);
    const auto sounds = headless::CallsOf(CallKind::PlaySound, 4);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].text, "DATA\\select.wav");
    EXPECT_EQ(Ask(3), 245);
    EXPECT_EQ(Ask(3), 470);
    // The panel and the arrow on the choice.
    const auto pictures = headless::CallsOf(CallKind::DrawImage, 10);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].text, "DATA\\continue.png");
    EXPECT_EQ(pictures[0].x, 200);
    EXPECT_EQ(pictures[0].y, 250);
    EXPECT_EQ(pictures[1].text, "DATA\\yazirushi.png");
    EXPECT_EQ(pictures[1].x, 470);
    EXPECT_EQ(pictures[1].y, 302);
}

TEST_F(ContinueTest, DecideAnswersOnlyWhenLetGo) {
    struct Case {
        int16_t cursor;
        int16_t answer;
    };
    for (const Case c : {Case{245, 250}, Case{470, 300}}) {
        SCOPED_TRACE(c.cursor);
        continueCursorX = c.cursor;
        const int first = headless::CurrentFrame();
        headless::HoldKey(Key::Z, first, first + 9);
        EXPECT_EQ(Ask(10), c.cursor);
        EXPECT_EQ(Ask(1), c.answer);
        // The arrow stays drawn on the choice taken.
        const auto pictures = headless::CallsOf(CallKind::DrawImage, first + 10);
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_EQ(pictures[1].x, c.cursor);
    }
}

TEST_F(ContinueTest, TheGameOverPictureFallsIntoPlaceAndTheScreenEndsOnIts225thFrame) {
    continueCursorX = -800;
    RunGameOver();
    EXPECT_EQ(continueCursorX, 100);
    EXPECT_EQ(headless::PresentedFrames(), 224);
    EXPECT_EQ(headless::MusicPlaying(), "DATA\\gameover.ogg");
    EXPECT_FALSE(headless::MusicLoops());
    struct Case {
        int frame;
        std::vector<int> ys;
    };
    const Case cases[] = {{1, {-800}}, {199, {-8}}, {200, {-4, 0}}, {224, {92, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const auto boxes = headless::CallsOf(CallKind::DrawRect, c.frame);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].x2, 800);
        EXPECT_EQ(boxes[0].y2, 600);
        EXPECT_EQ(boxes[0].color, MakeColor(255, 0, 0));
        std::vector<int> ys;
        for (const auto& call : headless::CallsOf(CallKind::DrawImage, c.frame)) {
            EXPECT_EQ(call.text, "DATA\\gameover.png");
            ys.push_back(call.y);
        }
        EXPECT_EQ(ys, c.ys);
    }
}

TEST_F(ContinueTest, ClosingTheWindowLeavesTheGameOverScreenEarly) {
    headless::SetFrameLimit(50);
    continueCursorX = -800;
    RunGameOver();
    EXPECT_EQ(headless::PresentedFrames(), 50);
    EXPECT_LT(continueCursorX, 100);
}

// A story-style battle that side 0 has lost from the start: after the result picture, the
// question; then either the battle again or the game-over screen and the title.
TEST_F(ContinueTest, ALostStoryBattleAsksAndEndsInAContinueOrTheGameOverScreen) {
    AddBattleFiles(folder);
    folder.Add("DATA/gameover.ogg");
    struct Case {
        bool giveUp;
        int gameState;
    };
    for (const Case c : {Case{false, kStateContinue}, Case{true, kStateBackToTitle}}) {
        SCOPED_TRACE(c.giveUp);
        headless::Reset();
        headless::SetQuiet(true);
        gameState = kStateStory;
        difficulty = 2;
        joypadCount = 0;
        roundTimer = 0;
        FillFighterRecord(0, 1);
        FillFighterRecord(1, 2);
        fighters[0].hp = 0;
        fieldType = fieldTag = 0;
        if (c.giveUp) headless::HoldKey(Key::Right, 300, 302);
        headless::HoldKey(Key::Z, 310, 312);
        std::vector<ScreenId> screens;
        headless::SetFrameHook([&](int) {
            if (screens.empty() || screens.back() != currentScreen)
                screens.push_back(currentScreen);
        });
        headless::SetFrameLimit(2000);
        InitPlatform();
        RunBattleSession();
        headless::SetFrameHook(nullptr);
        std::vector<ScreenId> want{kScreenBattle, kScreenContinue};
        if (c.giveUp) want.push_back(kScreenGameOver);
        EXPECT_EQ(screens, want);
        EXPECT_EQ(gameState, c.gameState);
        EXPECT_LT(headless::PresentedFrames(), 2000);  // the session returned by itself
        if (c.giveUp) {
            EXPECT_EQ(headless::MusicPlaying(), "DATA\\gameover.ogg");
        } else {
            EXPECT_EQ(fighters[0].hp, 180);  // restored for the next try
            EXPECT_EQ(continueCursorX, 245);
        }
    }
}

// A Right held while the first question is answered, and let go only in the next battle, must
// not move the next question's arrow: each question starts with its buttons counted afresh.
TEST_F(ContinueTest, NoHeldButtonCarriesFromOneQuestionToTheNext) {
    AddBattleFiles(folder);
    headless::Reset();
    headless::SetQuiet(true);
    std::vector<int16_t> arrows;  // the arrow on each frame of the second question
    int session = 0;
    headless::SetFrameHook([&](int) {
        if (session == 2 && currentScreen == kScreenContinue) arrows.push_back(continueCursorX);
    });
    headless::HoldKey(Key::Z, 310, 312);      // answered "continue" on frame 313
    headless::HoldKey(Key::Right, 305, 330);  // still held then, let go in the next battle
    for (session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        gameState = kStateStory;
        difficulty = 2;
        joypadCount = 0;
        roundTimer = 0;
        FillFighterRecord(0, 1);
        FillFighterRecord(1, 2);
        fighters[0].hp = 0;
        fieldType = fieldTag = 0;
        headless::SetFrameLimit(session == 1 ? 2000 : headless::PresentedFrames() + 400);
        InitPlatform();
        RunBattleSession();
        if (session == 1) {
            ASSERT_EQ(gameState, kStateContinue);
        }
    }
    headless::SetFrameHook(nullptr);
    ASSERT_FALSE(arrows.empty());
    for (int16_t arrow : arrows) EXPECT_EQ(arrow, 245);
}

}  // namespace
