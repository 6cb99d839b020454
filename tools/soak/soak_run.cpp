#include "soak_run.h"

#include <iomanip>
#include <optional>
#include <set>
#include <sstream>

#include "battle/chosen_battle.h"
#include "battle/frame_loop.h"
#include "battle/selection.h"
#include "battle/session.h"
#include "fighters/state.h"
#include "invariants.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/entry.h"
#include "shell/globals.h"
#include "story/scenes.h"
#include "sync_test.h"

namespace soak {
namespace {

constexpr int kCharacters = 5;
constexpr int kVersusFields = 10;  // fieldType 0..9, the fields of the versus selection
constexpr int kLevels = 3;
constexpr int kStoryCharacters = 3;
constexpr int kStoryBattles = 5;  // four opponents, then the boss
constexpr int kLastStoryStep = 155;
constexpr int kBoss = 6;
// With a difficulty of 1..3 this joypad count makes the computer drive both sides.
constexpr int16_t kDemonstration = kDemonstrationJoypads;
// The story leaves the default font at 25; the staff roll's entries are drawn in it.
constexpr int kStoryFontSize = 25;

enum class Winner { None, Side0, Side1, Draw };

// The sync test of this soak, when it runs one.
SyncTest* syncTest = nullptr;

// One battle of a job, with the sync test around it: a battle whose runs differed counts once,
// with the first frame they differed on.
void RunCheckedBattle(SoakSummary& summary, const SoakOptions& options, const std::string& label) {
    if (!syncTest) {
        RunBattleSession();
        return;
    }
    const size_t before = syncTest->Mismatches().size();
    syncTest->StartBattle();
    RunBattleSession();
    syncTest->EndBattle();
    if (syncTest->Mismatches().size() == before) return;
    ++summary.syncMismatchCount;
    if (static_cast<int>(summary.firstSyncMismatches.size()) >= options.violationsKept) return;
    const SyncMismatch& first = syncTest->Mismatches()[before];
    std::string detail;
    for (const std::string& value : first.values) detail += (detail.empty() ? "" : "; ") + value;
    summary.firstSyncMismatches.push_back(
        {label, first.frame, "runs differ " + std::to_string(first.after) + " frames on", detail});
}

// The rows of a story's battle table in the order the story meets them.
std::vector<const StoryBattle*> StoryRows(int character) {
    std::vector<const StoryBattle*> rows;
    for (int step = 0; step <= kLastStoryStep; ++step) {
        if (const StoryBattle* row = FindStoryBattle(character, step)) rows.push_back(row);
    }
    return rows;
}

// Labels name a battle with the simulator's words, so that a versus battle can be run again
// alone: `seed N` and `battle field=F difficulty=D p0=A p1=B cpu=both` in a scenario.
std::string VersusLabel(const SoakJob& job, uint32_t seed) {
    std::ostringstream label;
    label << "seed " << seed << " battle field=" << job.field << " difficulty=" << job.difficulty
          << " p0=" << job.character[0] << " p1=" << job.character[1];
    return label.str();
}

std::string StoryLabel(const SoakJob& job, uint32_t seed, int battle, const StoryBattle& row) {
    std::ostringstream label;
    label << "seed " << seed << " story char=" << job.character[0]
          << " difficulty=" << job.difficulty << " battle " << battle << " (step " << row.step
          << ", ";
    if (row.opponent == kBoss) {
        label << "the boss";
    } else {
        label << "opponent " << row.opponent << ", field " << row.fieldType;
    }
    label << ")";
    return label.str();
}

// Watches one battle through the frame hook: checks the state after every frame, notes when
// and how the battle was decided, answers the continue question, and ends a battle that has
// overrun its budget.
class BattleWatch {
  public:
    BattleWatch(SoakSummary& summary, const SoakOptions& options)
        : summary_(summary), options_(options) {}

    void Begin(std::string label) {
        label_ = std::move(label);
        started_ = false;
        winner_ = Winner::None;
        timeOut_ = false;
        answered_ = false;
        stuck_ = false;
        broken_.clear();
        frame_ = BattleFrame{};
    }

    void OnFrame(int presented) {
        if (currentScreen != kScreenBattle && currentScreen != kScreenContinue) return;
        if (!started_) {
            started_ = true;
            firstFrame_ = presented;
            // Before the fight begins the timer still holds what the set-up gave it.
            frame_.frameBudget = FrameBudget(roundTimer);
            frame_.ground = platforms[0];
        }
        frame_.framesRun = presented - firstFrame_ + 1;
        for (const Breach& breach : CheckBattleState(frame_)) Note(breach);
        if (winner_ == Winner::None && BattleHasEnded()) Decide();
        if (currentScreen == kScreenContinue && !answered_) {
            // The arrow starts on "continue": press and let go of the decide button.
            headless::HoldKey(headless::Key::Z, presented + 1, presented + 1);
            answered_ = true;
        }
        if (frame_.framesRun > frame_.frameBudget && !stuck_) {
            stuck_ = true;
            headless::CloseWindow();
        }
    }

