// A battle from its set-up through the count-down and the fight to its result, driven on the
// scripted backend: set-up values per field, loads per character, the count-down, the end of
// the battle and the sliding result picture, and what follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/session.h"
#include "battle/setup.h"
#include "battle_support.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"

namespace {

using headless::CallKind;
using headless::Key;

constexpr int kFightBegins = 211;  // the battle frame on which the fight begins

class BattleTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        AddBattleFiles(folder);
        headless::EnableCallLog(true);
    }
    // Both records and the field as the story driver sets them before a battle. Two humans on
    // the keyboard and joypad 1, so that only the test moves anyone.
    void StoryBattle(int field, int character0, int character1) {
        gameState = kStateStory;
        difficulty = 0;
        joypadCount = 1;
        FillFighterRecord(0, character0);
        FillFighterRecord(1, character1);
        if (character1 == 6) fighters[1].hp = fighters[1].maxHp = 300;  // the driver's values
        fieldType = fieldTag = static_cast<int16_t>(field);
    }
    void RunSession(int frameLimit) {
        headless::SetFrameLimit(frameLimit);
        RunBattleSession();
    }
    // Where a picture was drawn (plain or mirrored) on a frame; (-9999, -9999) when it was not.
    std::pair<int, int> DrawnAt(int frame, const std::string& path) {
        for (CallKind kind : {CallKind::DrawImage, CallKind::DrawMirrored}) {
            for (const auto& call : headless::CallsOf(kind, frame)) {
                if (call.text == path) return {call.x, call.y};
            }
        }
        return {-9999, -9999};
    }
    std::vector<std::string> SoundsOn(int frame) {
        std::vector<std::string> sounds;
        for (const auto& call : headless::CallsOf(CallKind::PlaySound, frame)) {
            sounds.push_back(call.text);
        }
        return sounds;
    }
    // Calls `change` after the given presented frame.
    void After(int frame, std::function<void()> change) {
        headless::SetFrameHook([frame, change](int presented) {
            if (presented == frame) change();
        });
    }
};

TEST_F(BattleTest, SetUpPutsFightersOnEachFieldsGroundWithItsGravityAndTimer) {
    struct Case {
        int field;
        int character1;
        uint8_t noTimeLimit;  // the settings line's second number
        int16_t timerBefore;  // what the battle before left
        int16_t ground;
        int16_t gravity;
        int16_t timer;
    };
    const Case cases[] = {
        {0, 2, 0, 0, 560, 1, 10800},
        {1, 2, 0, 0, 557, 1, 10800},
        {2, 2, 0, 0, 557, 1, 10800},
        {3, 2, 0, 0, 537, 2, 10800},
        {4, 2, 0, 0, 537, 1, 10800},
        {6, 2, 0, 0, 557, 1, 10800},
        {7, 2, 0, 0, 560, 1, 10800},
        // No time limit stays so, except on the staff-roll field.
        {5, 2, 1, kNoTimeLimit, 560, 1, kNoTimeLimit},
        {9, 2, 1, kNoTimeLimit, 560, 1, 12600},
        {9, 2, 0, 0, 560, 1, 12600},
        // ... even after a staff-roll battle, which leaves its own count behind (run out or not).
        {0, 2, 1, 12600, 560, 1, kNoTimeLimit},
        {7, 2, 1, 0, 560, 1, kNoTimeLimit},
        // With a time limit every battle starts its full time, whatever the last one left.
        {1, 2, 0, kNoTimeLimit, 557, 1, 10800},
        // The boss battle lasts longer.
        {10, 6, 0, 0, 560, 1, 14400},
        {10, 6, 1, kNoTimeLimit, 560, 1, kNoTimeLimit},
        {10, 6, 1, 3000, 560, 1, kNoTimeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << ", setting " << int(c.noTimeLimit)
                                        << ", timer " << c.timerBefore);
        SetUp();
        StoryBattle(c.field, 1, c.character1);
        noTimeLimitSetting = c.noTimeLimit;
        roundTimer = c.timerBefore;
        // Leftovers of an earlier battle: shots in flight, buttons held, timers running.
        setShot(1, 7, 300, 200, 10, 1, 0, 8);
        playerInput[0].right = playerInput[1].buttonA = 1;
        hurtTimer[1] = 33;
        fighters[0].special = 2;
        fieldClock = 999;
        SetUpBattle();
        for (int p = 0; p < 2; ++p) {
            if (fighters[p].character != 6) {
                EXPECT_EQ(fighters[p].y, c.ground);
                EXPECT_EQ(fighters[p].floorY, c.ground);
            }
            for (int slot = 0; slot < kShotSlots; ++slot) {
                EXPECT_EQ(fighters[p].shotX[slot], -10000);
                EXPECT_EQ(fighters[p].shotActive[slot], 0);
            }
            EXPECT_EQ(playerInput[p].right + playerInput[p].buttonA, 0);
            EXPECT_EQ(hurtTimer[p], 0);
        }
        EXPECT_EQ(fighters[0].special, 0);
        EXPECT_EQ(fieldClock, 0);
        EXPECT_EQ(gravity, c.gravity);
        EXPECT_EQ(roundTimer, c.timer);
        EXPECT_FALSE(fightBegun);

        // The first frame lands side 0 on the ground before anything is drawn; it starts
        // guarded.
        headless::SetFrameLimit(1);
        RunBattleLoop();
        EXPECT_EQ(fighters[0].y, c.ground - 40);
        EXPECT_EQ(DrawnAt(1, "DATA\\G-Ma.png"), std::make_pair(100, c.ground - 40));
        TearDown();
    }
}

