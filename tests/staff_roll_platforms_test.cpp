// The roll's texts as platforms: who rides a sliding text, and when a text can be stood on.
#include "staff_roll_support.h"

namespace {

struct CarryCase {
    const char* what;
    int dx;  // the fighter's x less the text's
    int y, floorY;
    int movedBy;
};

// From frame 400 on, the planning heading (record 7, top 240, width 80) slides left.
constexpr CarryCase kCarryCases[] = {
    {"standing on it", 18, 200, 240, -2},
    {"feet just over its left end", -22, 200, 240, -2},
    {"feet just over its right end", 68, 200, 240, -2},
    {"feet just past its left end", -23, 200, 240, 0},
    {"feet just past its right end", 69, 200, 240, 0},
    {"in the air above it", 18, 150, 240, 0},
    {"standing at its height beside it", -200, 200, 240, 0},
    {"on the ground below it", 18, 520, 560, 0},
};

TEST_F(StaffRollTest, OnlyAFighterStandingOnASlidingTextIsCarried) {
    RollTo(399);
    ASSERT_EQ(platforms[7].x, 602);
    for (const CarryCase& c : kCarryCases) {
        SCOPED_TRACE(c.what);
        const int16_t recordX = platforms[7].x;
        Fighter& f = fighters[0];
        f.x = static_cast<int16_t>(recordX + c.dx);
        f.y = static_cast<int16_t>(c.y);
        f.floorY = static_cast<int16_t>(c.floorY);
        RollTo(fieldClock + 1);
        EXPECT_EQ(f.x, recordX + c.dx + c.movedBy);
        EXPECT_EQ(f.y, c.y);
        EXPECT_EQ(platforms[7].x, recordX - 2);
    }
}

TEST_F(StaffRollTest, TwoFightersOnOneSlidingTextRideItTogether) {
    RollTo(399);
    Fighter& a = Stand(fighters[0], 240);
    Fighter& b = Stand(fighters[1], 240);
    a.x = 600;
    b.x = 640;
    for (int i = 1; i <= 50; ++i) {
        BattleFrame();
        ASSERT_EQ(a.x, 600 - 2 * i) << "frame " << fieldClock;
        ASSERT_EQ(b.x, 640 - 2 * i) << "frame " << fieldClock;
        ASSERT_EQ(a.floorY, 240);
        ASSERT_EQ(b.y, 200);
    }
}

TEST_F(StaffRollTest, HalvesOfTheCastHeadingEachCarryTheirOwnRider) {
    // 1601..1821: the left half slides right and the right half left, both with top 265.
    RollTo(1700);
    Fighter& a = Stand(fighters[0], 265);
    Fighter& b = Stand(fighters[1], 265);
    a.x = 110;  // on the left half at 120
    b.x = 630;  // on the right half at 640
    for (int i = 0; i < 20; ++i) BattleFrame();
    EXPECT_EQ(a.x, 110 + 40);
    EXPECT_EQ(b.x, 630 - 40);
    EXPECT_EQ(a.y, 225);
    EXPECT_EQ(b.y, 225);
}

TEST_F(StaffRollTest, ARiderFallsWhenItsTextFadesOut) {
    // The title stands at 225..575, top 260, until frame 175 and fades out from 176.
    RollTo(150);
    Fighter& f = Stand(fighters[0], 260);
    f.x = 300;
    while (fieldClock < 175) BattleFrame();
    EXPECT_EQ(f.y, 220);
    for (int i = 0; i < 10; ++i) BattleFrame();
    EXPECT_GT(f.y, 220);
    EXPECT_EQ(f.floorY, 560);
}

struct SolidCase {
    int frame;
    const char* what;
    int fighterX, top;
    bool solid;
};

constexpr SolidCase kSolidCases[] = {
    {50, "title fading in", 300, 260, false},
    {100, "title standing", 300, 260, true},
    {200, "title fading out", 300, 260, false},
    {400, "planning heading sliding", 610, 240, true},
    {560, "planning heading still", 340, 240, true},
    {900, "graphics heading fading in", 300, 265, false},
    {1000, "graphics heading standing", 300, 265, true},
    {1500, "graphics heading fading out", 300, 265, false},
    {3300, "music heading fading in", 360, 170, false},
    {3400, "music heading standing", 360, 170, true},
    {9100, "debug 1 fading in", 360, 270, false},
    {9150, "debug 1 standing", 360, 270, true},
    {9250, "debug 1 fading out", 360, 270, false},
    {12000, "last line standing", 180, 265, true},
    {12300, "last line fading out", 180, 265, false},
};

TEST_F(StaffRollTest, FadingTextsAreNotSolidStillAndSlidingOnesAre) {
    for (const SolidCase& c : kSolidCases) {
        SCOPED_TRACE(c.what);
        RollTo(c.frame);
        // Just above the text's surface, falling toward the ground.
        Fighter& f = fighters[0];
        f.x = static_cast<int16_t>(c.fighterX);
        f.y = static_cast<int16_t>(c.top - 45);
        f.floorY = 560;
        RunPlatformStep();
        EXPECT_EQ(f.floorY, c.solid ? c.top : 560);
        Stand(f, 560);
    }
}

}  // namespace
