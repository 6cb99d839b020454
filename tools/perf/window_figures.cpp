// The figures of the real window backend under a display (Xvfb on a machine without one), each
// beside what a bare SDL program takes for the same: start-up against a program that opens the
// same window, renderer and audio; the busiest battle frames against a bare replay of the same
// renderer calls; processor use while the title and a menu wait for input; battle set-up; peak
// memory. Not a test: `make bench` runs it (scripts/perf-figures.sh) and prints one table.
//
// The program is the game itself (the same game library and window backend as `skyduel`),
// watched from outside the game code: the backend's present hook times the frames, the
// linker routes the backend's SDL calls through draw_log_calls.cpp (which writes them down for
// the bare replay), and each run ends with the window-close event a player's click would post.
//
// Run without arguments it starts itself, and skyduel-perf-bare beside it, as children: every
// measurement runs in a fresh process, start-ups include loading the program and its
// libraries, and figures are medians of several runs, since the machines they run on are
// shared. The processor time of a frame is its main thread's, from one present to the next.
// `skyduel-perf-window --start-up-only` measures and prints the two start-up rows alone.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/session.h"
#include "busy_battle.h"
#include "draw_log_calls.h"
#include "frame_stats.h"
#include "platform/platform.h"
#include "platform/sdl/backend_state.h"
#include "platform/sdl/record.h"
#include "rollback_load.h"
#include "shell/entry.h"
#include "shell/globals.h"

extern char** environ;

namespace {

using perf::Ms;

constexpr uint64_t kSeed = 20240601;
constexpr int kStarts = 15;  // of each, interleaved: a millisecond moves the ratio by 0.06
constexpr int kIdleRuns = 3;
constexpr int kBattlePasses = 3;  // the costliest battles; the others run once
constexpr int kCostliest = 3;

// --- children ---------------------------------------------------------------------------

void EndRun() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// The line "VmHWM:   1234 kB" of /proc/self/status: the most memory the process has held.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// A start that ends at its first frame: "wall-ms processor-ms" to descriptor 3.
int StartOnly(int64_t processStartNs) {
    bool reported = false;
    sdlrecord::SetPresentHook([&](int) {
        if (reported) return;
        reported = true;
        dprintf(3, "%.3f %.3f\n", Ms(perf::WallNs() - processStartNs),
                Ms(perf::ProcessProcessorNs()));
        EndRun();
    });
    RunProgram();
    return 0;
}

// Processor use of the whole process over a stretch of wall time, from the present hook.
class IdleMeter {
  public:
    // After `settleNs`, measures for `lengthNs`; then `next` runs.
    void Arm(int64_t settleNs, int64_t lengthNs, std::function<void(double share)> next) {
        startNs_ = perf::WallNs() + settleNs;
        lengthNs_ = lengthNs;
        processorStart_ = -1;
        next_ = std::move(next);
    }
    void Frame() {
        if (!next_) return;
        const int64_t now = perf::WallNs();
        if (processorStart_ < 0) {
            if (now < startNs_) return;
            startNs_ = now;
            processorStart_ = perf::ProcessProcessorNs();
        } else if (now - startNs_ >= lengthNs_) {
            const double share =
                double(perf::ProcessProcessorNs() - processorStart_) / double(now - startNs_);
            auto next = std::move(next_);
            next_ = nullptr;
            next(share);
        }
    }