    // Adds the finished battle to the summary.
    void End(bool story, bool boss) {
        SoakSummary& s = summary_;
        ++s.battles;
        ++(story ? s.storyBattles : s.versusBattles);
        s.frames += frame_.framesRun;
        if (frame_.framesRun > s.slowestFrames) {
            s.slowestFrames = frame_.framesRun;
            s.slowestBattle = label_;
        }
        switch (winner_) {
            case Winner::None:
                ++s.undecided;
                break;
            case Winner::Side0:
                ++s.side0Wins;
                break;
            case Winner::Side1:
                ++s.side1Wins;
                break;
            case Winner::Draw:
                ++s.draws;
                break;
        }
        if (timeOut_) ++s.timeOuts;
        if (story) {
            // The story goes on after a battle its protagonist survived without the continue
            // question.
            const bool won = winner_ != Winner::None && winner_ != Winner::Side1 && hp_[0] >= 1;
            ++(won ? s.storyWon : s.storyLost);
            if (boss) ++(won ? s.bossWon : s.bossLost);
        }
        if (options_.verbose && options_.log) PrintBattle();
    }

    bool Stuck() const { return stuck_; }
    SoakSummary& Summary() { return summary_; }
    const SoakOptions& Options() const { return options_; }

  private:
    void Note(const Breach& breach) {
        // Each rule counts once per battle; the first frame it broke on is the one to look at.
        if (!broken_.insert(breach.rule).second) return;
        ++summary_.violationCount;
        if (static_cast<int>(summary_.firstViolations.size()) < options_.violationsKept) {
            summary_.firstViolations.push_back(
                {label_, frame_.framesRun, breach.rule, breach.detail});
        }
    }

    void Decide() {
        const int hp0 = fighters[0].hp;
        const int hp1 = fighters[1].hp;
        winner_ = hp0 > hp1 ? Winner::Side0 : hp0 < hp1 ? Winner::Side1 : Winner::Draw;
        timeOut_ = roundTimer <= 0;
        decidedAt_ = frame_.framesRun;
        hp_[0] = hp0;
        hp_[1] = hp1;
    }

    void PrintBattle() const {
        static const char* const kNames[] = {"undecided", "side 0 won", "side 1 won", "draw"};
        std::ostream& out = *options_.log;
        out << label_ << ": " << kNames[static_cast<int>(winner_)];
        if (winner_ != Winner::None) {
            out << " (hp " << hp_[0] << " : " << hp_[1] << (timeOut_ ? ", time-out" : "")
                << ") on frame " << decidedAt_;
        }
        out << ", " << frame_.framesRun << " frames" << (stuck_ ? ", STUCK" : "") << "\n";
    }

