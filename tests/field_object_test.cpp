// Field 6's object: when it comes and what it is, how it walks and falls, the fighters it
// touches, and the shots that wear it down and heal the shooter.
#include "fields/field_object.h"

#include <gtest/gtest.h>

#include "battle_support.h"
#include "fields/gimmicks.h"
#include "shell/assets.h"

namespace {

using headless::CallKind;

class FieldObjectTest : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        folder.AddAll(
            {"DATA/keshigomu.png", "DATA/Nise_crystal.png", "DATA/finger01.png", "DATA/Ghit.wav"});
        LoadSoundSlot(11, "DATA\\Ghit.wav");
        UseField(6);
        Place(0, 1, 100);
        Place(1, 2, 600);
    }
    void StepAt(int clock) {
        fieldClock = static_cast<int16_t>(clock);
        RunGimmickStep();
    }
    FieldObject& Object() { return fieldObjects[0]; }
};

TEST_F(FieldObjectTest, TheFirstObjectComesAtClock100AndItsRollPicksWhatAndWhere) {
    struct Case {
        std::vector<int> draws;
        const char* picture;
        FieldObject want;
    };
    const Case cases[] = {
        // An eraser on platform 7 (x 325, surface 300).
        {{0, 7}, "DATA\\keshigomu.png", {325, 260, 30, 19, 34, 40, 6, 0, 7, 1, 0}},
        {{1, 400}, "DATA\\Nise_crystal.png", {400, -35, 5, 19, 35, 35, 6, 0, 0, 2, 0}},
        {{2, 765}, "DATA\\finger01.png", {765, 487, 50, 19, 30, 70, 6, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        Object() = FieldObject{};
        StepAt(99);
        EXPECT_EQ(Object().tag, 0);
        headless::QueueRandom(c.draws);
        const uint64_t draws = headless::RandomDrawCount();
        StepAt(100);
        EXPECT_EQ(headless::RandomDrawCount(), draws + 2);
        const FieldObject& o = Object();
        EXPECT_EQ(headless::ImagePath(imageHandles[19]), c.picture);
        EXPECT_EQ((std::vector<int>{o.x, o.y, o.life, o.image, o.width, o.height, o.tag,
                                    o.movingRight, o.platform, o.motion, o.clock}),
                  (std::vector<int>{c.want.x, c.want.y, c.want.life, c.want.image, c.want.width,
                                    c.want.height, c.want.tag, c.want.movingRight, c.want.platform,
                                    c.want.motion, c.want.clock}));
    }
}

TEST_F(FieldObjectTest, LaterObjectsComeOnlyWhenTheLastWalkerIsGone) {
    struct Case {
        int clock;
        int tag, motion;
        bool placed;
    };
    const Case cases[] = {
        {200, 0, 1, true},  {1400, 0, 1, true},
        {300, 0, 1, false}, {400, 6, 1, false},  // one still walks
        {400, 0, 2, false},                      // the last was a faller
        {100, 6, 2, true},                       // at 100 a new one comes whatever is there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        Object() = FieldObject{};
        Object().tag = static_cast<int16_t>(c.tag);
        Object().motion = static_cast<int16_t>(c.motion);
        const uint64_t draws = headless::RandomDrawCount();
        headless::QueueRandom({2, 10});
        StepAt(c.clock);
        EXPECT_EQ(headless::RandomDrawCount() > draws, c.placed);
    }
    StepAt(1500);
    EXPECT_EQ(fieldClock, 0);
}

TEST_F(FieldObjectTest, AWalkerTurnsAtTheEndsOfItsPlatform) {
    // Platform 7 runs from x 325 to 475.
    setObject(325, 260, 30, 19, 34, 40, 6, 7, 1);
    UpdateFieldObject();  // at the left end: turns right, then walks 5
    EXPECT_EQ(Object().movingRight, 1);
    EXPECT_EQ(Object().x, 330);
    Object().x = 445;  // right edge at 479, past the end at 475
    UpdateFieldObject();
    EXPECT_EQ(Object().movingRight, 0);
    EXPECT_EQ(Object().x, 441 - 5);
    // The boost tempo changes its pace by half: -5 slows it to 3 a frame.
    tempo = -5;
    UpdateFieldObject();
    EXPECT_EQ(Object().x, 436 - 3);
}

TEST_F(FieldObjectTest, AFallerStartsAgainAtTheTopWhenItLeavesOrIsWornOut) {
    gravity = 1;
    setObject(200, 590, 5, 19, 35, 35, 6, 0, 2);
    UpdateFieldObject();
    EXPECT_EQ(Object().y, 599);
    headless::QueueRandom({321});
    UpdateFieldObject();  // past 600
    EXPECT_EQ(Object().x, 321);
    EXPECT_EQ(Object().y, -35);
    Object().life = 0;
    headless::QueueRandom({50});
    UpdateFieldObject();
    EXPECT_EQ(Object().x, 50);
    EXPECT_EQ(Object().life, 5);
    EXPECT_EQ(Object().tag, 6);  // never gone
}

TEST_F(FieldObjectTest, TouchingItHurtsFiveUnlessStunnedOrRamming) {
    headless::EnableCallLog(true);
    Fighter& f = fighters[0];
    struct Case {
        int character, special, hurtState;
        int hp;
    };
    const Case cases[] = {
        {1, 0, 0, 95}, {1, 0, 1, 100}, {1, 0, 2, 100}, {4, 1, 0, 100}, {4, 2, 0, 95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << "/" << c.special << "/" << c.hurtState);
        f.character = static_cast<int16_t>(c.character);
        f.special = static_cast<int16_t>(c.special);
        f.hurtState = static_cast<int16_t>(c.hurtState);
        f.hp = 100;
        f.x = 100;
        // A finger standing still in front of it (it walks 5 to the left into the fighter).
        setObject(138, 487, 50, 19, 30, 70, 6, 0, 1);
        Object().movingRight = 0;
        UpdateFieldObject();
        EXPECT_EQ(f.hp, c.hp);
        if (c.hp == 95) {
            EXPECT_EQ(f.hurtState, 1);
        }
    }
    // 34 wide from 100: a finger whose left edge is at 134 only shares an edge.
    f.character = 1;
    f.special = 0;
    f.hurtState = 0;
    f.hp = 100;
    setObject(139, 487, 50, 19, 30, 70, 6, 0, 1);
    UpdateFieldObject();
    EXPECT_EQ(f.hp, 100);
}

TEST_F(FieldObjectTest, ShotsWearItDownAndEveryHitOnAWornOutObjectHealsTheShooterBy3) {
    Fighter& shooter = fighters[1];
    shooter.hp = 100;
    shooter.special = 2;
    // A finger at x 300..330, y 487..557, with 12 life left; it walks 5 left first.
    setObject(305, 487, 12, 19, 30, 70, 6, 0, 1);
    setShot(1, 0, 290, 500, 10, 0, 0, 8);  // 2 left
    setShot(1, 1, 290, 520, 10, 0, 0, 8);  // -8: heals
    setShot(1, 2, 290, 540, 10, 0, 0, 8);  // -18: heals again
    setShot(1, 3, 200, 500, 10, 0, 0, 8);  // misses (box 200..216)
    UpdateFieldObject();
    EXPECT_EQ(Object().life, -18);
    EXPECT_EQ(shooter.hp, 106);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(shooter.shotX[s], 1000) << s;
        EXPECT_EQ(shooter.shotY[s], 1000) << s;
    }
    EXPECT_EQ(shooter.shotX[3], 200);
    // Worn out, the walker is gone on the next update and is neither drawn nor hit.
    setShot(1, 0, 290, 500, 10, 0, 0, 8);
    headless::EnableCallLog(true);
    UpdateFieldObject();
    DrawFieldObject();
    EXPECT_EQ(Object().tag, 0);
    EXPECT_EQ(shooter.shotX[0], 290);
    EXPECT_TRUE(headless::CallsOf(CallKind::DrawImage, headless::CurrentFrame()).empty());
}

TEST_F(FieldObjectTest, AFourthSpecialsShotsFlyOnThroughIt) {
    Fighter& shooter = fighters[0];
    shooter.special = 4;
    shooter.hp = 50;
    setObject(305, 487, 3, 19, 30, 70, 6, 0, 1);
    setShot(0, 5, 290, 500, 4, 1, 0, 8);
    UpdateFieldObject();
    EXPECT_EQ(Object().life, -1);
    EXPECT_EQ(shooter.hp, 53);
    EXPECT_EQ(shooter.shotX[5], 290);
    // Without a special in progress its shots are not tested.
    shooter.special = 0;
    setObject(305, 487, 3, 19, 30, 70, 6, 0, 1);
    UpdateFieldObject();
    EXPECT_EQ(Object().life, 3);
}

TEST_F(FieldObjectTest, ItIsDrawnMirroredWhileWalkingRight) {
    LoadImageSlot(19, "DATA\\finger01.png");
    headless::EnableCallLog(true);
    setObject(200, 487, 50, 19, 30, 70, 6, 0, 1);
    DrawFieldObject();
    Object().movingRight = 1;
    DrawFieldObject();
    const int frame = headless::CurrentFrame();
    const auto plain = headless::CallsOf(CallKind::DrawImage, frame);
    const auto mirrored = headless::CallsOf(CallKind::DrawMirrored, frame);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_EQ(plain[0].text, "DATA\\finger01.png");
    EXPECT_EQ(plain[0].x, 200);
    EXPECT_EQ(plain[0].y, 487);
    // Gone (tag 0) or of another field: nothing.
    Object().tag = 0;
    DrawFieldObject();
    EXPECT_EQ(headless::CallsOf(CallKind::DrawMirrored, frame).size(), 1u);
}

}  // namespace
