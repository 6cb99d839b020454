// Choosing the surface under each fighter, the hazard platforms, the drawing of platforms and
// the installed layouts.
#include <gtest/gtest.h>

#include "battle_support.h"
#include "platform/platform.h"
#include "shell/assets.h"

namespace {

using headless::CallKind;

// Puts every test on field 0 with fighter 1 at x 666. Its feet span 678 to 688, beyond the
// platforms the step tests add, which end at x 300 or before, so those tests measure fighter 0
// alone. They fill entries of the shared platforms table, position the fighter and call
// RunPlatformStep, then read the outcome from floorY, hp and hurtState.
class PlatformsTest : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        UseField(0);
        Place(1, 2, 666);
    }
    // Clears the table but for the ground of field 0.
    void OnlyGround() {
        // Entry 0 stays as the fallback floor at 560. As the last match in the table wins, a
        // platform added at a higher index overrides it.
        for (int i = 1; i < kPlatformCount; ++i) platforms[i] = Platform{};
    }
};

TEST_F(PlatformsTest, TheLastPlatformInTableOrderUnderTheFeetWins) {
    OnlyGround();
    // Both under the feet span x + 12 .. x + 22 of a fighter at x 100; the later one is farther.
    platforms[3] = Platform{90, 300, 300, 50, 10, 0};
    // Starts at x 120, so feet spanning 112 to 122 touch just its left edge, which is enough to
    // count.
    platforms[9] = Platform{120, 450, 450, 50, 10, 0};
    Fighter& f = Place(0, 1, 100);
    // The feet are 40 below y, so here at 240, above both surfaces; both platforms qualify and the
    // table order has to settle it.
    f.y = 200;
    RunPlatformStep();
    EXPECT_EQ(f.floorY, 450);
    // The order decides, not the height.
    std::swap(platforms[3], platforms[9]);
    RunPlatformStep();
    EXPECT_EQ(f.floorY, 300);
}

TEST_F(PlatformsTest, AFighterIsHeldOnlyByPlatformsItsFeetSpanTouchesFromAbove) {
    OnlyGround();
    platforms[5] = Platform{200, 400, 400, 100, 10, 0};  // x 200..300
    struct Case {
        int x, y;
        int floorY;
    };
    // Both ends of the platform count as touched. In height, y 360 puts the feet at 400, on the
    // surface, while 361 puts them at 401, past it. A miss shows as 560, the ground in entry 0.
    const Case cases[] = {
        {178, 300, 400},                   // feet 190..200 touch the left end
        {177, 300, 560},                   // feet end at 199
        {288, 300, 400},                   // feet start at 300, the right end
        {289, 300, 560}, {250, 360, 400},  // feet exactly on the surface
        {250, 361, 560},                   // feet below the surface: not held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        Fighter& f = fighters[0];
        f.x = static_cast<int16_t>(c.x);
        f.y = static_cast<int16_t>(c.y);
        // Cleared so that a floor left by the previous case cannot pass for this one's result.
        f.floorY = 0;
        RunPlatformStep();
        EXPECT_EQ(f.floorY, c.floorY);
    }
    // Absent platforms (all values 0) are never under anyone, not even far up and left.
    platforms[0] = Platform{};
    // The feet span -3 to 7 at height -20, so an empty entry read as a zero-width platform at 0, 0
    // would match and set floorY to 0. With the ground gone too, nothing matches and the old 123
    // must survive.
    Fighter& f = fighters[0];
    f.x = -15;
    f.y = -60;
    f.floorY = 123;
    RunPlatformStep();
    EXPECT_EQ(f.floorY, 123);
}

TEST_F(PlatformsTest, HazardHurtsOncePerStunAndAgainWhenTheStunEnds) {
    folder.Add("DATA/zaku.wav");
    LoadSoundSlot(14, "DATA\\zaku.wav");
    headless::EnableCallLog(true);
    OnlyGround();
    platforms[4] = Platform{50, 480, 480, 200, 10, 2};
    Fighter& f = Place(0, 1, 100);
    f.y = 440;
    f.floorY = 480;
    f.hp = 100;
    std::vector<int> hurtFrames;
    // With hits 80 frames apart, 170 frames take in those at 1, 81 and 161 and stop before a
    // fourth at 241.
    for (int frame = 1; frame <= 170; ++frame) {
        const int before = f.hp;
        RunPlatformStep();
        RunTimerStep();
        if (f.hp != before) {
            hurtFrames.push_back(frame);
            EXPECT_EQ(before - f.hp, 5);
        }
    }
    // Hurt, stunned for 80 frames unharmed, hurt again.
    EXPECT_EQ(hurtFrames, (std::vector<int>{1, 81, 161}));
    int hazardSounds = 0;
    for (const auto& call : headless::CallLog()) {
        // Matched by handle, so that other sounds in the log are not counted.
        if (call.kind == CallKind::PlaySound && call.handle == soundHandles[14]) ++hazardSounds;
    }
    EXPECT_EQ(hazardSounds, 3);
}

