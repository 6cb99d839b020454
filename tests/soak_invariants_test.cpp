// The soak's checks of the battle state: each broken rule is caught and nothing the rules allow
// is flagged; the frame budget matches a real battle that takes the longest way to its end; a
// short slice of the soak itself passes.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "battle/frame_loop.h"
#include "battle/session.h"
#include "battle/setup.h"
#include "battle_support.h"
#include "invariants.h"
#include "platform/platform.h"
#include "shell/globals.h"
#include "soak_run.h"

namespace {

class SoakChecks : public FighterTest {
  protected:
    // Characters 1 and 4 on field 3, as the set-up leaves them.
    void SetUp() override {
        FighterTest::SetUp();
        AddBattleFiles(folder);
        gameState = kStateStory;
        difficulty = 2;
        FillFighterRecord(0, 1);
        FillFighterRecord(1, 4);
        fieldType = fieldTag = 3;
        InitPlatform();
        SetUpBattle();
        frame.framesRun = 1;
        frame.frameBudget = soak::FrameBudget(roundTimer);
        frame.ground = platforms[0];
    }
    void TearDown() override {
        ShutdownPlatform();
        FighterTest::TearDown();
    }

    // Character 3 on side 1 with its cage raised around x `cageX` .. `cageX` + 180.
    static void RaiseCage(int left) {
        fighters[1].character = 3;
        fighters[1].special = 3;
        fighters[1].power = 100;
        volleyClock[1] = 1;
        cageX = static_cast<int16_t>(left);
    }

    soak::BattleFrame frame;
};

struct BreachCase {
    const char* name;
    std::function<void(soak::BattleFrame&)> change;
    std::string rule;  // empty: the state keeps every rule
};

TEST_F(SoakChecks, FlagsEachBrokenRuleAndNothingTheRulesAllow) {
    Fighter& a = fighters[0];
    Fighter& b = fighters[1];
    const BreachCase cases[] = {
        {"fresh battle", [](soak::BattleFrame&) {}, ""},
        {"hp above maxHp", [&](soak::BattleFrame&) { a.hp = 201; }, "hit points within 0..maxHp"},
        {"negative hp", [&](soak::BattleFrame&) { b.hp = -1; }, "hit points within 0..maxHp"},
        {"hp at maxHp and at 0",
         [&](soak::BattleFrame&) {
             a.hp = a.maxHp;
             b.hp = 0;
         },
         ""},
        {"free slot on the screen while its move draws it",
         [&](soak::BattleFrame&) {
             a.special = 3;  // the crystal wall draws slots 0..7
             a.shotX[7] = 400;
             a.shotY[7] = 300;
         },
         "free shot slot drawn off the screen"},
        {"free slot where its freeing put it",
         [&](soak::BattleFrame&) {
             a.special = 3;
             a.shotX[7] = 1000;
         },
         ""},
        {"free slot on the screen that no move draws",
         [&](soak::BattleFrame&) {
             a.special = 1;  // the crystal draws slot 0 only
             a.shotX[7] = 400;
             a.shotY[7] = 300;
         },
         ""},
        {"free slot carrying damage", [&](soak::BattleFrame&) { b.shotDamage[3] = 8; },
         "free shot slot carries no damage or radius"},
        {"boost gauge past full", [&](soak::BattleFrame&) { a.boostGauge = 321; },
         "boostGauge 0..320"},
        {"power past the level's limit",
         [&](soak::BattleFrame&) {
             b.level = 4;
             b.power = 289;
         },
         "power 0..(level + 5) * 32"},
        {"power at the level's limit",
         [&](soak::BattleFrame&) {
             b.level = 4;
             b.power = 288;
         },
         ""},
        {"level past the top", [&](soak::BattleFrame&) { a.level = 16; }, "level 0..15"},
        {"past the right edge", [&](soak::BattleFrame&) { b.x = 767; },
         "fighter x within the bounds"},
        {"above the top edge", [&](soak::BattleFrame&) { a.y = -1; },
         "fighter y within the bounds"},
        {"held in a cage beyond the left edge",
         [&](soak::BattleFrame&) {
             RaiseCage(-60);
             a.x = -50;
         },
         ""},
        {"outside the cage",
         [&](soak::BattleFrame&) {
             RaiseCage(-60);
             a.x = 121;
         },
         "fighter x within the bounds"},
        {"ground moved", [](soak::BattleFrame&) { platforms[0].topY -= 2; },
         "the ground stays as laid"},
        {"boss in an unknown step",
         [&](soak::BattleFrame&) {
             b.character = 6;
             bossStep = 5;
         },
         "bossStep 0..4 or 100"},
        {"last frame of the budget", [](soak::BattleFrame& f) { f.framesRun = f.frameBudget; }, ""},
        {"past the budget", [](soak::BattleFrame& f) { f.framesRun = f.frameBudget + 1; },
         "the battle ends within its frame budget"},
    };
    const Fighter fresh[2] = {a, b};
    const Platform ground = platforms[0];
    for (const BreachCase& c : cases) {
        SCOPED_TRACE(c.name);
        fighters[0] = fresh[0];
        fighters[1] = fresh[1];
        platforms[0] = ground;
        bossStep = 0;
        volleyClock[1] = 0;
        soak::BattleFrame checked = frame;
        c.change(checked);
        const auto found = soak::CheckBattleState(checked);
        if (c.rule.empty()) {
            EXPECT_TRUE(found.empty()) << found.front().rule << ": " << found.front().detail;
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].rule, c.rule);
        }
    }
}

