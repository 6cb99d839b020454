// A boss battle reduced to what the boss sees: the player (side 0) standing on the ground, the
// boss (side 1) placed by its reference point as the battle loop places it, sound and picture
// slots holding handles the call log can name, and one boss frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "battle/frame_loop.h"
#include "fighters/state.h"
#include "opponents/boss.h"
#include "opponents/boss_patterns.h"
#include "platform/headless/headless.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "support/game_fixture.h"

class BossTest : public GameTest {
  protected:
    static constexpr int kSoundHandleBase = 700;
    static constexpr int kShotPictureHandle = 947;

    void SetUp() override {
        GameTest::SetUp();
        difficulty = 3;
        roundTimer = 10000;
        tempo = 0;
        Fighter& p = fighters[0];
        p.character = 2;
        p.x = 100;
        p.y = 520;
        p.hp = p.maxHp = 170;
        p.hurtState = 0;
        Fighter& b = fighters[1];
        b.character = 6;
        b.hp = b.maxHp = 350;
        b.hurtState = 0;
        lastBossPattern = 0;
        bossPattern = bossStep = bossCounter = bossSubCount = bossAngle = 0;
        for (int k = 0; k < kBossShotVelocities; ++k) bossShotVX[k] = bossShotVY[k] = 0;
        for (int slot = 0; slot < kSoundSlotCount; ++slot)
            soundHandles[slot] = kSoundHandleBase + slot;
        imageHandles[47] = kShotPictureHandle;
        headless::EnableCallLog(true);
    }

    // Puts the boss's centre at (x, y).
    void PutBoss(int x, int y) {
        bossLeft = static_cast<int16_t>(x - 140);
        bossTop = static_cast<int16_t>(y - 140);
        Place();
    }
    // The battle loop's placement: the record follows the reference point.
    void Place() {
        fighters[1].x = static_cast<int16_t>(bossLeft + 140);
        fighters[1].y = static_cast<int16_t>(bossTop + 140);
    }
    // Starts a pattern as the driver would have chosen it, in the given step.
    void Running(int pattern, int step = 0) {
        bossPattern = static_cast<int16_t>(pattern);
        lastBossPattern = bossPattern;
        bossStep = static_cast<int16_t>(step);
    }
    void Frame() {
        Place();
        RunBossFrame();
    }
    // Runs frames until the running pattern has finished; returns how many it took (limit + 1
    // when it never finished).
    int FramesToFinish(int limit) {
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (bossStep == boss::kFinished) return n;
        }
        return limit + 1;
    }
    void SlowTheBoss() {
        fighters[0].character = 1;
        fighters[0].boostActive = 1;
    }
    void HastenTheBoss() {
        fighters[0].character = 3;
        fighters[0].boostActive = 1;
    }
    int SoundsPlayed(int slot) const {
        int count = 0;
        for (const headless::Call& call : headless::CallLog()) {
            if (call.kind == headless::CallKind::PlaySound &&
                call.handle == kSoundHandleBase + slot) {
                ++count;
            }
        }
        return count;
    }
    Fighter& P() { return fighters[0]; }
    Fighter& B() { return fighters[1]; }
};
