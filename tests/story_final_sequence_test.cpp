// The boss's scene: its flight path and snaps, the flights of glowing shots, the walk back after
// the battle, the white-out, the burst of light and the end of the story.
#include <gtest/gtest.h>

#include <utility>

#include "story_fixture.h"

namespace {

using headless::CallKind;
using headless::Key;

constexpr const char* kAdvance = "DATA\\kaiwaZ.wav";
constexpr const char* kShot = "DATA\\flb.png";
constexpr const char* kBurstSound = "DATA\\Bbomb.wav";

TEST_F(StoryTest, FlightPathTakes330FramesAndEndsAboveTheProtagonist) {
    Run(2, 106, 335);
    auto at = [&](int frame) { return std::make_pair(left[frame], top[frame]); };
    EXPECT_EQ(steps[54], 106);
    EXPECT_EQ(steps[55], 108);  // the dive ends and the rise starts in the same frame
    EXPECT_EQ(at(55), std::make_pair(360, 590));
    EXPECT_EQ(steps[114], 110);
    EXPECT_EQ(steps[129], 112);
    EXPECT_EQ(at(129), std::make_pair(500, 69));
    EXPECT_EQ(steps[154], 114);
    EXPECT_EQ(at(154), std::make_pair(10, 179));
    EXPECT_EQ(steps[187], 116);
    EXPECT_EQ(at(187), std::make_pair(280, -312));
    EXPECT_EQ(SoundsOn(187, "DATA\\freeze.wav"), 1);
    EXPECT_EQ(steps[329], 116);
    EXPECT_EQ(steps[330], 117);
    EXPECT_EQ(at(330), std::make_pair(280, 260));
    EXPECT_EQ(left[335], 280);
}

TEST_F(StoryTest, AdvanceSnapsTheDiveAndStartsTheRiseAtOnce) {
    Hold(Key::Z, 5, 6);
    Run(2, 106, 8);
    EXPECT_EQ(std::make_pair(left[6], top[6]), std::make_pair(-80 + 8 * 6, -280 + 16 * 6));
    EXPECT_EQ(steps[7], 108);
    EXPECT_EQ(std::make_pair(left[7], top[7]), std::make_pair(360, 590));
}

// Only Toshiro's story marks the automatic step changes with the advance sound.
TEST_F(StoryTest, ArrivalTakes110FramesAndSoundsOnlyInToshirosStory) {
    for (int character : {1, 2, 3}) {
        SCOPED_TRACE(character);
        headless::Reset();
        ResetAssetTables();
        headless::EnableCallLog(true);
        Run(character, 104, 112);
        EXPECT_EQ(steps[109], 104);
        EXPECT_EQ(steps[110], 105);
        EXPECT_EQ(std::make_pair(left[110], top[110]), std::make_pair(-80, -280));
        EXPECT_EQ(SoundsOn(110, kAdvance), character == 1 ? 1 : 0);
    }
}

TEST_F(StoryTest, FlightsRunOutOrAreSkippedEachWithItsSound) {
    // Flight 1 leaves from where the flash left the point and fades by 3 a frame; below 0 the
    // next flight starts in the same frame.
    Run(1, 121, 86);
    auto shots = Draws(CallKind::DrawImage, 1, kShot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(std::make_pair(shots[0].x, shots[0].y), std::make_pair(796, 598));
    EXPECT_EQ(shots[0].level, 251);
    EXPECT_EQ(SoundsOn(1, "DATA\\powin.wav"), 1);
    EXPECT_EQ(SoundsOn(2, "DATA\\powin.wav"), 0);
    EXPECT_EQ(steps[84], 121);
    EXPECT_EQ(steps[85], 123);
    EXPECT_EQ(SoundsOn(85, "DATA\\powin.wav"), 1);
    shots = Draws(CallKind::DrawImage, 85, kShot);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(std::make_pair(shots.back().x, shots.back().y), std::make_pair(251, -35));
    EXPECT_EQ(shots.back().level, 250);

    // The advance key starts the next flight at once.
    headless::Reset();
    ResetAssetTables();
    headless::EnableCallLog(true);
    Hold(Key::Z, 2, 3);
    Run(1, 125, 5);
    EXPECT_EQ(steps[4], 127);
    EXPECT_EQ(SoundsOn(4, "DATA\\powin.wav"), 1);
    shots = Draws(CallKind::DrawImage, 4, kShot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(std::make_pair(shots[0].x, shots[0].y), std::make_pair(-36, 23));

    // Past the last flight no shot is left on the screen.
    headless::Reset();
    ResetAssetTables();
    headless::EnableCallLog(true);
    Hold(Key::Z, 1, 2);
    Run(3, 135, 4);
    EXPECT_EQ(steps[3], 136);
    EXPECT_TRUE(Draws(CallKind::DrawImage, 3, kShot).empty());
}

TEST_F(StoryTest, BossWalksBackIntoItsBoxAfterTheBattle) {
    scriptedBattles = {{kStateStory, 100, 0, 100, 500}};
    Hold(Key::Z, 1, 2);
    Run(1, 139, 130);
    ASSERT_EQ(seenBattles.size(), 1u);
    EXPECT_EQ(seenBattles[0].frame, 3);
    EXPECT_EQ(seenBattles[0].opponent, 6);
    EXPECT_EQ(seenBattles[0].x1, 280);  // the boss starts where its path ended
    EXPECT_EQ(seenBattles[0].fieldType, 10);
    EXPECT_EQ(std::make_pair(left[3], top[3]), std::make_pair(102, 498));
    EXPECT_EQ(steps[3 + 113], 141);
    EXPECT_EQ(steps[3 + 114], 142);
    EXPECT_EQ(std::make_pair(left[3 + 114], top[3 + 114]), std::make_pair(270, 270));
    EXPECT_EQ(SoundsOn(3 + 114, kAdvance), 1);
}

TEST_F(StoryTest, WhiteOutBurstAndTheEnd) {
    Hold(Key::Z, 260, 261);
    Hold(Key::Z, 264, 265);
    Run(1, 148, 400);
    const uint32_t white = MakeColor(255, 255, 255);
    auto whiteRect = [&](int frame) {
        for (const auto& rect : headless::CallsOf(CallKind::DrawRect, frame)) {
            if (rect.color == white && rect.x2 == 801) return rect;
        }
        return headless::Call{};
    };
    EXPECT_EQ(steps[1], 149);
    EXPECT_EQ(whiteRect(1).level, 1);
    EXPECT_EQ(whiteRect(40).level, 40);
    EXPECT_EQ(whiteRect(70).level, 100);
    EXPECT_EQ(whiteRect(104).level, 202);
    EXPECT_EQ(steps[117], 149);
    EXPECT_EQ(whiteRect(117).level, 254);
    EXPECT_EQ(steps[118], 151);
    EXPECT_EQ(whiteRect(118).mode, kBlendNone);
    EXPECT_EQ(steps[136], 151);
    EXPECT_EQ(steps[137], 152);
    EXPECT_EQ(SoundsOn(137, kBurstSound), 1);

    // 24 trails burst from the boss's centre at 12 pixels a frame, 15 degrees apart.
    const std::pair<int, int> velocities[24] = {
        {12, 0},   {11, -3}, {10, -6},  {8, -8},   {6, -10}, {3, -11}, {0, -12}, {-3, -11},
        {-6, -10}, {-8, -8}, {-10, -6}, {-11, -3}, {-12, 0}, {-11, 3}, {-10, 6}, {-8, 8},
        {-6, 10},  {-3, 11}, {0, 12},   {3, 11},   {6, 10},  {8, 8},   {10, 6},  {11, 3}};
    const auto heads = Draws(CallKind::DrawImage, 139, kShot);
    const auto tails = Draws(CallKind::DrawImage, 139, "DATA\\blb.png");
    ASSERT_EQ(heads.size(), 24u);
    ASSERT_EQ(tails.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        const auto [vx, vy] = velocities[i];
        EXPECT_EQ(std::make_pair(heads[i].x, heads[i].y), std::make_pair(420 + vx, 400 + vy)) << i;
        EXPECT_EQ(std::make_pair(tails[i].x, tails[i].y),
                  std::make_pair(420 - 7 * vx, 400 - 7 * vy))
            << i;
    }
    EXPECT_TRUE(Draws(CallKind::DrawRotated, 139, "DATA\\black.png").empty());
    EXPECT_EQ(steps[256], 152);
    EXPECT_EQ(steps[257], 153);
    EXPECT_TRUE(Draws(CallKind::DrawImage, 257, kShot).empty());

    // The closing speech's last advance ends the story for the title.
    EXPECT_EQ(steps[262], 154);
    EXPECT_EQ(gameState, kStateBackToTitle);
    EXPECT_EQ(headless::PresentedFrames(), 265);
}

// Moving on from the white screen before the burst (a release of the advance button, or one
// frame of fast-forward) ends the white screen at once: the 24 trails leave the boss's centre
// and the burst sounds, once, and the burst still lasts its 120 frames.
TEST_F(StoryTest, TheBurstComesOnceHoweverTheWhiteScreenIsLeft) {
    struct Case {
        Key key;
        int first, last;  // frames the key is held, all of them during step 151 (118..136)
        int burst;        // the frame step 152 begins: the release counts the frame after
    };
    for (const Case& c : {Case{Key::Z, 120, 121, 122}, Case{Key::LShift, 125, 125, 125}}) {
        SCOPED_TRACE(c.burst);
        headless::Reset();
        ResetAssetTables();
        headless::EnableCallLog(true);
        Hold(c.key, c.first, c.last);
        Run(1, 148, 400);
        EXPECT_EQ(steps[c.burst - 1], 151);
        EXPECT_EQ(steps[c.burst], 152);
        int bursts = 0;
        for (int frame = 1; frame <= 400; ++frame) bursts += SoundsOn(frame, kBurstSound);
        EXPECT_EQ(bursts, 1);
        EXPECT_EQ(SoundsOn(c.burst, kBurstSound), 1);
        // The burst's own frame is solid white; the trails start from the boss's centre (420,
        // 400) on the next and are one step out on the one after.
        EXPECT_TRUE(Draws(CallKind::DrawImage, c.burst, kShot).empty());
        const auto heads = Draws(CallKind::DrawImage, c.burst + 2, kShot);
        ASSERT_EQ(heads.size(), 24u);
        EXPECT_EQ(std::make_pair(heads[0].x, heads[0].y), std::make_pair(432, 400));
        EXPECT_EQ(std::make_pair(heads[9].x, heads[9].y), std::make_pair(412, 392));
        EXPECT_EQ(steps[c.burst + 119], 152);
        EXPECT_EQ(steps[c.burst + 120], 153);
    }
}

}  // namespace
