// Long seeded runs of the boss against a restless player who walks, jumps, boosts, fires and
// gets hurt, while the boss weakens and the time runs down through every pattern group: every
// pattern the boss takes up must come to an end.

#include <algorithm>
#include <cstdint>
#include <set>

#include "boss_fixture.h"

namespace {

class BossSoak : public BossTest {
  protected:
    uint32_t state = 1;
    int Roll(int n) {  // the player's own dice, apart from the game's draws
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
    }

    int walk = 0;
    int jump = 0;

    void MovePlayer(int frame) {
        Fighter& p = P();
        if (Roll(40) == 0) walk = Roll(3) - 1;
        p.x = static_cast<int16_t>(std::clamp(p.x + 4 * walk, 0, 766));
        if (jump == 0 && Roll(90) == 0) jump = 60;
        p.y = static_cast<int16_t>(520 - (jump > 0 ? (60 - jump) * jump / 6 : 0));
        if (jump > 0) --jump;
        // Boost for a while now and then: character 1 slows the boss, 3 hastens its shots.
        p.boostActive = (frame % 500) < 120 ? 1 : 0;
        tempo = 0;
        if (p.boostActive && p.character == 1) tempo = -5;
        if (p.boostActive && p.character == 3) tempo = 5;
        // A special crossing the screen every so often, to clash with the boss's shots.
        p.special = (frame % 300) < 80 ? 1 : 0;
        if (p.special) {
            setShot(0, 0, 10 * (frame % 300), 150 + Roll(300), Roll(2) ? 20 : 10, 1, 0, 24);
        } else {
            clearShot(0, 0);
        }
        // Hits wear off after 80 frames, as they do in the battle.
        for (int side = 0; side < 2; ++side) {
            Fighter& f = fighters[side];
            if (f.hurtState != 1) continue;
            if (++hurtTimer[side] >= 80) {
                hurtTimer[side] = 0;
                f.hurtState = 0;
            }
        }
        if (frame % 170 == 0 && B().hurtState == 0) {
            B().hurtState = 1;
            hurtTimer[1] = 0;
        }
    }
};

TEST_F(BossSoak, EveryPatternEndsInLongSeededBattles) {
    headless::EnableCallLog(false);
    constexpr int kFrames = 24000;
    constexpr int kLongestPattern = 8000;
    for (int level = 1; level <= 3; ++level) {
        std::set<int> seen;
        for (int character = 1; character <= 3; ++character) {
            SCOPED_TRACE(testing::Message() << "level " << level << " character " << character);
            difficulty = static_cast<int16_t>(level);
            headless::SeedRandom(static_cast<uint32_t>(level * 10 + character));
            state = static_cast<uint32_t>(level * 31 + character);
            P().character = static_cast<int16_t>(character);
            P().hurtState = 0;
            lastBossPattern = bossPattern = bossStep = bossSubCount = 0;
            for (int k = 0; k < kShotSlots; ++k) clearShot(1, k);
            PutBoss(420, 380);
            int running = 0;
            for (int frame = 0; frame < kFrames; ++frame) {
                MovePlayer(frame);
                // Hit points fall from 350 to 1 over the run while the clock runs at half speed:
                // the last 3000 frames of a 14400-frame battle come at frame 22800.
                B().hp = static_cast<int16_t>(350 - frame * 349 / kFrames);
                roundTimer = static_cast<int16_t>(std::max(1, 14400 - frame / 2));
                Frame();
                seen.insert(bossPattern);
                if (bossStep == boss::kFinished) {
                    running = 0;
                } else {
                    ++running;
                }
                ASSERT_LT(running, kLongestPattern)
                    << "pattern " << bossPattern << " step " << bossStep << " at frame " << frame;
            }
        }
        EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "level " << level;
    }
}

}  // namespace
