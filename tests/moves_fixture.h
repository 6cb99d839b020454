// A battle in progress on the scripted platform, without the frame loop: tests place the
// fighters, run one step at a time and read the state and the call log.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "shell/assets.h"
#include "shell/entry.h"

class BattleStepTest : public ::testing::Test {
  protected:
    // Handles stand in for loaded pictures and sounds: slot n holds handle base + n.
    static constexpr int kImageBase = 100;
    static constexpr int kSoundBase = 200;
    static constexpr int kGround = 557;

    void SetUp() override {
        headless::SetQuiet(true);
        headless::Reset();
        ResetGameState();
        for (int slot = 0; slot < kImageSlotCount; ++slot) imageHandles[slot] = kImageBase + slot;
        for (int slot = 0; slot < kSoundSlotCount; ++slot) soundHandles[slot] = kSoundBase + slot;
        platforms[0] = Platform{0, kGround, kGround, 800, 43, 0};
        gravity = 1;
        fieldType = fieldTag = 0;
        // Side 0 stands at (300, 517) facing right; side 1 at (600, 517) facing left, guarded so
        // that it takes no hits unless a test wants it to.
        Stand(0, 1, 300, true);
        Stand(1, 1, 600, false);
        fighters[1].hurtState = 2;
        headless::EnableCallLog(true);
    }

    void TearDown() override {
        headless::Reset();
        ResetGameState();
    }

    static Fighter& Stand(int side, int character, int x, bool facingRight) {
        Fighter& f = fighters[side];
        f.character = static_cast<int16_t>(character);
        f.x = static_cast<int16_t>(x);
        f.y = kGround - 40;
        f.floorY = kGround;
        f.facingRight = facingRight;
        f.hp = f.maxHp = 200;
        f.hurtState = 0;
        f.boostGauge = 320;
        f.chargeRate = 3;
        f.speed = 3;
        f.level = 15;
        f.power = 640;
        return f;
    }

    // Sound slots played since the log was last cleared, in order.
    static std::vector<int> SoundSlotsPlayed() {
        std::vector<int> slots;
        for (const headless::Call& call : headless::CallLog()) {
            if (call.kind == headless::CallKind::PlaySound)
                slots.push_back(call.handle - kSoundBase);
        }
        return slots;
    }

    static std::vector<headless::Call> ImageDraws() {
        std::vector<headless::Call> draws;
        for (const headless::Call& call : headless::CallLog()) {
            if (call.kind == headless::CallKind::DrawImage ||
                call.kind == headless::CallKind::DrawMirrored ||
                call.kind == headless::CallKind::DrawStretched) {
                draws.push_back(call);
            }
        }
        return draws;
    }
};
