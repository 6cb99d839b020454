#include "sync_test.h"

#include <set>

#include "battle/frame_loop.h"
#include "platform/headless/headless.h"
#include "platform/rerun.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "shell/pacing.h"

namespace soak {
namespace {

SyncTest* running = nullptr;
bool inside = false;  // a frame run by the test itself must not start another test
constexpr size_t kValuesShown = 6;

// The frames of one run from the same saved state: the hash after each, and the state after
// each for the report.
struct Run {
    std::vector<uint32_t> hashes;
    std::vector<SavedGameState> states;
};

Run RunAhead(int firstFrame, int depth) {
    Run run;
    for (int i = 0; i < depth; ++i) {
        rerun::StartFrame(firstFrame + i);
        const BattleStep step = RunBattleStep();
        run.hashes.push_back(GameStateHash(kStateHashLatest));
        run.states.emplace_back();
        SaveGameState(run.states.back());
        if (step != BattleStep::Present) break;
    }
    return run;
}

std::vector<std::string> Differences(const std::vector<std::string>& first,
                                     const std::vector<std::string>& second) {
    std::vector<std::string> shown;
    for (size_t i = 0; i < first.size() && i < second.size() && shown.size() < kValuesShown; ++i) {
        if (first[i] == second[i]) continue;
        const size_t equals = first[i].find('=');
        shown.push_back(first[i] + " | " + second[i].substr(equals + 1));
    }
    if (shown.empty()) shown.push_back("(the hashes differ, the values listed do not)");
    return shown;
}

// Picture and sound handles the backend holds that no slot names: what a run left behind.
int StrayHandles() {
    std::set<int> images;
    std::set<int> sounds;
    for (int handle : imageHandles) {
        if (!headless::ImagePath(handle).empty()) images.insert(handle);
    }
    for (int handle : soundHandles) {
        if (!headless::SoundPath(handle).empty()) sounds.insert(handle);
    }
    return headless::LiveImageCount() - int(images.size()) + headless::LiveSoundCount() -
           int(sounds.size());
}

}  // namespace

SyncTest::SyncTest(int depth) : depth_(depth) {
    running = this;
    SetFrameStartHook(FrameStarts);
}

SyncTest::~SyncTest() {
    SetFrameStartHook(nullptr);
    rerun::End();
    running = nullptr;
}

void SyncTest::StartBattle() {
    frame_ = 0;
    differed_ = false;
    rerun::Begin();
}

bool SyncTest::EndBattle() {
    rerun::End();
    const int stray = StrayHandles();
    if (stray == 0) return true;
    SyncMismatch leak;
    leak.frame = frame_;
    leak.values.push_back(std::to_string(stray) + " picture or sound handles loaded by no slot");
    mismatches_.push_back(std::move(leak));
    return false;
}

void SyncTest::FrameStarts() {
    if (!running || inside) return;
    // The battle loop's frames, the continue question's included (it runs inside them).
    if (currentScreen != kScreenBattle && currentScreen != kScreenContinue) return;
    // One difference per battle is enough to look into.
    if (running->differed_) return;
    inside = true;
    running->Check();
    inside = false;
}

void SyncTest::Check() {
    ++frame_;
    ++framesChecked_;
    // What the frames before this one did stands now: nothing goes back before this frame.
    rerun::FinishRerun();
    rerun::Confirm(frame_ - 1);
    SavedGameState start;
    SaveGameState(start);
    rerun::SetSilent(true);
    const Run first = RunAhead(frame_, depth_);
    LoadGameState(start);
    rerun::Rewind(frame_);
    const Run second = RunAhead(frame_, depth_);
    LoadGameState(start);
    rerun::Rewind(frame_);
    rerun::SetSilent(false);
    rerun::StartFrame(frame_);
    for (size_t i = 0; i < first.hashes.size() || i < second.hashes.size(); ++i) {
        const bool same = i < first.hashes.size() && i < second.hashes.size() &&
                          first.hashes[i] == second.hashes[i];
        if (same) continue;
        SyncMismatch mismatch;
        mismatch.frame = frame_;
        mismatch.after = int(i) + 1;
        if (i < first.states.size() && i < second.states.size()) {
            mismatch.values = Differences(DescribeSavedState(first.states[i]),
                                          DescribeSavedState(second.states[i]));
        } else {
            mismatch.values.push_back("one run left the battle before the other");
        }
        mismatches_.push_back(std::move(mismatch));
        differed_ = true;
        break;
    }
}

}  // namespace soak
