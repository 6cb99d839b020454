// skyduel-sim: runs the game on the scripted backend from a scenario file.
#include <iostream>
#include <string>

#include "replay/scenario.h"
#include "replay/scenario_file.h"
#include "runner.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: skyduel-sim SCENARIO\n";
        return 2;
    }
    std::string text;
    std::string error;
    if (!replay::ReadScenarioFile(argv[1], text, error)) {
        std::cerr << "skyduel-sim: cannot read " << argv[1] << " (" << error << ")\n";
        return 2;
    }
    sim::Scenario scenario;
    if (auto bad = sim::ParseScenario(text, scenario)) {
        std::cerr << argv[1] << ":" << bad->line << ": " << bad->message << "\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    return sim::RunScenario(scenario, std::cout);
}
