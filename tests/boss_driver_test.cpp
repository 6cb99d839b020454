// The boss driver: which pattern it takes up next, when it chooses, and its body's touch.

#include "boss_fixture.h"

namespace {

struct ChoiceCase {
    int hp;
    int timer;
    int last;  // the pattern just finished
    int draw;  // what the draw returns (taken modulo the group's size)
    int chosen;
};

// Groups: above 240 hp patterns 1-3, above 170 3-5, above 80 4-6, otherwise (or with 3000 frames
// or fewer left) 7-8. A repeat moves one up and wraps inside its group.
const ChoiceCase kChoices[] = {
    {241, 3001, 0, 2, 3},   // first group while more than 3000 frames are left
    {241, 3000, 0, 0, 7},   // late in the battle only the last group, whatever the hp
    {350, 15000, 0, 1, 2},  // no time limit is never late
    {240, 3001, 0, 0, 3},  {171, 3001, 0, 2, 5}, {170, 3001, 0, 0, 4}, {81, 3001, 0, 2, 6},
    {80, 3001, 0, 1, 8},   {80, 3001, 0, 2, 7},   // the last group draws from two: 2 is taken as 0
    {350, 9000, 3, 2, 1},                         // 3 again becomes 4, which wraps to 1
    {350, 9000, 1, 0, 2},  {200, 9000, 5, 2, 3},  // 6 wraps to 3
    {200, 9000, 4, 1, 5},  {100, 9000, 6, 2, 4},  // 7 wraps to 4
    {50, 9000, 8, 1, 7},                          // 9 wraps to 7
    {50, 9000, 7, 0, 8},
};

TEST_F(BossTest, ChoiceFollowsHitPointsTimeLeftAndNeverRepeats) {
    for (const ChoiceCase& c : kChoices) {
        SCOPED_TRACE(testing::Message() << "hp " << c.hp << " timer " << c.timer << " last "
                                        << c.last << " draw " << c.draw);
        B().hp = static_cast<int16_t>(c.hp);
        roundTimer = static_cast<int16_t>(c.timer);
        lastBossPattern = static_cast<int16_t>(c.last);
        bossSubCount = 55;
        headless::QueueRandom({c.draw});
        EXPECT_EQ(ChooseBossPattern(), c.chosen);
        EXPECT_EQ(bossPattern, c.chosen);
        EXPECT_EQ(lastBossPattern, c.chosen);
        EXPECT_EQ(bossSubCount, 0);
    }
}

TEST_F(BossTest, NewPatternOnlyAfterTheLastOneFinished) {
    PutBoss(100, 100);
    // The first frame of the battle chooses.
    headless::QueueRandom({0});
    Frame();
    EXPECT_EQ(bossPattern, 1);
    // A pattern still approaching its start (step 0) is not replaced.
    const uint64_t draws = headless::RandomDrawCount();
    Frame();
    EXPECT_EQ(bossPattern, 1);
    EXPECT_EQ(headless::RandomDrawCount(), draws);
    // A finished one is, on the next frame, by another pattern.
    bossStep = boss::kFinished;
    headless::QueueRandom({0});
    Frame();
    EXPECT_EQ(bossPattern, 2);
    EXPECT_NE(bossStep, boss::kFinished);
}

TEST_F(BossTest, BodyHurtsAPlayerWithin157PixelsOnce) {
    struct Case {
        int dx, dy;
        bool hurts;
    };
    const Case cases[] = {{150, 0, true},  {157, 0, true},  {111, 111, true},
                          {0, -157, true}, {158, 0, false}, {112, 111, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        headless::ClearCallLog();
        Running(2, 1);
        PutBoss(400, 300);
        // The player's body circle centre is at (x + 17, y + 23).
        P().x = static_cast<int16_t>(400 + c.dx - 17);
        P().y = static_cast<int16_t>(300 + c.dy - 23);
        P().hp = 170;
        P().hurtState = 0;
        Frame();
        EXPECT_EQ(P().hp, c.hurts ? 165 : 170);
        EXPECT_EQ(P().hurtState, c.hurts ? 1 : 0);
        EXPECT_EQ(SoundsPlayed(11), c.hurts ? 1 : 0);
        // Still touching, but hurt: no further damage.
        PutBoss(400, 300);
        Frame();
        EXPECT_EQ(P().hp, c.hurts ? 165 : 170);
    }
}

}  // namespace
