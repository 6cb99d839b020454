// skyduel-sim: runs the game on the scripted backend from a scenario file.
#include <fstream>
#include <iostream>
#include <sstream>

#include "runner.h"
#include "scenario.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: skyduel-sim SCENARIO\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::cerr << "skyduel-sim: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    sim::Scenario scenario;
    if (auto error = sim::ParseScenario(text.str(), scenario)) {
        std::cerr << argv[1] << ":" << error->line << ": " << error->message << "\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    return sim::RunScenario(scenario, std::cout);
}