TEST_F(BattleTest, PicturesAndSoundsAreLoadedByCharacterAndField) {
    auto imagePath = [](int slot) { return headless::ImagePath(imageHandles[slot]); };
    auto soundPath = [](int slot) { return headless::SoundPath(soundHandles[slot]); };

    StoryBattle(2, 4, 2);
    SetUpBattle();
    EXPECT_EQ(imagePath(1), "DATA\\R.png");
    EXPECT_EQ(imagePath(2), "DATA\\B.png");
    EXPECT_EQ(imagePath(11), "DATA\\R-M.png");
    EXPECT_EQ(imagePath(12), "DATA\\B-M.png");
    EXPECT_EQ(imagePath(13), "DATA\\R-Ma.png");
    EXPECT_EQ(imagePath(14), "DATA\\B-Ma.png");
    EXPECT_EQ(imagePath(18), "DATA\\Ice.png");
    EXPECT_EQ(imagePath(19), "");
    EXPECT_EQ(imagePath(41), "DATA\\ka1.png");
    EXPECT_EQ(imagePath(45), "DATA\\zero.png");
    EXPECT_EQ(soundPath(1), "DATA\\jumpR.wav");
    EXPECT_EQ(soundPath(2), "DATA\\jumpB.wav");
    EXPECT_EQ(soundPath(3), "DATA\\jumpRR.wav");
    EXPECT_EQ(soundPath(10), "DATA\\BBShot.wav");
    EXPECT_EQ(soundPath(14), "DATA\\pi.wav");

    // The boss has its own picture and sounds, and no hit or guard picture.
    SetUp();
    StoryBattle(10, 3, 6);
    SetUpBattle();
    EXPECT_EQ(imagePath(2), "DATA\\black.png");
    EXPECT_EQ(imagePath(12), "");
    EXPECT_EQ(imagePath(14), "");
    EXPECT_EQ(imagePath(13), "DATA\\K-Ma.png");
    EXPECT_EQ(soundPath(2), "DATA\\metal.wav");
    EXPECT_EQ(soundPath(4), "DATA\\pt.wav");
    EXPECT_EQ(soundPath(10), "DATA\\pi.wav");
    EXPECT_EQ(soundPath(9), "DATA\\RShot.wav");

    // Field 4 has its ground and its second picture.
    SetUp();
    StoryBattle(4, 1, 5);
    SetUpBattle();
    EXPECT_EQ(imagePath(18), "DATA\\StarG.png");
    EXPECT_EQ(imagePath(19), "DATA\\StarR.png");
}

