/*
 * Compares recorded checkpoints with the fields a replay yields at the same frames and words the
 * outcome. The constructor sorts the checkpoints by frame, and Check then moves `next_` forward
 * past those that hold. The first mismatch sets `diverged_` and leaves `next_` on it, which
 * NextFrame and Failure rely on.
 */
#include "replay/checkpoint_replay.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "archive/shown_text.h"
#include "shell/checkpoint.h"

namespace replay {

bool CheckpointHolds(const std::string& recorded, const std::string& now) {
    std::istringstream nowWords(now);
    std::vector<std::string> replayed{std::istream_iterator<std::string>(nowWords), {}};
    std::istringstream words(recorded);
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        // The name keeps its '=' so that "hp=" cannot match a word such as "hp0=5".
        const std::string name = word.substr(0, equals + 1);
        auto same = std::find_if(replayed.begin(), replayed.end(), [&](const std::string& w) {
            return w.compare(0, name.size(), name) == 0;
        });
        if (same == replayed.end() || *same != word) return false;
    }
    return true;
}

CheckpointReplay::CheckpointReplay(std::vector<replay::Checkpoint> checks)
    : checks_(std::move(checks)) {
    // Stable, so checkpoints of the same frame stay in the order given.
    std::stable_sort(
        checks_.begin(), checks_.end(),
        [](const replay::Checkpoint& a, const replay::Checkpoint& b) { return a.frame < b.frame; });
}

bool CheckpointReplay::Check(int frame, uint64_t draws) {
    // A loop, since one frame may have several checkpoints. With the next one at frame 40, a call
    // for frame 39 passes without comparing and a call for 41 fails as skipped.
    while (!diverged_ && next_ < checks_.size() && checks_[next_].frame <= frame) {
        const replay::Checkpoint& check = checks_[next_];
        const std::string now = CheckpointFields(draws);
        if (check.frame != frame || !CheckpointHolds(check.fields, now)) {
            diverged_ = true;
            replayed_ = check.frame == frame ? now : "(frame skipped)";
            return false;
        }
        ++next_;
    }
    return !diverged_;
}

int CheckpointReplay::NextFrame() const {
    // 0 means that no checkpoint is left.
    return next_ < checks_.size() ? checks_[next_].frame : 0;
}

std::string CheckpointReplay::Failure(int frames) const {
    if (next_ == checks_.size()) return "";
    const replay::Checkpoint& check = checks_[next_];
    if (diverged_) {
        return "the replay differs from the recording at frame " + std::to_string(check.frame) +
               "\n  recorded: " + gamefiles::ShownText(check.fields) +
               "\n  replayed: " + replayed_ + "\n";
    }
    return "the replay ended after " + std::to_string(frames) +
           " frames, before the checkpoint of frame " + std::to_string(check.frame) + "\n";
}

}  // namespace replay
