// The sync test: before every battle frame it saves the game state, runs the next frames
// silently, loads the state back, runs the same frames again and compares the state hashes
// frame by frame. Online play goes back to saved states all the time; a value a frame changes
// that the saved state misses (or a frame that depends on something outside the state) makes
// the two runs differ, and the test names the first values that did. It also checks that frames
// run again leave no picture or sound loaded behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

struct SyncMismatch {
    int frame = 0;                    // the battle frame the runs started from (from 1)
    int after = 0;                    // how many frames into the runs the hashes first differed
    std::vector<std::string> values;  // "name: first run | second run", the first few
};

class SyncTest {
  public:
    explicit SyncTest(int depth);
    ~SyncTest();

    // Between battles: the frames of the next battle count from 1 again.
    void StartBattle();
    // After the battle: the journal of frames run again is closed; false (and a mismatch
    // noted) when handles were left loaded that no slot holds.
    bool EndBattle();

    const std::vector<SyncMismatch>& Mismatches() const { return mismatches_; }
    int64_t FramesChecked() const { return framesChecked_; }

  private:
    static void FrameStarts();
    void Check();

    int depth_;
    int frame_ = 0;
    bool differed_ = false;
    int64_t framesChecked_ = 0;
    std::vector<SyncMismatch> mismatches_;
};

}  // namespace soak
