#include "shell/checkpoint.h"

#include <cstdio>
#include <type_traits>

#include "fighters/state.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "story/driver.h"

namespace {

// FNV-1a over the values one at a time, so struct padding never enters the hash.
class StateHash {
  public:
    template <typename T>
    void Add(T value) {
        static_assert(std::is_integral_v<T>);
        uint64_t bits = uint64_t(int64_t(value));
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((bits >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        }
    }
    template <typename T, size_t N>
    void Add(const T (&values)[N]) {
        for (const T& value : values) Add(value);
    }
    uint32_t Value() const { return uint32_t(hash_ ^ (hash_ >> 32)); }

  private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

void AddFighter(StateHash& h, const Fighter& f) {
    for (int16_t v :
         {f.character, f.spriteSlot, f.x, f.y, f.floorY, f.hurtState, f.jumpStage, f.fallSpeed,
          f.hp, f.maxHp, f.speed, f.chargeRate, f.boostGauge, f.power, f.level, f.special}) {
        h.Add(v);
    }
    h.Add(f.facingRight);
    h.Add(f.boostActive);
    h.Add(f.special3Used);
    h.Add(f.shotX);
    h.Add(f.shotY);
    h.Add(f.shotDirX);
    h.Add(f.shotDirY);
    h.Add(f.shotDamage);
    h.Add(f.shotActive);
    h.Add(f.shotRadius);
}

void AddField(StateHash& h) {
    for (int16_t v :
         {roundTimer, gravity, tempo, cageX, fieldType, fieldTag, scrollStep, fieldClock}) {
        h.Add(v);
    }
    for (const Platform& p : platforms) {
        for (int16_t v : {p.x, p.drawY, p.topY, p.width, p.height, p.kind}) h.Add(v);
    }
    for (const FieldObject& o : fieldObjects) {
        for (int16_t v :
             {o.x, o.y, o.life, o.image, o.width, o.height, o.tag, o.platform, o.motion, o.clock}) {
            h.Add(v);
        }
        h.Add(o.movingRight);
    }
}

void AddBattleExtras(StateHash& h) {
    h.Add(hurtTimer);
    h.Add(levelMarkerTimer);
    h.Add(iceRunRight);
    h.Add(iceRunLeft);
    h.Add(dropTapTimer);
    h.Add(reflectPending);
    h.Add(volleyClock);
    h.Add(dashClock);
    h.Add(dashHitObject);
    h.Add(burstClock);
    h.Add(cpuClock);
    for (int16_t v :
         {bossLeft, bossTop, bossPattern, bossStep, bossCounter, bossSubCount, bossAngle}) {
        h.Add(v);
    }
    h.Add(bossVecX);
    h.Add(bossVecY);
}

void AddMenusAndControls(StateHash& h) {
    for (int16_t v : {joypadCount, difficulty, titleMenuLevel, titleCursorY, continueCursorX}) {
        h.Add(v);
    }
    for (const PlayerInput& in : playerInput) {
        for (uint8_t v :
             {in.up, in.down, in.right, in.left, in.buttonD, in.buttonA, in.buttonB, in.buttonC}) {
            h.Add(v);
        }
    }
}

}  // namespace

CheckpointPlace CurrentCheckpointPlace() {
    return {gameState, int(currentScreen), currentScreen == kScreenStory ? storyStep : int16_t(-1)};
}

std::string CheckpointFields(uint64_t draws) {
    StateHash h;
    AddFighter(h, fighters[0]);
    AddFighter(h, fighters[1]);
    AddField(h);
    AddBattleExtras(h);
    AddMenusAndControls(h);
    const CheckpointPlace place = CurrentCheckpointPlace();
    char text[160];
    std::snprintf(text, sizeof text,
                  "gameState=%d screen=%d step=%d draws=%llu hp=%d,%d state=%08x", place.gameState,
                  place.screen, place.storyStep, (unsigned long long)draws, fighters[0].hp,
                  fighters[1].hp, unsigned(h.Value()));
    return text;
}

bool CheckpointSchedule::Due(int frame) {
    const CheckpointPlace place = CurrentCheckpointPlace();
    const bool changed = !started_ || !(place == last_);
    started_ = true;
    last_ = place;
    return changed || frame % kEveryFrames == 0;
}
