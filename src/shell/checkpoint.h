// A short text that pins where the game is and what its state holds after a presented frame.
// A recorded game writes it now and then beside the input; replaying the input must give the
// same text at the same frames, or the replay has gone another way.
#pragma once

#include <cstdint>
#include <string>

struct CheckpointPlace {
    int16_t gameState;
    int screen;
    int16_t storyStep;  // -1 outside the story

    bool operator==(const CheckpointPlace&) const = default;
};

// Where the game is now: the mode, the screen whose loop runs and, in the story, the step.
CheckpointPlace CurrentCheckpointPlace();

// "gameState=.. screen=.. step=.. draws=.. hp=..,.. state=........ state2=........": the place,
// how many random draws the game has made (`draws`, counted by the platform), both fighters' hit
// points and two hashes of the game state (shell/game_state.h): `state`, its first version,
// which older recordings name alone, and `state2`, the whole state.
std::string CheckpointFields(uint64_t draws);

// Which presented frames get a checkpoint: every screen change and every second of play.
class CheckpointSchedule {
  public:
    static constexpr int kEveryFrames = 60;
    bool Due(int frame);

  private:
    bool started_ = false;
    CheckpointPlace last_{};
};
