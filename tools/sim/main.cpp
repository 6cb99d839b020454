// skyduel-sim: runs the game on the scripted backend from a scenario file.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "archive/load_budgets.h"
#include "replay/scenario.h"
#include "runner.h"

namespace {

// The scenario's text, read up to its budget: a larger file is refused rather than held. A pipe
// (`skyduel-sim <(...)`) is read like a file: the one who names it is the one who feeds it.
std::optional<std::string> ReadScenarioFile(const char* path, std::string& why) {
    struct stat info {};
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        why = "a folder";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = "cannot open it";
        return std::nullopt;
    }
    const gamefiles::FileBudget& budget = gamefiles::kScenarioFile;
    std::string text;
    char block[65536];
    while (file.read(block, sizeof block), file.gcount() > 0) {
        text.append(block, size_t(file.gcount()));
        if (text.size() > budget.maxBytes) {
            why = "more than " + gamefiles::SizeText(budget.maxBytes) + ", the limit for " +
                  budget.kind;
            return std::nullopt;
        }
    }
    return text;
}

}  // namespace

constexpr const char* kUsage =
    "usage: skyduel-sim SCENARIO\n"
    "Plays the game on the scripted backend from a scenario file (or a recording made with\n"
    "skyduel --record); docs/SIMULATOR.md lists its lines. Exit status: 0 after a normal run,\n"
    "1 when a screenshot could not be written, 2 for a bad scenario, 3 when a recording's\n"
    "checkpoint differs.\n";

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // A file whose name starts with a dash is still reachable as ./-name.
    if (argc != 2 || first.empty() || first[0] == '-') {
        std::cerr << kUsage;
        return 2;
    }
    std::string why;
    std::optional<std::string> text = ReadScenarioFile(argv[1], why);
    if (!text) {
        std::cerr << "skyduel-sim: cannot read " << argv[1] << " (" << why << ")\n";
        return 2;
    }
    replay::Scenario scenario;
    if (auto error = replay::ParseScenario(*text, scenario)) {
        std::cerr << argv[1] << ":" << error->line << ": " << error->message << "\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    return sim::RunScenario(scenario, std::cout);
}