  private:
    int64_t startNs_ = 0, lengthNs_ = 0, processorStart_ = -1;
    std::function<void(double)> next_;
};

// The title waiting for input, then the versus menu of the title waiting: "title-share
// menu-share" to descriptor 3.
int TitleIdle() {
    constexpr int64_t kSettleNs = 1'000'000'000;  // the font lookup runs in this second
    constexpr int64_t kIdleNs = 5'000'000'000;
    IdleMeter meter;
    double titleShare = 0;
    meter.Arm(kSettleNs, kIdleNs, [&](double share) {
        titleShare = share;
        // The versus menu, as choosing "versus" opens it.
        titleMenuLevel = 1;
        titleCursorY = 174;
        meter.Arm(kSettleNs / 2, kIdleNs, [&](double menuShare) {
            dprintf(3, "%.5f %.5f\n", titleShare, menuShare);
            EndRun();
        });
    });
    sdlrecord::SetPresentHook([&](int) { meter.Frame(); });
    RunProgram();
    sdlrecord::SetPresentHook(nullptr);
    return 0;
}

std::vector<perf::BattleScene> Scenes() {
    // The two characters whose fourth specials fill all sixteen shot slots, on every versus
    // field (field 9 carries the staff roll), and the boss battle with its shot patterns.
    std::vector<perf::BattleScene> scenes;
    for (int field = 0; field <= 9; ++field) {
        scenes.push_back({"field " + std::to_string(field), field, 2, 5});
    }
    scenes.push_back({"boss", 10, 2, 6});
    return scenes;
}

std::string Folder(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

std::string self;  // this program's path

// Starts `program` with `args`; the child's descriptor 3 writes to a pipe whose text is
// returned. Empty when the child could not run.
std::string RunChild(const std::string& program, std::vector<std::string> args) {
    int report[2];
    if (pipe(report) != 0) return {};
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The reading end may itself be descriptor 3: closed first, then the writing end put there.
    posix_spawn_file_actions_addclose(&actions, report[0]);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    std::string text;
    if (failed == 0) {
        char chunk[512];
        ssize_t got = 0;
        while ((got = read(report[0], chunk, sizeof chunk)) > 0) text.append(chunk, size_t(got));
        waitpid(child, nullptr, 0);
    } else {
        std::fprintf(stderr, "skyduel-perf-window: cannot start %s\n", program.c_str());
    }
    close(report[0]);
    return text;
}

std::string Now() {
    return std::to_string(perf::WallNs());
}

struct BattleFigures {
    std::string name;
    double setupMs = 0, setupProcessorMs = 0;
    perf::FrameStats game;  // main-thread processor time per frame
    perf::FrameStats bare;  // the same frames replayed by skyduel-perf-bare
    double busySlots = 0;
    long peakKb = 0;
    // Game against bare, each run's own (both measured within seconds of each other, under the
    // same load): the mean and the 99th percentile.
    double ratio = 0, ratioP99 = 0;
};

// One battle kept busy, with its renderer calls written to `logPath` and then replayed bare
// (none of that without a path). Rolling back, online play's worst case goes with it: 8 frames
// rolled back and run again in silence before every frame.
BattleFigures MeasureBattle(const perf::BattleScene& scene, const std::string& logPath,
                            bool rollingBack) {
    constexpr int kWarmUpFrames = 30;  // after the count-down, before measuring
    constexpr int kMeasuredFrames = 240;
    BattleFigures figures;
    figures.name = scene.name;
    std::vector<double> frameMs;
    int frames = 0, fightingFrames = 0;
    int64_t busy = 0, lastProcessor = 0;
    bool ended = false;
    SeedRandomDraws(kSeed);
    if (!logPath.empty()) drawlog::StartLog(logPath.c_str());
    InitPlatform();
    perf::PrepareBattle(scene);
    if (rollingBack) perf::StartRollingBack();
    const int64_t start = perf::WallNs();
    const int64_t startProcessor = perf::ThreadProcessorNs();
    sdlrecord::SetPresentHook([&](int) {
        perf::KeepMovesFiring();
        const int64_t processor = perf::ThreadProcessorNs();
        const bool measured = ++frames > 1 && fightBegun && ++fightingFrames > kWarmUpFrames &&
                              int(frameMs.size()) < kMeasuredFrames;
        if (frames == 1) {
            figures.setupMs = Ms(perf::WallNs() - start);
            figures.setupProcessorMs = Ms(processor - startProcessor);
        }
        if (measured) {
            frameMs.push_back(Ms(processor - lastProcessor));
            busy += perf::BusyShotSlots();
        }
        const bool done = int(frameMs.size()) >= kMeasuredFrames;
        drawlog::NoteFrameEnd(measured, fightBegun && !done);
        if (done && !ended) {
            ended = true;
            EndRun();
        }
        lastProcessor = perf::ThreadProcessorNs();
    });
    RunBattleSession();
    sdlrecord::SetPresentHook(nullptr);
    if (rollingBack) perf::StopRollingBack();
    ShutdownPlatform();
    drawlog::StopLog();
    figures.game = perf::Summarise(frameMs);
    figures.busySlots = frameMs.empty() ? 0 : double(busy) / double(frameMs.size());
    figures.peakKb = PeakKilobytes();
    if (logPath.empty()) return figures;

    const std::string replay = RunChild(Folder(self) + "skyduel-perf-bare", {"--replay", logPath});
    std::sscanf(replay.c_str(), "%d %lf %lf %lf", &figures.bare.frames, &figures.bare.meanMs,
                &figures.bare.p99Ms, &figures.bare.maxMs);
    std::remove(logPath.c_str());
    return figures;
}

// The battles named, one line each to descriptor 3 ("--rolling-back" first: rolling back, with
// no replay).
int Battles(const std::string& logFolder, std::vector<std::string> names) {
    const bool rollingBack = !names.empty() && names.front() == "--rolling-back";
    if (rollingBack) names.erase(names.begin());
    for (const perf::BattleScene& scene : Scenes()) {
        if (std::find(names.begin(), names.end(), scene.name) == names.end()) continue;
        std::string file = scene.name;
        std::replace(file.begin(), file.end(), ' ', '-');
        const std::string log = rollingBack ? "" : logFolder + "/" + file + ".log";
        const BattleFigures f = MeasureBattle(scene, log, rollingBack);
        dprintf(3, "%s|%.3f %.3f %.4f %.4f %.4f %d %.4f %.4f %.4f %d %.2f %ld\n", f.name.c_str(),
                f.setupMs, f.setupProcessorMs, f.game.meanMs, f.game.p99Ms, f.game.maxMs,
                f.game.frames, f.bare.meanMs, f.bare.p99Ms, f.bare.maxMs, f.bare.frames,
                f.busySlots, f.peakKb);
    }
    return 0;
}

// --- the parent: runs, medians, the table --------------------------------------------------

struct Starts {
    std::vector<double> gameWall, gameProcessor, bareWall, bareProcessor;
};

Starts MeasureStarts() {
    Starts starts;
    for (int i = 0; i < kStarts; ++i) {
        double wall = 0, processor = 0;
        if (std::sscanf(RunChild(self, {"--start-only", Now()}).c_str(), "%lf %lf", &wall,
                        &processor) == 2) {
            starts.gameWall.push_back(wall);
            starts.gameProcessor.push_back(processor);
        }
        const std::string bare = RunChild(Folder(self) + "skyduel-perf-bare", {"--start", Now()});
        if (std::sscanf(bare.c_str(), "%lf %lf", &wall, &processor) == 2) {
            starts.bareWall.push_back(wall);
            starts.bareProcessor.push_back(processor);
        }
    }
    return starts;
}

std::map<std::string, std::vector<BattleFigures>> MeasureBattles(
    const std::vector<std::string>& names, std::map<std::string, std::vector<BattleFigures>> runs,
    bool rollingBack = false) {
    char folder[] = "/tmp/skyduel-perf-XXXXXX";
    if (!mkdtemp(folder)) return runs;
    std::vector<std::string> args{"--battles", folder};
    if (rollingBack) args.push_back("--rolling-back");
    args.insert(args.end(), names.begin(), names.end());
    const std::string text = RunChild(self, args);
    rmdir(folder);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        BattleFigures f;
        f.name = line.substr(0, bar);
        std::sscanf(line.c_str() + bar + 1, "%lf %lf %lf %lf %lf %d %lf %lf %lf %d %lf %ld",
                    &f.setupMs, &f.setupProcessorMs, &f.game.meanMs, &f.game.p99Ms, &f.game.maxMs,
                    &f.game.frames, &f.bare.meanMs, &f.bare.p99Ms, &f.bare.maxMs, &f.bare.frames,
                    &f.busySlots, &f.peakKb);
        std::fprintf(stderr,
                     "  %-8s set-up %6.1f ms (%5.1f processor) | frame %5.2f mean %5.2f p99 "
                     "%5.2f max | bare replay %5.2f mean %5.2f p99 (%d frames) | %4.1f shot "
                     "slots busy\n",
                     f.name.c_str(), f.setupMs, f.setupProcessorMs, f.game.meanMs, f.game.p99Ms,
                     f.game.maxMs, f.bare.meanMs, f.bare.p99Ms, f.bare.frames, f.busySlots);
        if (f.bare.meanMs > 0) f.ratio = f.game.meanMs / f.bare.meanMs;
        if (f.bare.p99Ms > 0) f.ratioP99 = f.game.p99Ms / f.bare.p99Ms;
        runs[f.name].push_back(f);
    }
    return runs;
}

// A battle's figures over its runs: the median of each.
BattleFigures MedianOf(const std::vector<BattleFigures>& runs) {
    BattleFigures median = runs.front();
    auto of = [&](auto field) {
        std::vector<double> values;
        for (const BattleFigures& run : runs) values.push_back(field(run));
        return perf::Median(values);
    };
    median.setupMs = of([](const BattleFigures& f) { return f.setupMs; });
    median.setupProcessorMs = of([](const BattleFigures& f) { return f.setupProcessorMs; });
    median.game.meanMs = of([](const BattleFigures& f) { return f.game.meanMs; });
    median.game.p99Ms = of([](const BattleFigures& f) { return f.game.p99Ms; });
    median.bare.meanMs = of([](const BattleFigures& f) { return f.bare.meanMs; });
    median.bare.p99Ms = of([](const BattleFigures& f) { return f.bare.p99Ms; });
    median.busySlots = of([](const BattleFigures& f) { return f.busySlots; });
    median.ratio = of([](const BattleFigures& f) { return f.ratio; });
    median.ratioP99 = of([](const BattleFigures& f) { return f.ratioP99; });
    long peak = 0;
    for (const BattleFigures& run : runs) peak = std::max(peak, run.peakKb);
    median.peakKb = peak;
    return median;
}

const char* Met(bool met) {
    return met ? "yes" : "**no**";
}

// The two start-up rows of the table.
void PrintStarts(const Starts& starts) {
    const double gameStart = perf::Median(starts.gameProcessor);
    const double bareStart = perf::Median(starts.bareProcessor);
    std::printf(
        "| Start-up processor time, process start to the first title frame (all threads), "
        "against a bare SDL program opening the same window, renderer and audio (medians of %d "
        "starts each) | %.0f ms against %.0f ms: %.2f times | <= 1.3 times | %s |\n",
        kStarts, gameStart, bareStart, bareStart > 0 ? gameStart / bareStart : 0,
        Met(bareStart > 0 && gameStart <= 1.3 * bareStart));
    const double gameWall = perf::Median(starts.gameWall);
    std::printf(
        "| Start-up wall time to the first title frame (median of %d; the bare program: %.0f "
        "ms) | %.0f ms | < 200 ms on an idle machine | %s |\n",
        kStarts, perf::Median(starts.bareWall), gameWall, Met(gameWall < 200));
}

int AllFigures() {
    const Starts starts = MeasureStarts();

    std::vector<double> titleShares, menuShares;
    for (int i = 0; i < kIdleRuns; ++i) {
        double title = 0, menu = 0;
        if (std::sscanf(RunChild(self, {"--title-idle"}).c_str(), "%lf %lf", &title, &menu) == 2) {
            titleShares.push_back(title);
            menuShares.push_back(menu);
        }
    }

    // Every battle once, then the costliest again.
    std::vector<std::string> names;
    for (const perf::BattleScene& scene : Scenes()) names.push_back(scene.name);
    std::map<std::string, std::vector<BattleFigures>> runs = MeasureBattles(names, {});
    if (runs.empty()) return 1;
    std::vector<std::string> costliest;
    for (const auto& [name, list] : runs) costliest.push_back(name);
    std::sort(costliest.begin(), costliest.end(), [&](const std::string& a, const std::string& b) {
        return runs[a].front().game.p99Ms > runs[b].front().game.p99Ms;
    });
    costliest.resize(std::min<size_t>(costliest.size(), kCostliest));
    for (int pass = 1; pass < kBattlePasses; ++pass) runs = MeasureBattles(costliest, runs);

    std::vector<BattleFigures> battles;
    auto busiestOf = [&] {
        battles.clear();
        for (const auto& [name, list] : runs) battles.push_back(MedianOf(list));
        return *std::max_element(battles.begin(), battles.end(), [](const auto& a, const auto& b) {
            return a.game.p99Ms < b.game.p99Ms;
        });
    };
    // The battle reported is a median of as many runs as the costliest: one measured once may
    // come out on top by a single unlucky run once the others' medians are in.
    for (int round = 0; round < kCostliest; ++round) {
        const std::string name = busiestOf().name;
        if (int(runs[name].size()) >= kBattlePasses) break;
        while (int(runs[name].size()) < kBattlePasses) {
            const size_t before = runs[name].size();
            runs = MeasureBattles({name}, runs);
            if (runs[name].size() == before) break;
        }
    }
    const BattleFigures busiest = busiestOf();
    const BattleFigures& slowestSetup = *std::max_element(
        battles.begin(), battles.end(),
        [](const auto& a, const auto& b) { return a.setupProcessorMs < b.setupProcessorMs; });
    double worstRatio = 0;
    std::string worstRatioName;
    long peakKb = 0;
    for (const BattleFigures& b : battles) {
        if (b.ratio > worstRatio) {
            worstRatio = b.ratio;
            worstRatioName = b.name;
        }
        peakKb = std::max(peakKb, b.peakKb);
    }

    const double ratio = busiest.ratio;
    const double ratioP99 = busiest.ratioP99;
    std::printf(
        "| Busiest battle frame, software renderer, processor time of the frame (worst of %zu "
        "battles: %s, %.1f shot slots busy on average; median of %d runs) | %.2f ms mean, %.2f "
        "ms 99th percentile | <= 1.0 ms mean, <= 1.5 ms 99th percentile | %s |\n",
        battles.size(), busiest.name.c_str(), busiest.busySlots, int(runs[busiest.name].size()),
        busiest.game.meanMs, busiest.game.p99Ms,
        Met(busiest.game.meanMs <= 1.0 && busiest.game.p99Ms <= 1.5));
    std::printf(
        "| The same frames replayed by a bare SDL program (skyduel-perf-bare: the renderer calls "
        "alone), and the game against it (each run's own ratio, median) | bare %.2f ms mean, "
        "%.2f ms 99th percentile; game / bare %.2f mean, %.2f 99th percentile (the highest mean "
        "ratio of all %zu battles: %.2f, %s) | <= 1.1 | %s |\n",
        busiest.bare.meanMs, busiest.bare.p99Ms, ratio, ratioP99, battles.size(), worstRatio,
        worstRatioName.c_str(), Met(ratio <= 1.1));
    // Online play's worst case: the busiest battle, 8 frames rolled back before every frame.
    const auto rolled = MeasureBattles({busiest.name}, {}, true);
    if (!rolled.empty()) {
        const BattleFigures& r = rolled.begin()->second.front();
        std::printf(
            "| Battle frame with an 8-frame rollback before every frame, software renderer, "
            "processor time (%s, rolling back) | %.2f ms mean, %.2f ms 99th percentile | <= 4 ms "
            "| %s |\n",
            r.name.c_str(), r.game.meanMs, r.game.p99Ms, Met(r.game.p99Ms <= 4.0));
    }
    PrintStarts(starts);
    std::printf(
        "| Battle set-up, start of the battle to its first frame (slowest of %zu: %s) | %.0f ms "
        "(%.0f ms processor) | - | - |\n",
        battles.size(), slowestSetup.name.c_str(), slowestSetup.setupMs,
        slowestSetup.setupProcessorMs);
    std::printf("| Peak memory (max RSS) of a run of all %zu battles | %.1f MB | < 100 MB | %s |\n",
                battles.size(), peakKb / 1024.0, Met(peakKb < 100 * 1024));
    const double title = perf::Median(titleShares);
    const double menu = perf::Median(menuShares);
    std::printf(
        "| Processor use while the title waits for input, all threads / wall (median of %d runs "
        "of 5 s) | %.2f%% of one core | <= 2%% | %s |\n",
        kIdleRuns, title * 100, Met(title <= 0.02));
    std::printf(
        "| Processor use while the title's versus menu waits for input (median of %d runs of "
        "5 s) | %.2f%% of one core | <= 2%% | %s |\n",
        kIdleRuns, menu * 100, Met(menu <= 0.02));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    char path[4096] = {};
    if (readlink("/proc/self/exe", path, sizeof path - 1) <= 0) return 1;
    self = path;
    if (argc >= 3 && std::strcmp(argv[1], "--start-only") == 0) {
        return StartOnly(std::atoll(argv[2]));
    }
    if (argc >= 2 && std::strcmp(argv[1], "--title-idle") == 0) return TitleIdle();
    if (argc >= 3 && std::strcmp(argv[1], "--battles") == 0) {
        return Battles(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    // Only the start-up rows, for a quick look at the start alone.
    if (argc >= 2 && std::strcmp(argv[1], "--start-up-only") == 0) {
        PrintStarts(MeasureStarts());
        return 0;
    }
    return AllFigures();
}