TEST_F(BattleTest, CountDownBeepsShowsItsPicturesAndThenLetsTheFightBegin) {
    StoryBattle(3, 1, 2);
    // Right held from the start moves nobody until the frame after the fight begins.
    headless::HoldKey(Key::Right, 1, kFightBegins + 1);
    std::map<int, int> xAt;
    headless::SetFrameHook([&](int frame) { xAt[frame] = fighters[0].x; });
    RunSession(kFightBegins + 1);

    struct Shown {
        int frame;
        const char* picture;
    };
    for (const Shown& s :
         {Shown{1, "DATA\\ka1.png"}, Shown{60, "DATA\\ka1.png"}, Shown{61, "DATA\\ka2.png"},
          Shown{120, "DATA\\ka2.png"}, Shown{121, "DATA\\ka3.png"}, Shown{181, "DATA\\ka4.png"},
          Shown{210, "DATA\\ka4.png"}}) {
        EXPECT_EQ(DrawnAt(s.frame, s.picture), std::make_pair(340, 240)) << s.frame;
    }
    for (const char* picture :
         {"DATA\\ka1.png", "DATA\\ka2.png", "DATA\\ka3.png", "DATA\\ka4.png"}) {
        EXPECT_EQ(DrawnAt(kFightBegins, picture).first, -9999) << picture;
    }
    using Sounds = std::vector<std::string>;
    EXPECT_EQ(SoundsOn(1), Sounds{"DATA\\pi.wav"});
    EXPECT_EQ(SoundsOn(2), Sounds{});
    EXPECT_EQ(SoundsOn(61), Sounds{"DATA\\pi.wav"});
    EXPECT_EQ(SoundsOn(121), Sounds{"DATA\\pi.wav"});
    EXPECT_EQ(SoundsOn(181), Sounds{"DATA\\metal.wav"});
    EXPECT_EQ(headless::SoundPath(soundHandles[14]), "DATA\\zaku.wav");

    EXPECT_TRUE(fightBegun);
    EXPECT_EQ(headless::MusicPlaying(), "DATA\\star.ogg");
    EXPECT_TRUE(headless::MusicLoops());
    EXPECT_EQ(xAt[kFightBegins], 100);
    EXPECT_EQ(xAt[kFightBegins + 1], 106);
    // From then on the boost markers and side markers are in the count-down's slots.
    EXPECT_EQ(DrawnAt(kFightBegins + 1, "DATA\\1p.png"), std::make_pair(106 + 3, 537 - 40 - 16));
}

// The result picture's position on result frames 1, 2, ...: fast, then one pixel a frame across
// the slow band, then fast again; the last entry is the frame on which it is over.
struct Slide {
    const char* what;
    int16_t hp0, hp1;
    const char* picture;
    bool horizontal;
    std::vector<std::pair<int, int>> positions;  // result frame, position
    int overFrame;
};

