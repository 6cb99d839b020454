#include "invariants.h"

#include <limits>
#include <sstream>

#include "fighters/state.h"
#include "shell/globals.h"

namespace soak {
namespace {

constexpr int kBoss = 6;
constexpr int kGapField = 7;        // no screen clamps: the sides and the pit wrap round
constexpr int kStaffRollField = 9;  // the credits carry fighters after the bounds step

// The count-down: the fight begins on the battle's 211th frame; from the next frame on the
// round timer falls by one per frame, so the battle is decided by frame 211 + the timer.
constexpr int kCountdownFrames = 211;
// The result picture then slides; the longest slide (either side's win: 42 frames at 12
// pixels, 88 frames at 1 pixel through the slow band, 42 more at 12) takes 172 frames, the
// deciding frame being its first, so it ends 171 frames after that one.
constexpr int kResultSlideAfterDecision = 171;
// After a lost story battle the continue question stays up until it is answered: the soak
// holds the decide button for one frame, and the answer, taken when it is let go on the next
// frame, leaves the battle before that frame is presented.
constexpr int kContinueAnswer = 1;

constexpr int kFullBoostGauge = 320;
constexpr int kTopLevel = 15;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kBodyHeight = 40;
constexpr int kRightmostX = 766;  // 800 less the 34-pixel body box
constexpr int kCageWidth = 180;
// On the gap field the gimmick wraps the sides to these edges and the pit to the top.
constexpr int kWrapLeft = -28;
constexpr int kWrapRight = 794;
constexpr int kWrapTop = -40;
// The staff roll slides its credits 2 pixels per frame and carries the fighters standing on
// them, after the frame's bounds step: a fighter may stand that far beyond an edge until the
// next frame's bounds step brings it back.
constexpr int kStaffRollCarry = 2;

class Report {
  public:
    template <typename... Values>
    void Add(const char* rule, const Values&... values) {
        std::ostringstream detail;
        (detail << ... << values);
        found_.push_back({rule, detail.str()});
    }
    std::vector<Breach> Take() { return std::move(found_); }

