// Walking, jumping, dropping through platforms, the boost and special buttons, the bounds and
// the timers, run as the battle runs them each frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle_support.h"
#include "shell/assets.h"
#include "shell/globals.h"

namespace {

using headless::CallKind;

class MovementTest : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        UseField(0);
        Place(1, 2, 666);
    }
};

TEST_F(MovementTest, JumpHeightFollowsTheFramesTheButtonIsHeld) {
    // Standing on the ground of field 0 (feet at 560) away from every platform. Each held frame
    // raises the stage; the push of the stage works against a fall speed growing by 1 a frame.
    struct Case {
        int character;
        int heldFrames;
        int height;       // highest point above the standing y
        int landedFrame;  // the frame the feet are back on the ground
    };
    const Case cases[] = {
        {1, 1, 10, 5},
        {1, 2, 55, 21},
        {1, 3, 74, 25},
        {1, 4, 95, 29},
        // A fifth and sixth held frame add nothing: the stage stops at 4.
        {1, 6, 95, 29},
        // Character 4 (speed 2) rises one pixel more on every pushed frame.
        {4, 1, 9, 5},
        {4, 2, 45, 19},
        {4, 4, 81, 27},
    };
    folder.Add("DATA/jump.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "character " << c.character << ", held " << c.heldFrames);
        SetUp();
        LoadSoundSlot(1, "DATA\\jump.wav");
        headless::EnableCallLog(true);
        Fighter& f = Place(0, c.character, 100);
        int highest = f.y;
        int landed = 0;
        for (int frame = 1; frame <= 40 && landed == 0; ++frame) {
            In(0).buttonA = frame <= c.heldFrames;
            Frame();
            highest = std::min<int>(highest, f.y);
            if (f.y == 520 && f.jumpStage == 0) landed = frame;
        }
        EXPECT_EQ(520 - highest, c.height);
        EXPECT_EQ(landed, c.landedFrame);
        EXPECT_EQ(f.fallSpeed, 0);
        // The jump sound plays once, on take-off.
        int jumpSounds = 0;
        for (const auto& call : headless::CallLog()) {
            if (call.kind == CallKind::PlaySound && call.handle == soundHandles[1]) ++jumpSounds;
        }
        EXPECT_EQ(jumpSounds, 1);
        TearDown();
    }
}

TEST_F(MovementTest, JumpWithDownHeldNeverLeavesTheGround) {
    Fighter& f = Place(0, 1, 100);
    In(0).buttonA = 1;
    In(0).down = 1;
    Frames(10);
    EXPECT_EQ(f.y, 520);
    EXPECT_EQ(f.jumpStage, 0);
}