TEST_F(BattleTest, ResultPictureSlidesByTheOutcomeAndTheStoryBattleThenReturns) {
    const Slide slides[] = {
        {"time out, side 0 ahead",
         120,
         90,
         "DATA\\1pwin.png",
         true,
         {{1, -242}, {2, -230}, {42, 250}, {43, 262}, {130, 349}, {131, 350}, {172, 842}},
         172},
        {"both out in the same frame: a draw",
         0,
         0,
         "DATA\\draw.png",
         false,
         {{1, -61}, {24, 215}, {25, 227}, {117, 319}, {118, 320}, {145, 644}},
         145},
    };
    for (const Slide& s : slides) {
        SCOPED_TRACE(s.what);
        SetUp();
        StoryBattle(0, 1, 2);
        const int lastFight = 230;
        After(lastFight, [&] {
            fighters[0].hp = s.hp0;
            fighters[1].hp = s.hp1;
            if (s.hp0 > 0) roundTimer = 1;  // runs out in the next frame
        });
        RunSession(1000);
        for (auto [resultFrame, position] : s.positions) {
            const auto expected =
                s.horizontal ? std::make_pair(position, 273) : std::make_pair(279, position);
            EXPECT_EQ(DrawnAt(lastFight + resultFrame, s.picture), expected)
                << "result frame " << resultFrame;
        }
        // Both fighters are out from the frame after the end.
        EXPECT_EQ(fighters[0].hurtState, 3);
        EXPECT_EQ(fighters[1].hurtState, 3);
        // The frame on which the picture is over is not presented: the battle returns to the
        // story at once, with its pictures released.
        EXPECT_EQ(headless::PresentedFrames(), lastFight + s.overFrame - 1);
        EXPECT_EQ(gameState, kStateStory);
        EXPECT_EQ(headless::LiveImageCount(), 0);
        TearDown();
    }
}

TEST_F(BattleTest, LostStoryBattleSlidesOutLeftAndKeepsThePictureOffTheScreen) {
    StoryBattle(0, 1, 2);
    After(230, [] { fighters[0].hp = 0; });
    RunSession(230 + 600);
    const std::string picture = "DATA\\2pwin.png";
    const std::pair<int, int> expected[] = {{1, 800},   {42, 308},   {43, 296},   {130, 209},
                                            {131, 208}, {172, -284}, {173, -296}, {600, -296}};
    for (auto [resultFrame, x] : expected) {
        EXPECT_EQ(DrawnAt(230 + resultFrame, picture), std::make_pair(x, 273))
            << "result frame " << resultFrame;
    }
    // The continue question's cursor sound is in slot 14.
    EXPECT_EQ(headless::SoundPath(soundHandles[14]), "DATA\\select.wav");
    // Nobody answered: the battle only ended with the window.
    EXPECT_EQ(gameState, kStateStory);
}