  private:
    std::vector<Breach> found_;
};

bool Within(int value, int low, int high) {
    return value >= low && value <= high;
}

const char* Side(int p) {
    return p == 0 ? "side 0" : "side 1";
}

// Character 3's third special holds the opponent in its cage once the cage is up (its clock
// runs from the frame the cage is raised).
bool CagedBy(int o) {
    const Fighter& f = fighters[o];
    return f.character == 3 && f.special == 3 && f.power < 480 && volleyClock[o] > 0;
}

void CheckHitPoints(int p, Report& report) {
    const Fighter& f = fighters[p];
    if (f.character == 0) return;
    if (!Within(f.hp, 0, f.maxHp)) {
        report.Add("hit points within 0..maxHp", Side(p), " hp ", f.hp, " maxHp ", f.maxHp);
    }
}

void CheckCounters(int p, Report& report) {
    const Fighter& f = fighters[p];
    if (!Within(f.hurtState, 0, 3)) report.Add("hurtState 0..3", Side(p), " ", f.hurtState);
    if (!Within(f.jumpStage, 0, 4)) report.Add("jumpStage 0..4", Side(p), " ", f.jumpStage);
    // A hit lasts 80 frames and the guard 50; the timer goes back to 0 when either ends.
    if (!Within(hurtTimer[p], 0, 79)) {
        report.Add("hurtTimer 0..79", Side(p), " ", hurtTimer[p]);
    }
}

// The boss has no gauges of its own: with its charge rate of 0 the gauge step takes one power
// point a frame from it, and nothing reads its power. Only the five characters are checked.
void CheckGauges(int p, Report& report) {
    const Fighter& f = fighters[p];
    if (f.character < 1 || f.character > 5) return;
    if (!Within(f.boostGauge, 0, kFullBoostGauge)) {
        report.Add("boostGauge 0..320", Side(p), " ", f.boostGauge);
    }
    if (!Within(f.level, 0, kTopLevel)) report.Add("level 0..15", Side(p), " ", f.level);
    const int limit = (f.level + 5) * 32;
    if (!Within(f.power, 0, limit)) {
        report.Add("power 0..(level + 5) * 32", Side(p), " power ", f.power, " level ", f.level);
    }
}

// The slots each special move places and draws, by character 1..5 and move 1..4 (character
// 4's first move is a charge of the fighter's own body, without shots).
constexpr int kMoveSlots[5][4] = {
    {1, 2, 8, 1}, {2, 4, 6, 16}, {1, 2, 9, 10}, {0, 2, 15, 1}, {5, 8, 4, 16}};
// The largest picture a move draws at a slot's place: the giant balls, 470 x 490.
constexpr int kWidestShot = 470;
constexpr int kTallestShot = 490;

// How many of side p's slots the game draws this frame: a move draws its own slots every frame,
// free ones included; the boss's patterns draw theirs, up to all sixteen.
int DrawnSlots(int p) {
    const Fighter& f = fighters[p];
    if (f.character == kBoss) return kShotSlots;
    if (f.character < 1 || f.character > 5 || f.special < 1 || f.special > 4) return 0;
    return kMoveSlots[f.character - 1][f.special - 1];
}

// A free slot carries nothing, so that it never meets a fighter, the boss, the field object or
// another shot. Where it lies is another matter: the rules keep moving free slots (a move moves
// all its slots every frame, fields 1, 3 and 4 shift every slot, the boss's rain drifts its
// own), so a slot left free for thousands of frames may well drift into the screen's area.
// Nothing draws it there unless a move in progress freed it, and a move lives a few hundred
// frames at most, too short to carry a slot from where its freeing put it (x 1000 or more, or
// y -10000) into sight: a free slot that is drawn lies off the screen.
void CheckFreeSlots(int p, Report& report) {
    const Fighter& f = fighters[p];
    const int drawn = DrawnSlots(p);
    for (int k = 0; k < kShotSlots; ++k) {
        if (f.shotActive[k]) continue;
        if (f.shotDamage[k] != 0 || f.shotRadius[k] != 0) {
            report.Add("free shot slot carries no damage or radius", Side(p), " slot ", k,
                       " damage ", f.shotDamage[k], " radius ", f.shotRadius[k]);
        }
        const bool inSight = f.shotX[k] > -kWidestShot && f.shotX[k] < kScreenWidth &&
                             f.shotY[k] > -kTallestShot && f.shotY[k] < kScreenHeight;
        if (k < drawn && inSight) {
            report.Add("free shot slot drawn off the screen", Side(p), " slot ", k, " at (",
                       f.shotX[k], ", ", f.shotY[k], ")");
        }
    }
}

struct Range {
    int low, high;
};

Range AllowedX(int p) {
    Range range{0, kRightmostX};
    if (CagedBy(1 - p)) {
        range = {cageX, cageX + kCageWidth};
    } else if (fieldType == kGapField) {
        range = {kWrapLeft, kWrapRight};
    }
    if (fieldType == kStaffRollField) {
        range.low -= kStaffRollCarry;
        range.high += kStaffRollCarry;
    }
    return range;
}

// The top edge holds the fighters (the gap field wraps them instead), and the ground keeps the
// body box inside the screen's height.
Range AllowedY() {
    if (fieldType == kGapField) return {kWrapTop, kScreenHeight};
    return {0, kScreenHeight - kBodyHeight};
}

void CheckPosition(int p, Report& report) {
    const Fighter& f = fighters[p];
    if (f.character < 1 || f.character > 5) return;  // the boss flies where its patterns take it
    const Range x = AllowedX(p);
    if (!Within(f.x, x.low, x.high)) {
        report.Add("fighter x within the bounds", Side(p), " x ", f.x, " allowed ", x.low, "..",
                   x.high);
    }
    const Range y = AllowedY();
    if (!Within(f.y, y.low, y.high)) {
        report.Add("fighter y within the bounds", Side(p), " y ", f.y, " allowed ", y.low, "..",
                   y.high);
    }
}

// Its look may change (field 8 darkens every platform, the ground too), not its place.
bool SamePlace(const Platform& a, const Platform& b) {
    return a.x == b.x && a.drawY == b.drawY && a.topY == b.topY && a.width == b.width &&
           a.height == b.height;
}

// No gimmick moves the ground, and no platform ever has a negative size.
void CheckPlatforms(const Platform& ground, Report& report) {
    if (!SamePlace(platforms[0], ground)) {
        report.Add("the ground stays as laid", "x ", platforms[0].x, " topY ", platforms[0].topY,
                   " width ", platforms[0].width);
    }
    for (int i = 0; i < kPlatformCount; ++i) {
        if (platforms[i].width < 0 || platforms[i].height < 0) {
            report.Add("platform sizes not negative", "platform ", i, " width ", platforms[i].width,
                       " height ", platforms[i].height);
        }
    }
}

void CheckBattleWide(Report& report) {
    if (!Within(roundTimer, 0, kNoTimeLimit)) report.Add("roundTimer 0..15000", roundTimer);
    // Reset every frame, then 5 down for each side in character 1's boost and 5 up for each in
    // character 3's.
    if (!Within(tempo, -10, 10) || tempo % 5 != 0) report.Add("tempo -10..10 in fives", tempo);
    if (!Within(gravity, -1, 2)) report.Add("gravity -1..2", gravity);
}

void CheckBoss(Report& report) {
    if (fighters[1].character != kBoss) return;
    if (!Within(bossPattern, 0, 8)) report.Add("bossPattern 0..8", bossPattern);
    if (!Within(bossStep, 0, 4) && bossStep != 100) {
        report.Add("bossStep 0..4 or 100", bossStep);
    }
}

}  // namespace

int FrameBudget(int roundTimer) {
    // Without a time limit nothing bounds a battle between two fighters who keep missing.
    if (roundTimer == kNoTimeLimit) return std::numeric_limits<int>::max();
    return kCountdownFrames + roundTimer + kResultSlideAfterDecision + kContinueAnswer;
}

std::vector<Breach> CheckBattleState(const BattleFrame& frame) {
    Report report;
    if (frame.framesRun > frame.frameBudget) {
        report.Add("the battle ends within its frame budget", "frame ", frame.framesRun,
                   " of a budget of ", frame.frameBudget);
    }
    for (int p = 0; p < 2; ++p) {
        CheckHitPoints(p, report);
        CheckCounters(p, report);
        CheckGauges(p, report);
        CheckFreeSlots(p, report);
        CheckPosition(p, report);
    }
    CheckPlatforms(frame.ground, report);
    CheckBattleWide(report);
    CheckBoss(report);
    return report.Take();
}

}  // namespace soak
