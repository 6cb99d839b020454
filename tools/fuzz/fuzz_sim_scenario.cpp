// libFuzzer target over the scenario reader that skyduel-sim and the game's replay share: a
// scenario either reads or names its bad line (in printable text), what it reads stays within
// what the runner can take (no frame past the last the counters hold), and the replay's
// frame-by-frame input built from it answers within those bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "replay/scenario.h"
#include "replay/scripted_input.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckScenario(const replay::Scenario& scenario) {
    Check(scenario.frames >= 0 && scenario.frames <= replay::kMaxFrame && scenario.joypads >= 0);
    for (const replay::KeyHoldLine& hold : scenario.keys)
        Check(1 <= hold.first && hold.first <= hold.last && hold.last <= replay::kMaxFrame);
    for (const replay::PadHoldLine& hold : scenario.pads) {
        Check(1 <= hold.first && hold.first <= hold.last && hold.last <= replay::kMaxFrame);
        Check(hold.joypad == 1 || hold.joypad == 2);
    }
    for (int value : scenario.randomValues) Check(value >= 0);
    for (const replay::Screenshot& shot : scenario.screenshots) {
        Check(shot.frame >= 1 && shot.frame <= replay::kMaxFrame);
    }
    for (const replay::Checkpoint& check : scenario.checks) {
        Check(check.frame >= 1 && check.frame <= replay::kMaxFrame);
    }
    for (const replay::JoypadChange& change : scenario.joypadChanges) {
        Check(change.frame >= 1 && change.frame <= replay::kMaxFrame);
    }
    Check(!(scenario.battle && scenario.story));
}

// A message about a line shows nothing of it that a terminal could take for a command.
void CheckMessage(const std::string& message) {
    for (const char c : message) Check(c >= 0x20 && c < 0x7f);
}

// The replay asks for its frames in order, skipping some: each answer stays in bounds, and the
// same frame asked again answers the same.
void CheckReplayInput(const replay::Scenario& scenario) {
    replay::ScriptedInput input(scenario);
    int64_t frame = 1;
    for (int step = 0; step < 64 && frame <= input.LastNamedFrame(); ++step) {
        const replay::ScriptedFrame now = input.At(int(frame));
        Check(now.joypads >= 0 && now.joypads <= 1000);
        if (now.joypads < 2) Check(now.pads[1] == 0);
        if (now.joypads < 1) Check(now.pads[0] == 0);
        Check(input.At(int(frame)) == now);
        frame += 1 + frame / 3;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    replay::Scenario scenario;
    auto error = replay::ParseScenario(text, scenario);
    if (error) {
        Check(error->line >= 1 && !error->message.empty());
        CheckMessage(error->message);
        return 0;
    }
    CheckScenario(scenario);
    CheckReplayInput(scenario);
    return 0;
}
