// Runs a parsed scenario on the headless backend.
#pragma once

#include <ostream>

#include "scenario.h"

namespace sim {

// Returns the simulator's exit status: 0 after a normal run.
int RunScenario(const Scenario& scenario, std::ostream& out);

// Name of a screen as the screen trace prints it.
const char* ScreenName(int screen);

}  // namespace sim
