// Runs a parsed scenario on the headless backend.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "replay/scenario.h"

namespace sim {

// The simulator runs the scenario language (src/replay/scenario.h): it names its types as its
// own.
using replay::BattleLine;
using replay::Checkpoint;
using replay::JoypadChange;
using replay::KeyHoldLine;
using replay::kMaxFrame;
using replay::NetLine;
using replay::PadHoldLine;
using replay::ParseError;
using replay::Scenario;
using replay::Screenshot;
using replay::StoryLine;
using replay::TrainingLine;

// Exit status when a recorded game's replay does not reach a checkpoint as it was recorded.
constexpr int kReplayDiverged = 3;
// Exit status when an online game ended otherwise than by a player leaving it: refused, the
// other player gone or silent, out of step, nobody there (the reason goes to stderr).
constexpr int kOnlineEndedEarly = 4;

// What a run went through, for tests that pin a whole game: each battle's frames, field,
// fighters and the hit points it ended with, and each change of screen.
struct BattleOutcome {
    int firstFrame = 0;
    int lastFrame = 0;
    int endedFrame = 0;  // the first frame on which the battle had ended (0: it never did)
    int field = 0;
    int character[2] = {};
    int startHp[2] = {};  // on the battle's first frame
    int hp[2] = {};       // on its last frame
};
struct ScreenChange {
    int frame;
    int gameState;
    std::string screen;
    int storyStep;  // -1 outside the story
};
struct RunSummary {
    int frames = 0;
    std::vector<BattleOutcome> battles;
    std::vector<ScreenChange> screens;
    int checksPassed = 0;
};

// Returns the simulator's exit status: 0 after a normal run, 1 when a screenshot could not be
// written, kReplayDiverged when a checkpoint differs or was never reached (what differs goes
// to stderr).
int RunScenario(const replay::Scenario& scenario, std::ostream& out, RunSummary* summary = nullptr);

// Name of a screen as the screen trace prints it.
const char* ScreenName(int screen);

}  // namespace sim
