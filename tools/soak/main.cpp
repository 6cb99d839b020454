// skyduel-soak: computer-against-computer battles over every pair, field and level and every
// story battle, with the battle state checked after every frame. Exit status 0 when every
// battle kept the rules and ended, 1 otherwise, 2 for a bad command line.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "archive/files.h"
#include "platform/headless/headless.h"
#include "soak_run.h"

namespace {

void Usage(std::ostream& out) {
    out << "usage: skyduel-soak [--seed N] [--quick] [--verbose] [--synctest N]\n"
           "  --seed N      vary the battles (default 1); each battle's seed follows from it\n"
           "  --quick       a short subset: each field once, each story once\n"
           "  --verbose     one line per battle\n"
           "  --synctest N  before every battle frame, run N frames, go back, run them again\n"
           "                and compare the states (what online play's rollback relies on)\n";
}

bool ParseSeed(const std::string& text, uint32_t& seed) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const unsigned long value = std::stoul(text);
    if (value > 0xffffffffUL) return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

// How far the sync test runs ahead: 1..60 frames.
bool ParseDepth(const std::string& text, int& depth) {
    uint32_t value = 0;
    if (!ParseSeed(text, value) || value < 1 || value > 60) return false;
    depth = static_cast<int>(value);
    return true;
}

// The battles load the generated game files (their absence would not change a battle, but the
// soak should run what the game runs): from the working folder when it has them, otherwise from
// beside the program, where the build puts them.
void UseGameFiles(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists("DATA", error) || fs::exists("DATA.jka", error)) return;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) program = fs::absolute(argv0, error);
    const fs::path folder = program.parent_path();
    if (fs::exists(folder / "DATA", error) || fs::exists(folder / "DATA.jka", error)) {
        gamefiles::SetBaseFolder(folder.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    soak::SoakOptions options;
    options.log = &std::cout;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            quick = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--seed" && i + 1 < argc && ParseSeed(argv[i + 1], options.seed)) {
            ++i;
        } else if (arg == "--synctest" && i + 1 < argc &&
                   ParseDepth(argv[i + 1], options.syncDepth)) {
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return 0;
        } else {
            std::cerr << "skyduel-soak: unknown or incomplete option \"" << arg << "\"\n";
            Usage(std::cerr);
            return 2;
        }
    }
    std::ios::sync_with_stdio(false);
    UseGameFiles(argv[0]);
    headless::SetQuiet(true);
    const auto jobs = soak::SoakPlan(quick);
    std::cout << "skyduel-soak: seed " << options.seed << (quick ? ", quick" : "")
              << (options.syncDepth ? ", sync test " + std::to_string(options.syncDepth) : "")
              << ", " << jobs.size() << " runs\n"
              << std::flush;
    const auto start = std::chrono::steady_clock::now();
    const soak::SoakSummary summary = soak::RunSoak(jobs, options);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    soak::PrintSummary(summary, wall.count(), std::cout);
    std::cout.flush();
    return summary.Passed() ? 0 : 1;
}