// The count-down ends on frame 211; 10800 frames of time later the battle is decided, the
// winner's picture slides for 171 frames more, and the continue question takes one frame to
// answer: 11183 frames.
TEST(SoakBudget, CountsTheCountdownTheTimeTheSlideAndTheAnswer) {
    EXPECT_EQ(soak::FrameBudget(10800), 11183);
    EXPECT_EQ(soak::FrameBudget(14400), 14783);
    EXPECT_EQ(soak::FrameBudget(kNoTimeLimit), std::numeric_limits<int>::max());
}

// The longest way a battle can go: nobody fights, the time runs out with side 1 ahead, and the
// continue question is answered. Its last frame is the budget's last.
TEST_F(SoakChecks, ATimedOutLostBattleEndsOnItsBudgetsLastFrame) {
    ResetGameState();
    headless::Reset();
    headless::SetJoypadCount(1);
    gameState = kStateStory;
    roundTimer = 0;
    difficulty = 0;  // two players, neither touching the controls
    joypadCount = 1;
    FillFighterRecord(0, 2);
    FillFighterRecord(1, 5);
    fighters[0].hp = 100;
    fieldType = fieldTag = 0;
    int first = 0;
    int last = 0;
    bool answered = false;
    headless::SetFrameHook([&](int presented) {
        if (currentScreen != kScreenBattle && currentScreen != kScreenContinue) return;
        if (first == 0) first = presented;
        last = presented;
        if (currentScreen == kScreenContinue && !answered) {
            headless::HoldKey(headless::Key::Z, presented + 1, presented + 1);
            answered = true;
        }
    });
    InitPlatform();
    RunBattleSession();
    headless::SetFrameHook(nullptr);
    EXPECT_TRUE(answered);
    EXPECT_EQ(gameState, kStateContinue);
    EXPECT_EQ(last - first + 1, soak::FrameBudget(10800));
}

// A slice of the soak: a versus battle on the wrap-around field and a story's boss battle, both
// fought by the computer to a result with every rule kept.
TEST_F(SoakChecks, ASliceOfTheSoakPasses) {
    soak::SoakJob versus;
    versus.character[0] = 4;
    versus.character[1] = 5;
    versus.field = 7;
    versus.difficulty = 3;
    soak::SoakJob story;
    story.kind = soak::SoakJob::Kind::Story;
    story.character[0] = 2;
    story.difficulty = 1;
    story.storyBattles = {5};
    const soak::SoakSummary summary = soak::RunSoak({versus, story}, soak::SoakOptions{});
    EXPECT_TRUE(summary.Passed());
    EXPECT_EQ(summary.violationCount, 0);
    EXPECT_EQ(summary.battles, 2);
    EXPECT_EQ(summary.versusBattles, 1);
    EXPECT_EQ(summary.bossWon + summary.bossLost, 1);
    EXPECT_EQ(summary.side0Wins + summary.side1Wins + summary.draws, 2);
    // Both were fought: neither was decided before the count-down was over.
    EXPECT_GT(summary.frames, 2 * 211);
}

}  // namespace