TEST_F(BattleTest, GaugesTimerAndLeadMarkerAreDrawnFromTheRecords) {
    // Side 0: character 1 with 180 of 200 hit points; side 1: character 2 with 150 of 170; both
    // with full boost (320), power 160 and level 0. Bars are 2/3 pixel per hit point.
    StoryBattle(0, 1, 2);
    fighters[0].hp = 180;
    fighters[1].hp = 150;
    RunSession(1);
    struct Box {
        int x1, y1, x2, y2;
        uint32_t colour;
    };
    const Box boxes[] = {
        {4, 574, 160, 583, MakeColor(255, 255, 255)},    // boost 320 / 2
        {4, 587, 40, 596, MakeColor(20, 230, 150)},      // power 160 / 4
        {4, 593, 40, 596, MakeColor(0, 0, 255)},         // level 0 * 8 + 40
        {164, 574, 284, 596, MakeColor(255, 255, 0)},    // 164 + 2 * 180 / 3
        {640, 574, 796, 583, MakeColor(255, 255, 255)},  // 800 - 320 / 2
        {760, 587, 796, 596, MakeColor(20, 230, 150)},   // 800 - 160 / 4
        {760, 593, 796, 596, MakeColor(0, 0, 255)},      // (95 - 0) * 8
        {536, 574, 636, 596, MakeColor(255, 255, 0)},    // 636 - 2 * 150 / 3
    };
    std::vector<headless::Call> gauges;
    for (const auto& call : headless::CallsOf(CallKind::DrawRect, 1)) {
        if (call.y >= 570) gauges.push_back(call);
    }
    ASSERT_EQ(gauges.size(), std::size(boxes));
    for (size_t i = 0; i < gauges.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "box " << i);
        EXPECT_EQ(std::make_pair(gauges[i].x, gauges[i].y),
                  std::make_pair(boxes[i].x1, boxes[i].y1));
        EXPECT_EQ(std::make_pair(gauges[i].x2, gauges[i].y2),
                  std::make_pair(boxes[i].x2, boxes[i].y2));
        EXPECT_EQ(gauges[i].color, boxes[i].colour);
    }
    EXPECT_EQ(DrawnAt(1, "DATA\\power.png"), std::make_pair(0, 570));
    const auto mirrored = headless::CallsOf(CallKind::DrawMirrored, 1);
    EXPECT_TRUE(std::any_of(mirrored.begin(), mirrored.end(), [](const headless::Call& c) {
        return c.text == "DATA\\power.png" && c.x == 636 && c.y == 570;
    }));
    std::vector<std::pair<int, int>> caps;
    for (const auto& call : headless::CallsOf(CallKind::DrawImage, 1)) {
        if (call.text == "DATA\\hpg2.png") caps.emplace_back(call.x, call.y);
    }
    // Side 0's bar ends at 165 + 133, side 1's begins at 632 - 113.
    EXPECT_EQ(caps, (std::vector<std::pair<int, int>>{{298, 570}, {519, 570}}));
    // 10800 frames are 180 seconds.
    EXPECT_EQ(DrawnAt(1, "DATA\\Num1.png"), std::make_pair(369, 14));
    EXPECT_EQ(DrawnAt(1, "DATA\\Num8.png"), std::make_pair(390, 14));
    EXPECT_EQ(DrawnAt(1, "DATA\\Num0.png"), std::make_pair(411, 14));
    EXPECT_EQ(DrawnAt(1, "DATA\\flash.png"), std::make_pair(0, 560));

    // Without a time limit no timer is drawn; side 1 ahead moves the lead marker right.
    SetUp();
    StoryBattle(0, 1, 2);
    noTimeLimitSetting = 1;
    roundTimer = kNoTimeLimit;
    fighters[0].hp = 100;
    fighters[1].hp = 101;
    RunSession(1);
    EXPECT_EQ(DrawnAt(1, "DATA\\timeura.png").first, -9999);
    EXPECT_EQ(DrawnAt(1, "DATA\\flash.png"), std::make_pair(783, 560));
}

TEST_F(BattleTest, TheBossBobsDuringTheCountDownAndHasAOnePixelPerPointBar) {
    StoryBattle(10, 1, 6);
    bossLeft = 400;
    std::map<int, int> bossY;
    int bossXOnFirstFrame = 0;
    headless::SetFrameHook([&](int frame) {
        bossY[frame] = fighters[1].y;
        if (frame == 1) bossXOnFirstFrame = fighters[1].x;
    });
    RunSession(135);
    // The spin angle grows by 2 degrees a frame; the bob is 20 pixels about 240, and the boss's
    // record is the centre of its 280-pixel picture.
    EXPECT_EQ(bossY[1], 240 + 140);    // sin 2 degrees * 20 is below 1
    EXPECT_EQ(bossY[45], 260 + 140);   // 90 degrees
    EXPECT_EQ(bossY[135], 220 + 140);  // 270 degrees
    EXPECT_EQ(bossXOnFirstFrame, 400 + 140);
    std::vector<std::pair<int, int>> caps;
    for (const auto& call : headless::CallsOf(CallKind::DrawImage, 1)) {
        if (call.text == "DATA\\hpg2.png" && call.x > 400) caps.emplace_back(call.x, call.y);
    }
    EXPECT_EQ(caps, (std::vector<std::pair<int, int>>{{796, 570}, {492, 570}}));
}