    SoakSummary& summary_;
    const SoakOptions& options_;
    std::string label_;
    bool started_ = false;
    int firstFrame_ = 0;
    BattleFrame frame_;
    Winner winner_ = Winner::None;
    bool timeOut_ = false;
    bool answered_ = false;
    bool stuck_ = false;
    int hp_[2] = {0, 0};
    int decidedAt_ = 0;
    std::set<std::string> broken_;
};

// Program start on a fresh scripted platform with the job's own seed; battles run as a story
// battle runs (no selection before it, the continue question after a loss), with the time
// limit on and the computer on both sides.
void StartJob(const SoakJob& job, uint32_t seed, BattleWatch& watch) {
    ResetGameState();
    headless::Reset();
    headless::SeedRandom(seed);
    headless::SetFrameHook([&watch](int frame) { watch.OnFrame(frame); });
    gameState = kStateStory;
    roundTimer = 0;
    difficulty = static_cast<int16_t>(job.difficulty);
    joypadCount = kDemonstration;
    InitPlatform();
}

void FinishJob() {
    ShutdownPlatform();
    headless::SetFrameHook(nullptr);
}

void RunVersusJob(const SoakJob& job, uint32_t seed, BattleWatch& watch) {
    BattleChoice choice;
    choice.mode = BattleChoice::Mode::Story;
    choice.difficulty = static_cast<int16_t>(job.difficulty);
    choice.joypads = kDemonstration;
    choice.character[0] = job.character[0];
    choice.character[1] = job.character[1];
    choice.field = job.field;
    StartChosenBattle(choice);
    watch.Begin(VersusLabel(job, seed));
    RunCheckedBattle(watch.Summary(), watch.Options(), VersusLabel(job, seed));
    watch.End(false, false);
}

// The story's battles as its driver sets them up: the protagonist chosen, the story's start,
// each battle's row of the table, and the state between battles after each. A lost battle is
// not fought again as the story would; the soak goes on to the next.
void RunStoryJob(const SoakJob& job, uint32_t seed, BattleWatch& watch) {
    FillFighterRecord(0, job.character[0]);
    SetPreBattleState();
    SetStoryStartState();
    SetDefaultFontSize(kStoryFontSize);
    const std::vector<const StoryBattle*> rows = StoryRows(job.character[0]);
    for (int battle : job.storyBattles) {
        if (battle < 1 || battle > static_cast<int>(rows.size())) continue;
        const StoryBattle& row = *rows[battle - 1];
        gameState = kStateStory;
        SetUpStoryBattle(row, kBossArrivalLeft);
        watch.Begin(StoryLabel(job, seed, battle, row));
        RunCheckedBattle(watch.Summary(), watch.Options(), StoryLabel(job, seed, battle, row));
        watch.End(true, row.opponent == kBoss);
        // A battle ended by force leaves the window closed: the rest of this story cannot run.
        if (watch.Stuck()) break;
        SetPreBattleState();
    }
}

SoakJob Versus(int p0, int p1, int field, int level) {
    SoakJob job;
    job.character[0] = p0;
    job.character[1] = p1;
    job.field = field;
    job.difficulty = level;
    return job;
}

SoakJob Story(int character, int level) {
    SoakJob job;
    job.kind = SoakJob::Kind::Story;
    job.character[0] = character;
    job.difficulty = level;
    for (int battle = 1; battle <= kStoryBattles; ++battle) job.storyBattles.push_back(battle);
    return job;
}

}  // namespace

std::vector<SoakJob> SoakPlan(bool quick) {
    std::vector<SoakJob> jobs;
    if (quick) {
        for (int field = 0; field < kVersusFields; ++field) {
            jobs.push_back(Versus(field % kCharacters + 1, (field + 2) % kCharacters + 1, field,
                                  field % kLevels + 1));
        }
        for (int character = 1; character <= kStoryCharacters; ++character) {
            jobs.push_back(Story(character, character));
        }
        return jobs;
    }
    for (int level = 1; level <= kLevels; ++level) {
        for (int field = 0; field < kVersusFields; ++field) {
            for (int p0 = 1; p0 <= kCharacters; ++p0) {
                for (int p1 = 1; p1 <= kCharacters; ++p1) {
                    jobs.push_back(Versus(p0, p1, field, level));
                }
            }
        }
    }
    for (int level = 1; level <= kLevels; ++level) {
        for (int character = 1; character <= kStoryCharacters; ++character) {
            jobs.push_back(Story(character, level));
        }
    }
    return jobs;
}

SoakSummary RunSoak(const std::vector<SoakJob>& jobs, const SoakOptions& options) {
    SoakSummary summary;
    BattleWatch watch(summary, options);
    std::optional<SyncTest> sync;
    if (options.syncDepth > 0) sync.emplace(options.syncDepth);
    syncTest = sync ? &*sync : nullptr;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const SoakJob& job = jobs[i];
        const uint32_t seed = JobSeed(options.seed, static_cast<int>(i));
        StartJob(job, seed, watch);
        if (job.kind == SoakJob::Kind::Versus) {
            RunVersusJob(job, seed, watch);
        } else {
            RunStoryJob(job, seed, watch);
        }
        FinishJob();
    }
    if (sync) summary.syncFramesChecked = sync->FramesChecked();
    syncTest = nullptr;
    sync.reset();
    ResetGameState();
    headless::Reset();
    return summary;
}

uint32_t JobSeed(uint32_t seed, int job) {
    return seed * 1000003u + static_cast<uint32_t>(job);
}

void PrintSummary(const SoakSummary& s, double wallSeconds, std::ostream& out) {
    out << "soak: " << s.battles << " battles (" << s.versusBattles << " versus, " << s.storyBattles
        << " story), " << s.frames << " frames simulated\n";
    out << "results: side 0 won " << s.side0Wins << ", side 1 won " << s.side1Wins << ", draws "
        << s.draws << "; " << s.timeOuts << " decided by time-out; " << s.undecided
        << " undecided\n";
    out << "story battles: won " << s.storyWon << ", lost " << s.storyLost << "; boss battles: won "
        << s.bossWon << ", lost " << s.bossLost << "\n";
    out << "slowest battle: " << s.slowestFrames << " frames (" << s.slowestBattle << ")\n";
    out << "invariant violations: " << s.violationCount << "\n";
    for (const Violation& v : s.firstViolations) {
        out << "  " << v.battle << ", frame " << v.frame << ": " << v.rule << " (" << v.detail
            << ")\n";
    }
    if (s.syncFramesChecked > 0) {
        out << "sync test: " << s.syncFramesChecked << " frames run ahead twice, "
            << s.syncMismatchCount << " battles whose runs differed\n";
        for (const Violation& v : s.firstSyncMismatches) {
            out << "  " << v.battle << ", frame " << v.frame << ": " << v.rule << " (" << v.detail
                << ")\n";
        }
    }
    const double rate = wallSeconds > 0 ? static_cast<double>(s.frames) / wallSeconds : 0;
    out << std::fixed << std::setprecision(1) << "wall time " << wallSeconds << " s, "
        << std::setprecision(0) << rate << " frames/s\n";
    out << (s.Passed() ? "soak passed" : "soak FAILED") << "\n";
}

}  // namespace soak
