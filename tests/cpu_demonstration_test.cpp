// The demonstration: W in a battle against the computer lets it drive side 0 too, Q gives side
// 0 back to the keyboard.
#include <gtest/gtest.h>

#include <map>

#include "battle/session.h"
#include "battle_support.h"
#include "platform/platform.h"
#include "shell/globals.h"

namespace {

using headless::Key;

class DemonstrationTest : public GameTest {};

TEST_F(DemonstrationTest, WHandsSide0ToTheComputerAndQGivesItBack) {
    AddBattleFiles(folder);
    gameState = kStateStory;  // one battle, no selection
    difficulty = 2;
    joypadCount = 0;
    roundTimer = 0;
    FillFighterRecord(0, 4);
    FillFighterRecord(1, 4);
    fighters[0].hp = fighters[1].hp = 230;
    fieldType = fieldTag = 0;
    std::map<int, int> side0Clock;
    std::map<int, int> side1Clock;
    headless::SetFrameHook([&](int frame) {
        side0Clock[frame] = cpuClock[0];
        side1Clock[frame] = cpuClock[1];
    });
    headless::SetFrameLimit(500);
    headless::HoldKey(Key::W, 300, 300);
    headless::HoldKey(Key::Q, 400, 400);
    InitPlatform();
    RunBattleSession();
    // The fight begins on frame 211; from 212 on the computer drives side 1 every frame.
    EXPECT_EQ(side1Clock[350] - side1Clock[250], 100);
    // Side 0 from the frame after W until the frame Q is read.
    EXPECT_EQ(side0Clock[300], side0Clock[250]);
    EXPECT_EQ(side0Clock[350] - side0Clock[300], 50);
    EXPECT_EQ(side0Clock[400] - side0Clock[300], 100);
    EXPECT_EQ(side0Clock[480], side0Clock[400]);
    EXPECT_EQ(joypadCount, 0);
}

}  // namespace
