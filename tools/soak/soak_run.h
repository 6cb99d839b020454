// The soak: computer-against-computer battles run headless, one after another, with the battle
// state checked after every frame, and a summary of what happened.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace soak {

// One unit of the soak, run from a fresh program state with its own seed: a versus battle, or
// a story character's battles in the story's order at one level.
struct SoakJob {
    enum class Kind { Versus, Story };
    Kind kind = Kind::Versus;
    int character[2] = {1, 1};      // versus: both sides; story: side 0, the story's protagonist
    int field = 0;                  // versus: fieldType 0..9
    int difficulty = 1;             // 1..3
    std::vector<int> storyBattles;  // story: which of the story's five battles run, in order
};

// The full soak: every character pair (mirror matches included) on every versus field at
// every level, then every story character's five battles (the boss last) at every level.
// Quick: each versus field once with a changing pair and level, and each story once.
std::vector<SoakJob> SoakPlan(bool quick);

struct SoakOptions {
    uint32_t seed = 1;
    bool verbose = false;  // one line per battle, written to `log`
    std::ostream* log = nullptr;
    int violationsKept = 10;
    // The sync test (sync_test.h) with frames run this far ahead and again; 0: no sync test.
    int syncDepth = 0;
};

struct Violation {
    std::string battle;
    int frame = 0;  // frame of the battle, from 1
    std::string rule;
    std::string detail;
};

struct SoakSummary {
    int battles = 0;
    int versusBattles = 0;
    int storyBattles = 0;
    int64_t frames = 0;
    int side0Wins = 0;
    int side1Wins = 0;
    int draws = 0;
    int timeOuts = 0;   // of the wins and draws above, those decided when the time ran out
    int undecided = 0;  // battles that never reached a result
    int storyWon = 0;
    int storyLost = 0;
    int bossWon = 0;
    int bossLost = 0;
    int slowestFrames = 0;
    std::string slowestBattle;
    int violationCount = 0;  // each rule counted once per battle it broke in
    std::vector<Violation> firstViolations;
    // The sync test: frames checked, and the runs that differed (one per battle at most).
    int64_t syncFramesChecked = 0;
    int syncMismatchCount = 0;
    std::vector<Violation> firstSyncMismatches;

    bool Passed() const {
        return violationCount == 0 && undecided == 0 && syncMismatchCount == 0;
    }
};

// Runs the jobs with the state checks after every battle frame.
SoakSummary RunSoak(const std::vector<SoakJob>& jobs, const SoakOptions& options);

// The seed of the soak's `job`th job (from 0): every job starts from a seed of its own, so that
// one battle can be run again alone.
uint32_t JobSeed(uint32_t seed, int job);

// The summary as the soak prints it; the wall time is measured by the caller.
void PrintSummary(const SoakSummary& summary, double wallSeconds, std::ostream& out);

}  // namespace soak
