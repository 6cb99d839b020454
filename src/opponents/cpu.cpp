#include "opponents/cpu.h"

#include "fighters/state.h"
#include "opponents/cpu_turn.h"
#include "platform/platform.h"
#include "shell/globals.h"
#include "shell/input.h"

namespace cpu {
namespace {

constexpr int kBodyHeight = 40;
constexpr int kWrapField = 7;
constexpr int kNeedleField = 5;
// A needle bar's surface and size (platforms 1 and 2 of field 5).
constexpr int kNeedleBarTop = 520;
constexpr int kNeedleBarWidth = 301;
constexpr int kBodyWidth = 34;
// The clock starts again after this many calls.
constexpr int kClockRound = 1000;
// On the joined field the far way round is shorter when the opponent is this far off.
constexpr int kHalfWayRound = 400;
constexpr int kHopReach = 80;
constexpr int kLeftEdge = 10;
constexpr int kRightEdge = 760;

int Draw() {
    return RandomUpTo(100);
}

// The side-1 controller takes the shorter way round on the joined field, except at the easy
// level; the demonstration's side-0 controller always walks the plain way.
bool TakesShorterWay(const Turn& t) {
    return fieldType == kWrapField && t.side == 1;
}

void LeanTowardOpponent(Turn& t) {
    const int dx = t.dx;
    if (TakesShorterWay(t)) {
        if (difficulty == 1) return;
        if (dx < 0 && EvenDraw()) {
            if (-dx < kHalfWayRound) {
                t.in.left = 1;
            } else {
                t.in.right = 1;
            }
        }
        if (dx > 0 && EvenDraw()) {
            if (dx < kHalfWayRound) {
                t.in.right = 1;
            } else {
                t.in.left = 1;
            }
        }
        return;
    }
    if (dx < 0 && EvenDraw()) t.in.left = 1;
    if (dx > 0 && EvenDraw()) t.in.right = 1;
}

bool OverNeedleBar(const Fighter& d, const Platform& bar) {
    return bar.x - kBodyWidth < d.x && d.x < bar.x + kNeedleBarWidth &&
           bar.topY - kBodyHeight < d.y && d.y < bar.topY + kBodyHeight;
}

void RunRules(Turn& t) {
    switch (t.d.character) {
        case 1:
            PlayCharacter1(t);
            break;
        case 2:
            PlayCharacter2(t);
            break;
        case 3:
            PlayCharacter3(t);
            break;
        case 4:
            PlayCharacter4(t);
            break;
        case 5:
            PlayCharacter5(t);
            break;
    }
}

}  // namespace

bool Turn::LevelAllows() const {
    return (d.level < 10 || d.special3Used == 1 || difficulty == 1) && d.level < 15;
}

bool OneIn(int k) {
    return Draw() % k == 0;
}

bool EvenDraw() {
    return Draw() % 2 == 0;
}

bool TwoInThree() {
    return Draw() % 3 != 0;
}

void Wander(Turn& t, int n) {
    if (!t.Every(n)) return;
    if (OneIn(7)) t.in.left = 1;
    LeanTowardOpponent(t);
    if (OneIn(11)) t.in.right = 1;
    // Both held (one from before, one just drawn) or neither: stand still.
    if (t.in.left == t.in.right) {
        t.in.left = 0;
        t.in.right = 0;
    }
    t.in.buttonA = 0;
}

void Stop(Turn& t) {
    if (!t.Every(50)) return;
    t.in.left = 0;
    t.in.right = 0;
}

bool PlatformHop(Turn& t, bool skipNeedleBars) {
    bool hop = false;
    for (int i = skipNeedleBars ? 3 : 1; i < kPlatformCount; ++i) {
        const Platform& pl = platforms[i];
        const int below = t.d.y - pl.topY;
        if (pl.x < t.d.x && t.d.x < pl.x + pl.width && below > 0 && below < kHopReach) {
            t.in.buttonA = 1;
            hop = true;
        }
    }
    return hop;
}

bool ChancePlatformHop(Turn& t) {
    return OneIn(10) && PlatformHop(t);
}

void Edges(Turn& t) {
    if (fieldType == kWrapField) return;
    if (t.d.x >= kRightEdge) {
        t.in.left = 1;
        t.in.right = 0;
    }
    if (t.d.x <= kLeftEdge) {
        t.in.left = 0;
        t.in.right = 1;
    }
}

void Field5Finish(Turn& t) {
    if (fieldType != kNeedleField) return;
    if (OverNeedleBar(t.d, platforms[1]) || OverNeedleBar(t.d, platforms[2])) t.in.buttonA = 0;
    // Never left standing on a needle bar: the computer falls through to the ground.
    if (t.d.floorY == kNeedleBarTop) t.d.floorY = platforms[0].topY;
}

}  // namespace cpu

void RunCpuController(int side) {
    ++cpuClock[side];
    Fighter& d = fighters[side];
    const Fighter& o = fighters[1 - side];
    PlayerInput& in = playerInput[side];
    in.buttonC = 0;
    in.buttonD = 0;
    in.up = 0;
    // Character 3 steers its flight downward across frames.
    if (d.special != 4) in.down = 0;
    if (d.character < 1 || d.character > 5) return;  // the boss plays by its own patterns

    const int32_t dx = int32_t{o.x} - d.x;
    const int32_t dy = int32_t{o.y} - d.y;
    cpu::Turn turn{side, d, o, in, cpuClock[side], dx, dy, int64_t{dx} * dx, int64_t{dy} * dy};
    cpu::RunRules(turn);
    if (cpuClock[side] == cpu::kClockRound) cpuClock[side] = 0;
}
