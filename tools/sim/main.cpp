// skyduel-sim: runs the game on the scripted backend from a scenario file.
#include <csignal>
#include <iostream>
#include <string>

#include "replay/scenario.h"
#include "replay/scenario_file.h"
#include "runner.h"
#include "screenshot_places.h"

namespace {

constexpr const char* kUsage =
    "usage: skyduel-sim [--screenshots FOLDER] SCENARIO\n"
    "Plays the game on the scripted backend from a scenario file (or a recording made with\n"
    "skyduel --record); docs/SIMULATOR.md lists its lines. --screenshots writes the screenshot\n"
    "lines' pictures into FOLDER (a recording's are written nowhere else). Exit status: 0 after\n"
    "a normal run, 1 when a screenshot could not be written, 2 for a bad scenario, 3 when a\n"
    "recording's checkpoint differs.\n";

struct Arguments {
    std::string scenario;
    std::string screenshots;  // the folder given with --screenshots, or ""
};

// False for anything but [--screenshots FOLDER] SCENARIO. A file whose name starts with a dash
// is still reachable as ./-name.
bool ReadArguments(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--screenshots" && i + 1 < argc && argv[i + 1][0] != '-' &&
            argv[i + 1][0] != '\0' && arguments.screenshots.empty()) {
            arguments.screenshots = argv[++i];
        } else if (word.rfind("--screenshots=", 0) == 0 && word.size() > 14 &&
                   arguments.screenshots.empty()) {
            arguments.screenshots = word.substr(14);
        } else if (!word.empty() && word[0] != '-' && arguments.scenario.empty()) {
            arguments.scenario = word;
        } else {
            return false;
        }
    }
    return !arguments.scenario.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit (ulimit -f) makes a screenshot or a recording fail where it is written
    // instead of ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    Arguments arguments;
    if (!ReadArguments(argc, argv, arguments)) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string& path = arguments.scenario;
    // Only a regular file: a FIFO nobody writes into would hold the simulator for ever.
    std::string text;
    std::string why;
    if (!replay::ReadScenarioFile(path, text, why)) {
        std::cerr << "skyduel-sim: cannot read " << path << " (" << why << ")\n";
        return 2;
    }
    replay::Scenario scenario;
    if (auto error = replay::ParseScenario(text, scenario)) {
        std::cerr << path << ":" << error->line << ": " << error->message << "\n";
        return 2;
    }
    if (auto endless = replay::NeverEnds(scenario)) {
        std::cerr << "skyduel-sim: " << path << " would run for ever: " << *endless << "\n";
        return 2;
    }
    const bool shotsLeftOut = !sim::PlaceScreenshots(scenario, arguments.screenshots, path);
    std::ios::sync_with_stdio(false);
    const int status = sim::RunScenario(scenario, std::cout);
    return status == 0 && shotsLeftOut ? 1 : status;
}