TEST_F(PlatformsTest, HazardReachesFeetLessThanTwentyPixelsAboveIt) {
    OnlyGround();
    platforms[2] = Platform{50, 500, 500, 200, 40, 19};  // a needle bar
    struct Case {
        int y;
        int16_t hurtState;
        int damage;
    };
    // The surface is at 500: y 460 puts the feet on it, 441 puts them 19 above and still hurts,
    // 440 puts them 20 above and does not. States 1 and 2 each prevent damage even at full
    // contact.
    const Case cases[] = {{460, 0, 8}, {441, 0, 8}, {440, 0, 0}, {460, 2, 0}, {460, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " state " << c.hurtState);
        Fighter& f = fighters[0];
        f.x = 100;
        f.y = static_cast<int16_t>(c.y);
        f.hp = 100;
        // Set anew for each case because a hit leaves the state at 1, which would shield the next
        // case.
        f.hurtState = c.hurtState;
        RunPlatformStep();
        EXPECT_EQ(100 - f.hp, c.damage);
        EXPECT_EQ(f.hurtState, c.damage ? 1 : c.hurtState);
    }
}

TEST_F(PlatformsTest, PlatformsAreDrawnAsBoxesOrPicturesByKind) {
    folder.Add("DATA/Ice.png");
    LoadImageSlot(18, "DATA\\Ice.png");
    headless::EnableCallLog(true);
    OnlyGround();
    // The last value is the kind; 18 draws the picture in image slot 18. It goes at the second
    // value, 511, not at the third, 557.
    platforms[0] = Platform{0, 511, 557, 800, 40, 18};
    platforms[1] = Platform{10, 100, 100, 50, 10, 0};
    platforms[2] = Platform{20, 110, 110, 60, 10, 1};
    platforms[3] = Platform{30, 120, 120, 70, 10, 2};
    platforms[4] = Platform{40, 130, 130, 80, 12, 10};
    platforms[5] = Platform{50, 140, 140, 90, 10, 255};
    platforms[6] = Platform{60, 150, 150, 100, 10, 155};
    DrawPlatforms();
    const int frame = headless::CurrentFrame();
    auto images = headless::CallsOf(CallKind::DrawImage, frame);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(headless::ImagePath(images[0].handle), "DATA\\Ice.png");
    EXPECT_EQ(std::make_pair(images[0].x, images[0].y), std::make_pair(0, 511));
    struct Box {
        int x1, y1, x2, y2;
        uint32_t colour;
    };
    // Each box runs from x, y to x + width, y + height: the fourth is 40 + 80 = 120 by 130 + 12 =
    // 142. The picture platform has no box here, and the boxes are compared in table order.
    const Box boxes[] = {
        {10, 100, 60, 110, MakeColor(255, 0, 0)},
        {20, 110, 80, 120, MakeColor(150, 255, 255)},
        {30, 120, 100, 130, MakeColor(255, 255, 0)},
        {40, 130, 120, 142, MakeColor(30, 30, 30)},
        {50, 140, 140, 150, MakeColor(255, 255, 255)},
        {60, 150, 160, 160, MakeColor(155, 155, 155)},
    };
    auto rects = headless::CallsOf(CallKind::DrawRect, frame);
    std::vector<headless::Call> visible;
    for (const auto& r : rects) {
        if (r.x2 > r.x && r.y2 > r.y) visible.push_back(r);  // absent platforms draw nothing
    }
    ASSERT_EQ(visible.size(), std::size(boxes));
    for (size_t i = 0; i < visible.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "box " << i);
        EXPECT_EQ(visible[i].x, boxes[i].x1);
        EXPECT_EQ(visible[i].y, boxes[i].y1);
        EXPECT_EQ(visible[i].x2, boxes[i].x2);
        EXPECT_EQ(visible[i].y2, boxes[i].y2);
        EXPECT_EQ(visible[i].color, boxes[i].colour);
        EXPECT_TRUE(visible[i].filled);
    }
}

TEST_F(PlatformsTest, InstallingAFieldGivesItsGroundAndGravityAndResetsTheShifts) {
    struct Case {
        int field;
        int16_t ground;
        int16_t gravity;
    };
    const Case cases[] = {{0, 560, 1}, {1, 557, 1}, {2, 557, 1}, {3, 537, 2},
                          {4, 537, 1}, {5, 560, 1}, {6, 557, 1}, {7, 560, 1},
                          {8, 560, 1}, {9, 560, 1}, {10, 560, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field);
        // Values other than the expected ones go in before each install, so the zeros checked
        // afterwards must come from UseField.
        tempo = 5;
        scrollStep = -1;
        fieldObjects[0].tag = 6;
        UseField(c.field);
        EXPECT_EQ(platforms[0].topY, c.ground);
        EXPECT_EQ(gravity, c.gravity);
        EXPECT_EQ(tempo, 0);
        EXPECT_EQ(scrollStep, 0);
        // Only field 6 clears its object.
        EXPECT_EQ(fieldObjects[0].tag, c.field == 6 ? 0 : 6);
    }
    // Field 7's ground has its gap: nothing between x 300 and 500 at 560.
    UseField(7);
    // The ground is split over two entries, the first ending where the gap begins and the second
    // starting where it ends.
    EXPECT_EQ(platforms[0].x + platforms[0].width, 300);
    EXPECT_EQ(platforms[1].x, 500);
}

}  // namespace
