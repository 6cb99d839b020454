// The story driver: advancing, fast-forward, scene changes, the battle table, continues and
// retries, leaving for the title, and the actors' walks.
#include <gtest/gtest.h>

#include "story/scenes.h"
#include "story_fixture.h"

namespace {

using headless::CallKind;
using headless::Key;

constexpr const char* kAdvance = "DATA\\kaiwaZ.wav";

TEST_F(StoryTest, AdvancesOnReleaseAndFastForwardsSilentlyOneStepPerFrame) {
    Hold(Key::Z, 2, 4);
    Hold(Key::LShift, 10, 12);
    Run(1, 13, 20);
    for (int frame = 1; frame <= 4; ++frame) EXPECT_EQ(steps[frame], 13) << frame;
    for (int frame = 5; frame <= 9; ++frame) EXPECT_EQ(steps[frame], 14) << frame;
    EXPECT_EQ(steps[10], 15);
    EXPECT_EQ(steps[11], 16);
    EXPECT_EQ(steps[12], 17);
    EXPECT_EQ(steps[20], 17);
    int sounds = 0;
    for (int frame = 1; frame <= 20; ++frame) sounds += SoundsOn(frame, kAdvance);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(SoundsOn(5, kAdvance), 1);
}

// A release and a held fast-forward key in the same frame move the script one step only: the
// step before a battle is not skipped, nor is a fade-out step.
TEST_F(StoryTest, ReleaseAndFastForwardTogetherMoveOneStep) {
    struct Case {
        int start;
        int expected;
    };
    for (const Case& c : {Case{31, 32}, Case{35, 36}}) {
        SCOPED_TRACE(c.start);
        headless::Reset();
        ResetAssetTables();
        headless::EnableCallLog(true);
        seenBattles.clear();
        Hold(Key::Z, 1, 3);
        Hold(Key::LShift, 4, 4);
        Run(1, c.start, 140);
        EXPECT_EQ(steps[3], c.start);
        EXPECT_EQ(steps[4], c.expected);
        EXPECT_EQ(steps[5], c.expected);
        EXPECT_TRUE(seenBattles.empty());
    }
    // The fade-out that began on frame 4 runs its 127 frames before the hold step.
    EXPECT_EQ(steps[129], 36);
    EXPECT_EQ(steps[130], 37);
}

// Holding both keys through a scene change: the fade-out locks and clears the input, the hold
// shows 17 dark frames, the next scene starts with its music, and its fade-in cannot be cut
// short, not even by a release of buttonA in the middle of it.
TEST_F(StoryTest, SceneChangePlaysOutWhateverIsHeld) {
    Hold(Key::Z, 1, 150);
    Hold(Key::Z, 152, 400);
    Hold(Key::LShift, 1, 400);
    Run(1, 35, 272);
    for (int frame = 1; frame <= 126; ++frame) ASSERT_EQ(steps[frame], 36) << frame;
    for (int frame = 127; frame <= 143; ++frame) ASSERT_EQ(steps[frame], 37) << frame;
    for (int frame = 144; frame <= 270; ++frame) ASSERT_EQ(steps[frame], 40) << frame;
    EXPECT_EQ(steps[271], 41);

    const uint32_t dark = MakeColor(30, 30, 30);
    for (int frame : {127, 135, 143}) {
        const auto rects = headless::CallsOf(CallKind::DrawRect, frame);
        ASSERT_EQ(rects.size(), 1u) << frame;
        EXPECT_EQ(rects[0].color, dark);
        EXPECT_EQ(rects[0].mode, kBlendNone);
        EXPECT_EQ(std::make_pair(rects[0].x2, rects[0].y2), std::make_pair(801, 601));
        EXPECT_TRUE(headless::CallsOf(CallKind::Text, frame).empty());
    }
    EXPECT_EQ(MusicStartedOn(144), "DATA\\kaiwa02.ogg");
    // The fade-out darkens by 2 a frame and the fade-in lightens by 2 a frame.
    auto overlayLevel = [&](int frame) {
        for (const auto& rect : headless::CallsOf(CallKind::DrawRect, frame)) {
            if (rect.color == dark && rect.mode == kBlendAlpha) return rect.level;
        }
        return -1;
    };
    EXPECT_EQ(overlayLevel(1), 2);
    EXPECT_EQ(overlayLevel(100), 200);
    EXPECT_EQ(overlayLevel(144), 252);
    EXPECT_EQ(overlayLevel(200), 140);
}

// The protagonist's premonition (steps 92 to 95) is silent: the music is stopped on every frame
// of it, the scene's fade-out step included, until the last scene's music starts after the hold.
TEST_F(StoryTest, PremonitionStopsTheMusicOnEveryFrameOfItsFourSteps) {
    Hold(Key::Z, 2, 3);
    Hold(Key::Z, 6, 7);
    Hold(Key::Z, 10, 11);
    Run(1, 92, 160);
    EXPECT_EQ(steps[3], 92);
    EXPECT_EQ(steps[4], 93);
    EXPECT_EQ(steps[8], 94);
    EXPECT_EQ(steps[12], 95);
    // The fade-out darkens by 2 from 0: its 127th frame reaches 254 and hands over to the hold.
    EXPECT_EQ(steps[137], 95);
    EXPECT_EQ(steps[138], 96);
    for (int frame = 1; frame <= 138; ++frame) {
        EXPECT_EQ(headless::CallsOf(CallKind::StopMusic, frame).size(), 1u) << frame;
    }
    // 17 dark frames of the hold, then the boss's scene and its music.
    EXPECT_EQ(steps[154], 96);
    EXPECT_EQ(steps[155], 100);
    EXPECT_EQ(MusicStartedOn(155), "DATA\\kaiwa00.ogg");
}

struct BattleRow {
    int character, step;
    int opponent, hpHard, hpOther, maxHp, speed, chargeRate, field, tag;  // tag -1: unchanged
};

TEST_F(StoryTest, BattleStepsSetTheTableRow) {
    const BattleRow rows[] = {
        {1, 33, 3, 150, 130, 170, 3, 3, 1, -1},  {1, 54, 2, 150, 130, 170, 4, 5, 6, 6},
        {1, 75, 5, 180, 160, 200, 3, 2, 2, 2},   {1, 88, 4, 200, 180, 220, 2, 3, 0, 0},
        {1, 140, 6, 350, 350, 350, 0, 0, 10, 0}, {2, 33, 1, 180, 160, 200, 3, 3, 0, -1},
        {2, 54, 3, 150, 130, 170, 3, 3, 5, 5},   {2, 75, 5, 180, 160, 200, 3, 2, 7, 7},
        {2, 88, 4, 200, 180, 230, 2, 3, 8, 8},   {2, 140, 6, 350, 350, 350, 0, 0, 10, 0},
        {3, 33, 1, 180, 160, 200, 3, 3, 1, -1},  {3, 54, 4, 200, 180, 230, 2, 3, 6, 6},
        {3, 75, 2, 180, 160, 170, 4, 5, 4, 4},   {3, 88, 5, 180, 160, 200, 3, 2, 2, 2},
        {3, 140, 6, 350, 350, 350, 0, 0, 10, 0},
    };
    for (int level : {1, 2, 3}) {
        for (const BattleRow& row : rows) {
            SCOPED_TRACE(::testing::Message() << "character " << row.character << " step "
                                              << row.step << " difficulty " << level);
            difficulty = static_cast<int16_t>(level);
            fighters[0].character = static_cast<int16_t>(row.character);
            fieldTag = 1;
            bossStep = bossCounter = bossPattern = bossSubCount = 9;
            const StoryBattle* battle = FindStoryBattle(row.character, row.step);
            ASSERT_NE(battle, nullptr);
            SetUpStoryBattle(*battle, 280);
            const Fighter& opponent = fighters[1];
            EXPECT_EQ(opponent.character, row.opponent);
            EXPECT_EQ(opponent.hp, level == 3 ? row.hpHard : row.hpOther);
            EXPECT_EQ(opponent.maxHp, row.maxHp);
            EXPECT_EQ(opponent.speed, row.speed);
            EXPECT_EQ(opponent.chargeRate, row.chargeRate);
            EXPECT_EQ(fieldType, row.field);
            EXPECT_EQ(fieldTag, row.tag == -1 ? 1 : row.tag);
            EXPECT_EQ(fighters[0].x, 100);
            const int heroHp =
                row.character == 1 ? (level == 1 ? 200 : 180) : (level == 1 ? 170 : 150);
            EXPECT_EQ(fighters[0].hp, heroHp);
            EXPECT_EQ(opponent.x, row.opponent == 6 ? 280 : 666);
            if (row.opponent == 6) {
                EXPECT_EQ(bossLeft, 280);
                EXPECT_EQ(bossStep + bossCounter + bossPattern + bossSubCount, 0);
            }
        }
    }
    EXPECT_EQ(FindStoryBattle(1, 34), nullptr);
}

TEST_F(StoryTest, ContinueRunsTheSameBattleAgainWithoutTheDialogue) {
    scriptedBattles = {{kStateContinue, 0, 100}, {kStateStory, 90, 0}};
    Hold(Key::Z, 1, 2);
    Hold(Key::Z, 4, 4);
    Run(2, 32, 6);
    ASSERT_EQ(seenBattles.size(), 2u);
    for (const SeenBattle& seen : seenBattles) {
        EXPECT_EQ(seen.frame, 3);
        EXPECT_EQ(seen.opponent, 1);
        EXPECT_EQ(seen.opponentHp, 160);
        EXPECT_EQ(seen.opponentMaxHp, 200);
        EXPECT_EQ(seen.fieldType, 0);
        EXPECT_EQ(seen.fieldTag, 1);  // set when the story starts, left by the first battle
        EXPECT_EQ(seen.x0, 100);
        EXPECT_EQ(seen.hp0, 150);
        EXPECT_EQ(seen.x1, 666);
    }
    EXPECT_EQ(steps[2], 32);
    EXPECT_EQ(steps[3], 34);
    EXPECT_EQ(gameState, kStateStory);
    // The scene's pictures, sounds and music are back after the battle.
    EXPECT_EQ(Draws(CallKind::DrawImage, 3, "DATA\\comment.png").size(), 1u);
    EXPECT_EQ(Draws(CallKind::DrawMirrored, 3, "DATA\\gup.png").size(), 1u);
    EXPECT_EQ(MusicStartedOn(3), "DATA\\kaiwa03.ogg");
    EXPECT_EQ(steps[5], 35);
    EXPECT_EQ(SoundsOn(5, kAdvance), 1);
}

// Not even a held fast-forward key or a release moves the script past such a battle.
TEST_F(StoryTest, BattleWithoutASurvivingProtagonistRunsAgainNextFrame) {
    scriptedBattles = {{kStateStory, 0, 0}, {kStateStory, 0, 30}, {kStateStory, 1, 0}};
    Hold(Key::LShift, 1, 6);
    Hold(Key::Z, 1, 1);
    Run(1, 33, 6);
    ASSERT_EQ(seenBattles.size(), 3u);
    EXPECT_EQ(seenBattles[0].frame, 1);
    EXPECT_EQ(seenBattles[1].frame, 2);
    EXPECT_EQ(seenBattles[2].frame, 3);
    EXPECT_EQ(seenBattles[2].hp0, 180);
    EXPECT_EQ(steps[1], 33);
    EXPECT_EQ(steps[2], 33);
    EXPECT_EQ(steps[3], 34);
    EXPECT_EQ(steps[4], 35);
}

TEST_F(StoryTest, BattleEndingForTheTitleEndsTheStory) {
    scriptedBattles = {{kStateBackToTitle, 0, 100}};
    Run(3, 54, 50);
    EXPECT_EQ(seenBattles.size(), 1u);
    EXPECT_EQ(gameState, kStateBackToTitle);
    EXPECT_EQ(headless::PresentedFrames(), 0);
}

// Advancing while an actor walks stops the walk where it is, unless the next step sets the
// position.
TEST_F(StoryTest, EarlyAdvanceStopsWalksOrSetsTheirEnd) {
    // Kurosuke walks in by 8 a frame on steps 17 to 20; step 21 has no walk of its own.
    Hold(Key::LShift, 11, 14);
    Run(3, 17, 20);
    EXPECT_EQ(steps[14], 21);
    ASSERT_EQ(Draws(CallKind::DrawMirrored, 20, "DATA\\K.png").size(), 1u);
    EXPECT_EQ(Draws(CallKind::DrawMirrored, 20, "DATA\\K.png")[0].x, -40 + 8 * 13);
    EXPECT_EQ(Draws(CallKind::DrawMirrored, 20, "DATA\\Y.png")[0].x, -40 + 8 * 13 - 50);

    // Toshiro's step 81 walks the opponent in from 800; step 82 puts it at 400 at once.
    headless::Reset();
    ResetAssetTables();
    headless::EnableCallLog(true);
    Hold(Key::Z, 3, 5);
    Run(1, 81, 6);
    ASSERT_EQ(Draws(CallKind::DrawImage, 5, "DATA\\R.png").size(), 1u);
    EXPECT_EQ(Draws(CallKind::DrawImage, 5, "DATA\\R.png")[0].x, 780);
    EXPECT_EQ(steps[6], 82);
    EXPECT_EQ(Draws(CallKind::DrawImage, 6, "DATA\\R.png")[0].x, 400);
}

}  // namespace