TEST_F(BattleTest, EscapeEndsTheBattleAfterThatFrameIsPresented) {
    for (int escapeFrame : {50, 300}) {
        SCOPED_TRACE(testing::Message() << "escape on frame " << escapeFrame);
        SetUp();
        StoryBattle(5, 2, 3);
        headless::HoldKey(Key::Escape, escapeFrame, escapeFrame);
        RunSession(1000);
        EXPECT_EQ(headless::PresentedFrames(), escapeFrame);
        EXPECT_EQ(gameState, kStateBackToTitle);
        EXPECT_EQ(headless::LiveImageCount(), 0);
        TearDown();
    }
}

TEST_F(BattleTest, WStartsTheDemonstrationAndQCountsTheJoypadsAgain) {
    // Against the computer W hands side 0 to it too; in a game for two humans it does nothing.
    for (const int level : {2, 0}) {
        SCOPED_TRACE(testing::Message() << "difficulty " << level);
        SetUp();
        StoryBattle(0, 1, 2);
        difficulty = static_cast<int16_t>(level);
        headless::SetJoypadCount(2);  // plugged in since the title counted none
        joypadCount = 0;
        headless::HoldKey(Key::W, 10, 10);
        headless::HoldKey(Key::Q, 20, 20);
        std::map<int, int> joypadsAt;
        headless::SetFrameHook([&](int frame) { joypadsAt[frame] = joypadCount; });
        RunSession(25);
        const int demonstration = level > 0 ? 1000 : 0;
        EXPECT_EQ(joypadsAt[9], 0);
        EXPECT_EQ(joypadsAt[10], demonstration);
        EXPECT_EQ(joypadsAt[19], demonstration);
        EXPECT_EQ(joypadsAt[20], 2);
        headless::SetFrameHook(nullptr);
        TearDown();
    }
}

TEST_F(BattleTest, VersusResultLeadsIntoTheNextSelection) {
    // Two humans: the keyboard picks side 0's character (Z released on frame 4), joypad 1 side
    // 1's (its third button released on frame 8); the battle's first frame is presented frame 9.
    gameState = kStateVersus;
    difficulty = 0;
    joypadCount = 1;
    headless::SetJoypadCount(1);
    headless::HoldKey(Key::Z, 2, 3);
    headless::HoldPadBits(1, 1u << 6, 6, 7);
    const int firstBattleFrame = 9;
    const int lastFight = firstBattleFrame + kFightBegins + 20;
    std::map<int, ScreenId> screenAt;
    bool battlePicturesReleased = false;
    std::string musicInSelection;
    headless::SetFrameHook([&](int frame) {
        screenAt[frame] = currentScreen;
        if (frame == lastFight) fighters[1].hp = 0;
        if (frame == lastFight + 172) {
            battlePicturesReleased = true;
            for (int slot = 29; slot < kImageSlotCount; ++slot) {
                battlePicturesReleased &= imageHandles[slot] == -1;
            }
            musicInSelection = headless::MusicPlaying();
        }
    });
    RunSession(lastFight + 200);
    EXPECT_EQ(screenAt[firstBattleFrame - 1], kScreenVersusSelect);
    EXPECT_EQ(screenAt[firstBattleFrame], kScreenBattle);
    EXPECT_EQ(DrawnAt(lastFight + 1, "DATA\\1pwin.png"), std::make_pair(-242, 273));
    // The 172nd result frame ends the battle; the next selection presents that frame number.
    EXPECT_EQ(screenAt[lastFight + 171], kScreenBattle);
    EXPECT_EQ(screenAt[lastFight + 172], kScreenVersusSelect);
    EXPECT_EQ(musicInSelection, "DATA\\select.ogg");
    // The selection has its own pictures again and none of the finished battle's.
    EXPECT_EQ(DrawnAt(lastFight + 172, "DATA\\Character Select!.png"), std::make_pair(0, 0));
    EXPECT_TRUE(battlePicturesReleased);
}

}  // namespace
