// The rollback core of online play. Both machines run the same frames with the same inputs;
// a frame's inputs are its two sides' bits (net/protocol.h). Outside the battle every frame
// waits until both are known (lockstep: a few frames of delay do not matter in a menu). In the
// battle a frame runs as soon as this machine's own input is known, on a guess of the other
// side's (its last known input); when the real input arrives and differs, the core loads the
// state saved before that frame, runs the frames since again in silence and goes on from the
// present. It talks to the game through three doors only: save the game state, load it, and
// run one battle frame with both sides' inputs given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "net/protocol.h"
#include "shell/game_state.h"
#include "shell/input.h"

namespace net {

// Frames a battle frame may run ahead of the other side's last known input.
constexpr int kMaxRollback = 8;

PlayerInput RecordOf(InputBits bits);
InputBits BitsOf(const PlayerInput& record, bool leave);

struct CoreConfig {
    int localSide = 0;
    uint8_t inputDelay[2] = {2, 2};     // by side: its inputs for frames 1..delay are empty
    uint8_t computerLevel[2] = {0, 0};  // by side
};

// How the rollback went, for the overlay and the simulator.
struct CoreFigures {
    int64_t rollbacks = 0;
    int64_t framesRunAgain = 0;
    int deepestRollback = 0;
    int lastRollback = 0;  // frames the last rollback ran again
};

class RollbackCore {
  public:
    explicit RollbackCore(const CoreConfig& config);

    // Inputs. A side's frames are known contiguously from 1; bits for a frame already known
    // are ignored (a duplicate packet), so the first word for a frame stands.
    void AddInput(int side, uint32_t frame, InputBits bits);
    uint32_t KnownThrough(int side) const { return known_[side]; }
    InputBits Input(int side, uint32_t frame) const;

    // The frame about to run: called at the start of every frame of the session. False when it
    // cannot run yet (lockstep waiting for the other side, the rollback window full, or a frame
    // that would leave the battle on guessed input): call again once more input has arrived.
    // True: the controls of the frame are installed and the game runs it.
    bool Prepare(bool battleFrame);
    // The frame that will run (or ran last), from 1.
    uint32_t Frame() const { return lastRun_; }
    // Frames whose inputs and state are settled on both machines.
    uint32_t Settled() const { return settled_; }
    // After the session's last frame: settles what can be settled and closes the battle.
    void Finish();
    // A spectator that starts from the game as it stands after `frame`: the frames through it
    // are settled and behind it, their inputs never needed; the next to run is frame + 1.
    void StartAfter(uint32_t frame);

    // Called for every settled frame in order, with both sides' input bits of the frame and
    // the game state after it loaded.
    using SettledHook = std::function<void(uint32_t frame, const InputBits (&bits)[2])>;
    void SetSettledHook(SettledHook hook) { settledHook_ = std::move(hook); }
    const SharedControls& Controls() const { return controls_; }
    const CoreFigures& Figures() const { return figures_; }

  private:
    static constexpr uint32_t kRing = 1024;  // frames of input kept (well beyond kFrameWindow)
    static constexpr uint32_t kSaved = 16;   // saved states kept, by frame

    InputBits BestInput(int side, uint32_t frame) const;
    void UseInputs(uint32_t frame);
    void RunAgainFrom(uint32_t frame);
    void Settle();
    void SettleFrame(uint32_t frame);
    bool TrialLeaves(uint32_t frame);
    void StartBattle(uint32_t frame);
    void EndBattle();
    SavedGameState& SavedBefore(uint32_t frame) { return saved_[frame % kSaved]; }

    CoreConfig config_;
    std::vector<InputBits> inputs_[2];  // by frame % kRing
    std::vector<uint32_t> frameOf_[2];  // the frame each slot of inputs_ holds (0: none)
    uint32_t known_[2] = {0, 0};
    std::vector<InputBits> used_;  // the other side's bits each frame last ran with
    uint32_t remoteSide_ = 1;
    uint32_t lastRun_ = 0;
    uint32_t settled_ = 0;
    uint32_t firstWrong_ = 0;  // earliest frame that ran on a wrong guess (0: none)
    bool inBattle_ = false;
    uint32_t battleStart_ = 0;
    std::array<SavedGameState, kSaved> saved_;
    SavedGameState scratch_;
    SharedControls controls_{};
    CoreFigures figures_;
    SettledHook settledHook_;
};

}  // namespace net
