// Training: a versus battle against a dummy on side 1, with refills, saved positions, frame
// stepping and slow motion, recordings of the dummy's controls, and drawings of what the game
// tests hits with. It sits beside the game and reaches it only through its doors: the game
// state's save and load, one battle frame, and the start of a chosen battle.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "training/dummy.h"

namespace training {

enum class HpRefill : uint8_t {
    OnceFree,    // back to full once the side is free again after a hit (or a combo)
    AtKnockOut,  // hit points fall as in a battle and refill only when a hit would knock out
};
enum class GaugeRefill : uint8_t {
    Full,        // power and boost full whenever they are not being used
    AsTheyFall,  // as in a battle
};

struct TrainingSetup {
    int field = 0;
    int character[2] = {1, 2};
    DummyPlan dummy;
    HpRefill hp = HpRefill::OnceFree;
    GaugeRefill gauges = GaugeRefill::Full;
    bool shapes = false;
    bool recordAtStart = false;  // the player drives the dummy, recording, once the fight begins
};

// What a scripted run (the simulator) does on a frame, as the training keys would.
enum class Action : uint8_t {
    Reset,
    Save,
    Restore,
    Record,  // starts or stops recording into the chosen slot
    Freeze,  // time stands or runs again
    Step,    // time stands, and one frame runs
    Go,      // time runs again
    Speed1,
    Speed2,
    Speed4,
    ShapesOn,
    ShapesOff,
    Menu,
};
// Called while each frame is built (nullptr: none): adds the frame's scripted actions.
void SetScript(std::function<void(std::vector<Action>&)> script);

// Where the recordings are read and written; "" keeps them for this run only. Until set,
// RecordingsFolder().
void SetRecordingsFolder(std::optional<std::string> folder);

// From the title: both characters and the field chosen on the versus selection screens, then
// training until Escape. Returns with `gameState` 10 (back to the title) or 1 (window closed).
void RunTrainingFromTitle();

// Training with the fighters and the field already chosen.
void RunTrainingBattle(const TrainingSetup& setup);

}  // namespace training