TEST_F(MovementTest, WalkingMovesTwiceTheSpeedAndTurnsTheFighter) {
    struct Case {
        const char* what;
        int character, startX;
        bool right, left;
        int frames;
        int otherBoostingAs;  // character of side 1, boosting; 0 for none
        int16_t hurtState, hurtTimer;
        int endX;
        uint8_t facingRight;
    };
    const Case cases[] = {
        {"right", 1, 100, true, false, 10, 0, 0, 0, 160, 1},
        {"left, speed 4", 2, 300, false, true, 5, 0, 0, 0, 260, 0},
        {"both: right then left, facing left", 1, 300, true, true, 3, 0, 0, 0, 300, 0},
        {"slowed by character 1's boost", 1, 300, true, false, 5, 1, 0, 0, 315, 1},
        {"slowed going left", 1, 300, false, true, 5, 1, 0, 0, 285, 0},
        {"other boosts do not slow", 1, 300, true, false, 5, 3, 0, 0, 330, 1},
        {"first 56 frames of a hit block walking", 1, 300, true, false, 1, 0, 1, 55, 300, 0},
        {"from the 57th frame of a hit it walks", 1, 300, true, false, 1, 0, 1, 56, 306, 1},
        {"guarded fighters walk", 1, 300, true, false, 1, 0, 2, 10, 306, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Fighter& f = Place(0, c.character, c.startX);
        f.facingRight = 0;
        f.hurtState = c.hurtState;
        hurtTimer[0] = c.hurtTimer;
        if (c.otherBoostingAs != 0) {
            Fighter& other = Place(1, c.otherBoostingAs, 666);
            other.boostGauge = 320;
            In(1).buttonB = 1;  // boost lasts while the button is held
            other.boostActive = 1;
        }
        In(0).right = c.right;
        In(0).left = c.left;
        Frames(c.frames);
        EXPECT_EQ(f.x, c.endX);
        EXPECT_EQ(f.facingRight, c.facingRight);
        TearDown();
    }
}

TEST_F(MovementTest, IceBuildsMomentumAndSlidesAfterLettingGo) {
    UseField(2);
    Fighter& f = Place(0, 1, 100);
    In(0).right = 1;
    Frames(25);
    // 25 steps of 6 pixels, one more pixel on each of frames 20..25.
    EXPECT_EQ(f.x, 100 + 25 * 6 + 6);
    EXPECT_EQ(iceRunRight[0], 25);
    In(0).right = 0;
    Frames(1);
    EXPECT_EQ(f.x, 256 + 3);
    Frames(30);
    // One frame of 3-pixel slide per frame walked, then it stops.
    EXPECT_EQ(f.x, 256 + 25 * 3);
    EXPECT_EQ(iceRunRight[0], 0);

    // The counter stops at 40.
    In(0).left = 1;
    Frames(60);
    EXPECT_EQ(iceRunLeft[0], 40);
}

TEST_F(MovementTest, DoubleTapOfDownDropsThroughOnlyInsideItsWindow) {
    // Standing on platform 1 of field 0 (x 150..250, surface 480): press down one frame, let go
    // for `gap` frames, press again for one frame. The press counts when the detector, counting
    // 2, 3, ... after the first press, shows 6..9.
    struct Case {
        int gap;
        bool drops;
    };
    const Case cases[] = {{2, false}, {3, false}, {4, true},  {5, true},
                          {7, true},  {8, false}, {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "released for " << c.gap << " frames");
        SetUp();
        Fighter& f = Place(0, 1, 180);
        f.floorY = 480;
        f.y = 440;
        for (int frame = 1; frame <= 40; ++frame) {
            In(0).down = frame == 1 || frame == 2 + c.gap;
            Frame();
        }
        EXPECT_EQ(f.y, c.drops ? 520 : 440);
        EXPECT_EQ(f.floorY, c.drops ? 560 : 480);
    }
}

TEST_F(MovementTest, HoldingDownNeverDrops) {
    Fighter& f = Place(0, 1, 180);
    f.floorY = 480;
    f.y = 440;
    In(0).down = 1;
    Frames(200);
    EXPECT_EQ(f.y, 440);
    In(0).down = 0;
    Frames(20);
    EXPECT_EQ(f.y, 440);
}

TEST_F(MovementTest, HeldDownAfterADoubleTapFallsThroughEveryPlatformBelow) {
    // Field 0 at x 200: platforms at 340 (6), 400 (3) and 480 (1) lie under each other.
    Fighter& f = Place(0, 1, 200);
    f.floorY = 340;
    f.y = 300;
    In(0).down = 1;
    Frame();
    In(0).down = 0;
    Frames(5);
    In(0).down = 1;
    Frames(60);
    EXPECT_EQ(f.y, 520);
    EXPECT_EQ(dropTapTimer[0], 300);
    In(0).down = 0;
    Frame();
    EXPECT_EQ(dropTapTimer[0], 0);
}

TEST_F(MovementTest, FieldSevenRefusesTheDropOverTheGapInItsGround) {
    // In the air over field 7 with a platform's surface as floor: jump plus down, a double tap
    // or a flying special would send the fighter to the ground, which has a gap at 300..500.
    struct Case {
        int x;
        bool toGround;
    };
    const Case cases[] = {{293, true}, {294, false}, {472, false}, {473, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        for (int route = 0; route < 3; ++route) {
            SetUp();
            UseField(7);
            Fighter& f = Place(0, 1, c.x);
            f.y = 200;
            f.floorY = 280;
            if (route == 0) {
                In(0).buttonA = 1;
                In(0).down = 1;
                RunInputStep();
            } else if (route == 1) {
                dropTapTimer[0] = 100;
                RunDropStep();
                EXPECT_EQ(dropTapTimer[0], 300);
            } else {
                Place(0, 5, c.x);
                f.y = 200;
                f.floorY = 280;
                f.boostActive = 1;
                In(0).buttonB = 1;
                f.boostGauge = 320;
                In(0).down = 1;
                RunInputStep();
            }
            EXPECT_EQ(f.floorY, c.toGround ? 560 : 280) << "route " << route;
        }
    }
}

TEST_F(MovementTest, SpecialButtonChoosesTheMoveByPower) {
    struct Case {
        int16_t power;
        bool up, buttonD;
        uint8_t special3Used;
        int16_t special;
    };
    const Case cases[] = {
        {159, false, false, 0, 0}, {160, false, false, 0, 1}, {319, false, false, 0, 1},
        {320, false, false, 0, 2}, {320, false, true, 0, 1},  {479, true, false, 0, 2},
        {480, false, false, 0, 3}, {480, true, false, 0, 2},  {639, false, false, 1, 2},
        {640, false, false, 0, 4}, {640, true, false, 0, 2},  {640, false, true, 0, 1},
        {640, false, false, 1, 4}, {159, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power << " up " << c.up << " D "
                                        << c.buttonD << " used3 " << int(c.special3Used));
        Fighter& f = Place(0, 1, 100);
        f.power = c.power;
        f.special3Used = c.special3Used;
        f.special = 0;
        In(0) = PlayerInput{};
        In(0).buttonC = 1;
        In(0).up = c.up;
        In(0).buttonD = c.buttonD;
        RunInputStep();
        EXPECT_EQ(f.special, c.special);
    }
    // A move in progress is not replaced.
    Fighter& f = Place(0, 1, 100);
    f.power = 640;
    f.special = 2;
    RunInputStep();
    EXPECT_EQ(f.special, 2);
}

TEST_F(MovementTest, BoostStartsOnlyOnAFullGaugeAndEndsWithTheButton) {
    Fighter& f = Place(0, 1, 100);
    f.boostGauge = 319;
    In(0).buttonB = 1;
    RunInputStep();
    EXPECT_EQ(f.boostActive, 0);
    f.boostGauge = 320;
    RunInputStep();
    EXPECT_EQ(f.boostActive, 1);
    f.boostGauge = 100;  // running down keeps it on while held
    RunInputStep();
    EXPECT_EQ(f.boostActive, 1);
    In(0).buttonB = 0;
    RunInputStep();
    EXPECT_EQ(f.boostActive, 0);
}

TEST_F(MovementTest, BoundsKeepFightersOnTheScreenExceptOnFieldSevenAndForTheBoss) {
    struct Case {
        const char* what;
        int field, character;
        int16_t x, y, hp;
        int16_t endX, endY, endHp;
    };
    const Case cases[] = {
        {"left edge", 0, 1, -5, 100, 50, 0, 100, 50},
        {"right edge", 0, 1, 800, 100, 50, 766, 100, 50},
        {"top edge", 0, 1, 300, -3, 50, 300, 0, 50},
        {"hit points below 0", 0, 1, 300, 100, -4, 300, 100, 0},
        {"hit points above the limit", 0, 1, 300, 100, 250, 300, 100, 200},
        {"field 7 lifts the clamps", 7, 1, -20, -10, 50, -20, -10, 50},
        {"field 7 still clamps hit points", 7, 1, 900, 100, 999, 900, 100, 200},
        {"the boss may leave the screen", 0, 6, 900, -50, 50, 900, -50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fieldType = static_cast<int16_t>(c.field);
        Fighter& f = fighters[0];
        f.character = static_cast<int16_t>(c.character);
        f.maxHp = 200;
        f.x = c.x;
        f.y = c.y;
        f.hp = c.hp;
        RunBoundsStep();
        EXPECT_EQ(f.x, c.endX);
        EXPECT_EQ(f.y, c.endY);
        EXPECT_EQ(f.hp, c.endHp);
    }
}

TEST_F(MovementTest, TheCageOfCharacterThreesThirdSpecialHoldsTheOtherSide) {
    Fighter& caged = Place(0, 1, 250);
    Fighter& jailer = Place(1, 3, 600);
    jailer.special = 3;
    jailer.power = 479;
    volleyClock[1] = 1;  // the cage is up
    cageX = 300;
    RunBoundsStep();
    EXPECT_EQ(caged.x, 300);
    caged.x = 500;
    RunBoundsStep();
    EXPECT_EQ(caged.x, 480);
    // With power from 480 on the cage no longer holds.
    jailer.power = 480;
    caged.x = 250;
    RunBoundsStep();
    EXPECT_EQ(caged.x, 250);
}

TEST_F(MovementTest, TimerStepCountsTheRoundAndEndsHitsAndGuards) {
    struct Case {
        int16_t start;
        int16_t end;
    };
    for (const Case& c : {Case{10800, 10799}, Case{15000, 15000}, Case{1, 0}, Case{0, 0}}) {
        roundTimer = c.start;
        RunTimerStep();
        EXPECT_EQ(roundTimer, c.end) << "from " << c.start;
    }
    struct Hurt {
        int16_t state;
        int lastFrameInState;  // 0: never left
    };
    for (const Hurt& h : {Hurt{1, 79}, Hurt{2, 49}, Hurt{3, 0}}) {
        SCOPED_TRACE(testing::Message() << "hurt state " << h.state);
        fighters[0].hurtState = h.state;
        hurtTimer[0] = 0;
        int frames = 0;
        while (fighters[0].hurtState == h.state && frames < 300) {
            RunTimerStep();
            ++frames;
        }
        if (h.lastFrameInState == 0) {
            EXPECT_EQ(fighters[0].hurtState, h.state);
        } else {
            EXPECT_EQ(frames, h.lastFrameInState + 1);
            EXPECT_EQ(fighters[0].hurtState, 0);
            EXPECT_EQ(hurtTimer[0], 0);
        }
    }
}

}  // namespace
