// libFuzzer target over skyduel-sim's scenario reader: a scenario either reads or names its bad
// line, and what it reads stays within what the runner can take.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scenario.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckScenario(const sim::Scenario& scenario) {
    Check(scenario.frames >= 0 && scenario.joypads >= 0);
    for (const sim::KeyHoldLine& hold : scenario.keys)
        Check(1 <= hold.first && hold.first <= hold.last);
    for (const sim::PadHoldLine& hold : scenario.pads) {
        Check(1 <= hold.first && hold.first <= hold.last);
        Check(hold.joypad == 1 || hold.joypad == 2);
    }
    for (int value : scenario.randomValues) Check(value >= 0);
    for (const sim::Screenshot& shot : scenario.screenshots) Check(shot.frame >= 1);
    Check(!(scenario.battle && scenario.story));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::Scenario scenario;
    auto error = sim::ParseScenario(text, scenario);
    if (error) {
        Check(error->line >= 1 && !error->message.empty());
        return 0;
    }
    CheckScenario(scenario);
    return 0;
}
