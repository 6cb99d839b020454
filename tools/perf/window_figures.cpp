// The figures of the real window backend under a display (Xvfb on a machine without one):
// start-up time to the first title frame, processor use while the title waits for input, the
// set-up and drawing time of the busiest battles against a bare clear-and-present frame, and
// the peak memory. Not a test: `make bench` runs it (scripts/perf-figures.sh).
//
// The program is the game itself (the same game library and window backend as `skyduel`),
// watched from outside the game code: the linker routes the backend's SDL_RenderPresent and
// SDL_Delay calls through the two functions at the end of this file, which time the frames and
// end each run by posting the window-close event a player's click would post.
//
// Run without arguments it starts itself again as children (a few that stop at the first
// frame, then one that measures everything), so the start-up time includes loading the
// program and its libraries.
#include <SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/session.h"
#include "busy_battle.h"
#include "rollback_load.h"
#include "platform/platform.h"
#include "shell/entry.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double Ms(int64_t ns) {
    return double(ns) / 1e6;
}

// What the two routed SDL calls report to.
std::function<void()> onPresent;
int64_t sleptNs = 0;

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

int64_t ProcessorNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ns = [](const timeval& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_usec * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

const char* Met(bool met) {
    return met ? "yes" : "**no**";
}

// --- the title: start-up and processor use while it waits ---------------------------------

struct TitleFigures {
    double startupMs = 0;
    double startupProcessorMs = 0;  // all the process's threads, up to the first frame
    double idleShare = 0;           // processor time / wall time
};

TitleFigures MeasureTitle(int64_t processStartNs) {
    constexpr int64_t kSettleNs = 1'000'000'000;
    constexpr int64_t kIdleNs = 10'000'000'000;
    TitleFigures figures;
    int frames = 0;
    int64_t idleStart = 0, processorStart = 0;
    onPresent = [&] {
        const int64_t now = NowNs();
        if (++frames == 1) {
            figures.startupMs = Ms(now - processStartNs);
            figures.startupProcessorMs = Ms(ProcessorNs());
            idleStart = now + kSettleNs;
        } else if (processorStart == 0 && now >= idleStart) {
            idleStart = now;
            processorStart = ProcessorNs();
        } else if (processorStart != 0 && now - idleStart >= kIdleNs) {
            figures.idleShare = double(ProcessorNs() - processorStart) / double(now - idleStart);
            onPresent = nullptr;
            EndRun();
        }
    };
    RunProgram();
    onPresent = nullptr;
    return figures;
}

// A start that ends at its first frame: only the start-up time, written to descriptor 3 as
// "wall-ms processor-ms".
int MeasureStartOnly(int64_t processStartNs) {
    onPresent = [&] {
        const int64_t now = NowNs();
        dprintf(3, "%.3f %.3f\n", Ms(now - processStartNs), Ms(ProcessorNs()));
        onPresent = nullptr;
        EndRun();
    };
    RunProgram();
    return 0;
}

struct StartSample {
    double wallMs = 0;
    double processorMs = 0;
};

// --- battles: set-up time and the time each frame takes -----------------------------------

// Processor time of the calling thread. The drawing is all done on the main thread by the
// software renderer, so this is the frame's own cost, free of the pacing's waits and of the
// time other programs on a loaded machine take the processor away.
int64_t ThreadProcessorNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct FrameStats {
    double meanMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

FrameStats Summarise(std::vector<double> frameMs) {
    FrameStats stats;
    if (frameMs.empty()) return stats;
    double sum = 0;
    for (double ms : frameMs) sum += ms;
    std::sort(frameMs.begin(), frameMs.end());
    stats.meanMs = sum / double(frameMs.size());
    stats.p99Ms = frameMs[std::min(frameMs.size() - 1, size_t(0.99 * double(frameMs.size())))];
    stats.maxMs = frameMs.back();
    return stats;
}

struct SceneFigures {
    std::string name;
    double setupMs = 0;
    double setupProcessorMs = 0;  // main thread
    FrameStats processor;         // main-thread processor time per frame
    FrameStats wall;              // wall time per frame less the pacing's waits
    double busySlots = 0;
};

// Times frames from one present to the next.
class FrameTimer {
  public:
    void Start() {
        lastWall_ = NowNs();
        lastProcessor_ = ThreadProcessorNs();
        sleptAtLast_ = sleptNs;
    }
    void Lap(bool keep) {
        const int64_t wall = NowNs();
        const int64_t processor = ThreadProcessorNs();
        if (keep) {
            processorMs_.push_back(Ms(processor - lastProcessor_));
            wallMs_.push_back(Ms(wall - lastWall_ - (sleptNs - sleptAtLast_)));
        }
        lastWall_ = wall;
        lastProcessor_ = processor;
        sleptAtLast_ = sleptNs;
    }
    int Kept() const { return int(processorMs_.size()); }
    void Report(SceneFigures& figures) const {
        figures.processor = Summarise(processorMs_);
        figures.wall = Summarise(wallMs_);
    }

  private:
    int64_t lastWall_ = 0, lastProcessor_ = 0, sleptAtLast_ = 0;
    std::vector<double> processorMs_, wallMs_;
};

SceneFigures MeasureBattle(const perf::BattleScene& scene, bool rollingBack = false) {
    constexpr int kWarmUpFrames = 30;  // after the count-down, before measuring
    constexpr int kMeasuredFrames = 240;
    SceneFigures figures;
    figures.name = scene.name;
    FrameTimer timer;
    int frames = 0, fightingFrames = 0;
    int64_t busy = 0;
    InitPlatform();
    perf::PrepareBattle(scene);
    if (rollingBack) perf::StartRollingBack();
    const int64_t start = NowNs();
    const int64_t startProcessor = ThreadProcessorNs();
    sleptNs = 0;
    onPresent = [&] {
        perf::KeepMovesFiring();
        if (++frames == 1) {
            figures.setupMs = Ms(NowNs() - start - sleptNs);
            figures.setupProcessorMs = Ms(ThreadProcessorNs() - startProcessor);
            timer.Start();
            return;
        }
        const bool keep = fightBegun && ++fightingFrames > kWarmUpFrames;
        timer.Lap(keep);
        if (keep) busy += perf::BusyShotSlots();
        if (timer.Kept() == kMeasuredFrames) {
            onPresent = nullptr;
            EndRun();
        }
    };
    RunBattleSession();
    onPresent = nullptr;
    if (rollingBack) perf::StopRollingBack();
    ShutdownPlatform();
    timer.Report(figures);
    figures.busySlots = timer.Kept() ? double(busy) / timer.Kept() : 0;
    return figures;
}

// A frame that only clears the picture and presents it, back to back.
SceneFigures MeasureBareFrames() {
    constexpr int kFrames = 240;
    SceneFigures figures;
    figures.name = "bare clear-and-present";
    InitPlatform();
    FrameTimer timer;
    timer.Start();
    for (int i = 0; i < kFrames; ++i) {
        ProcessMessage();
        ClearBackBuffer();
        PresentFrame();
        timer.Lap(true);
    }
    ShutdownPlatform();
    timer.Report(figures);
    return figures;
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

void PrintScene(const SceneFigures& s) {
    std::fprintf(stderr,
                 "  %-23s set-up %6.1f ms (%5.1f ms processor) | frame processor %5.2f mean %5.2f "
                 "p99 %5.2f max | wall "
                 "%5.2f mean %5.2f p99 %5.2f max (ms) | %4.1f shot slots busy\n",
                 s.name.c_str(), s.setupMs, s.setupProcessorMs, s.processor.meanMs,
                 s.processor.p99Ms, s.processor.maxMs, s.wall.meanMs, s.wall.p99Ms, s.wall.maxMs,
                 s.busySlots);
}

int RunFigures(int64_t processStartNs, std::vector<StartSample> starts) {
    const TitleFigures title = MeasureTitle(processStartNs);
    starts.push_back({title.startupMs, title.startupProcessorMs});
    auto byWall = [](const StartSample& a, const StartSample& b) { return a.wallMs < b.wallMs; };
    std::sort(starts.begin(), starts.end(), byWall);
    const StartSample& medianStart = starts[starts.size() / 2];
    std::vector<SceneFigures> scenes;
    long peakAfterFirstBattle = 0;
    for (const perf::BattleScene& scene : Scenes()) {
        scenes.push_back(MeasureBattle(scene));
        PrintScene(scenes.back());
        if (peakAfterFirstBattle == 0) peakAfterFirstBattle = PeakKilobytes();
    }
    // Online play's worst case: the busiest battle, 8 frames rolled back before every frame.
    const auto byFrame = [](const SceneFigures& a, const SceneFigures& b) {
        return a.processor.p99Ms < b.processor.p99Ms;
    };
    const size_t busiestIndex =
        size_t(std::max_element(scenes.begin(), scenes.end(), byFrame) - scenes.begin());
    SceneFigures rolled = MeasureBattle(Scenes()[busiestIndex], true);
    rolled.name += ", rolling back";
    PrintScene(rolled);
    const SceneFigures bare = MeasureBareFrames();
    PrintScene(bare);
    const long peak = PeakKilobytes();

    auto byP99 = [](const SceneFigures& a, const SceneFigures& b) {
        return a.processor.p99Ms < b.processor.p99Ms;
    };
    auto bySetup = [](const SceneFigures& a, const SceneFigures& b) {
        return a.setupProcessorMs < b.setupProcessorMs;
    };
    const SceneFigures& busiest = *std::max_element(scenes.begin(), scenes.end(), byP99);
    const SceneFigures& slowestSetup = *std::max_element(scenes.begin(), scenes.end(), bySetup);

    std::printf(
        "| Busiest battle frame, software renderer, processor time of the frame (worst "
        "of %zu battles: %s, %.1f shot slots busy on average) | %.2f ms mean, %.2f ms "
        "99th percentile | < 4 ms | %s |\n",
        scenes.size(), busiest.name.c_str(), busiest.busySlots, busiest.processor.meanMs,
        busiest.processor.p99Ms, Met(busiest.processor.p99Ms < 4.0));
    std::printf(
        "| Battle frame with an 8-frame rollback before every frame, software renderer, "
        "processor time (%s) | %.2f ms mean, %.2f ms 99th percentile | <= 4 ms | %s |\n",
        rolled.name.c_str(), rolled.processor.meanMs, rolled.processor.p99Ms,
        Met(rolled.processor.p99Ms <= 4.0));
    std::printf(
        "| Bare clear-and-present frame, same renderer | %.2f ms mean, %.2f ms 99th "
        "percentile | - | - |\n",
        bare.processor.meanMs, bare.processor.p99Ms);
    std::printf(
        "| Start-up, process start to the first title frame, %zu starts (wall; processor time "
        "of all threads) | median %.0f ms (%.0f ms processor), fastest %.0f ms | < 300 ms | %s "
        "|\n",
        starts.size(), medianStart.wallMs, medianStart.processorMs, starts.front().wallMs,
        Met(medianStart.wallMs < 300));
    std::printf(
        "| Battle set-up, start of the battle to its first frame (slowest of %zu: %s) | %.0f "
        "ms (%.0f ms processor) | - | - |\n",
        scenes.size(), slowestSetup.name.c_str(), slowestSetup.setupMs,
        slowestSetup.setupProcessorMs);
    std::printf(
        "| Peak memory (max RSS), title then a battle / then all %zu battles | %.1f MB / "
        "%.1f MB | < 100 MB | %s |\n",
        scenes.size(), peakAfterFirstBattle / 1024.0, peak / 1024.0, Met(peak < 100 * 1024));
    std::printf(
        "| Processor use, title waiting for input for 10 s (user + system / wall) | "
        "%.1f%% of one core | < 10%% | %s |\n",
        title.idleShare * 100, Met(title.idleShare < 0.10));
    return 0;
}

// Starts this program again with `flag` and the time it was started; the child's descriptor 3
// goes to `reportFd` (or stays closed). Returns the child's exit status.
int Spawn(const char* self, const char* flag, const std::vector<std::string>& extra, int reportFd) {
    const std::string start = std::to_string(NowNs());
    std::vector<std::string> words{self, flag, start};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (reportFd >= 0) posix_spawn_file_actions_adddup2(&actions, reportFd, 3);
    pid_t child = 0;
    const int failed = posix_spawn(&child, self, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::perror("skyduel-perf-window");
        return 1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A few starts that end at the first frame, then the child that measures everything; the
// start-up figure is the median of all starts.
int RunChildren(const char* self) {
    constexpr int kExtraStarts = 4;
    std::vector<std::string> samples;
    for (int i = 0; i < kExtraStarts; ++i) {
        int report[2];
        if (pipe(report) != 0) return 1;
        Spawn(self, "--start-only", {}, report[1]);
        close(report[1]);
        char text[64] = {};
        const ssize_t got = read(report[0], text, sizeof text - 1);
        close(report[0]);
        double wall = 0, processor = 0;
        if (got > 0 && std::sscanf(text, "%lf %lf", &wall, &processor) == 2) {
            samples.push_back(std::to_string(wall) + ":" + std::to_string(processor));
        }
    }
    return Spawn(self, "--child", samples, -1);
}

}  // namespace

extern "C" {

void __real_SDL_RenderPresent(SDL_Renderer* renderer);
void __real_SDL_Delay(Uint32 ms);

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    __real_SDL_RenderPresent(renderer);
    if (onPresent) onPresent();
}

void __wrap_SDL_Delay(Uint32 ms) {
    const int64_t start = NowNs();
    __real_SDL_Delay(ms);
    sleptNs += NowNs() - start;
}

}  // extern "C"

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--start-only") == 0) {
        return MeasureStartOnly(std::atoll(argv[2]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        std::vector<StartSample> starts;
        for (int i = 3; i < argc; ++i) {
            StartSample sample;
            if (std::sscanf(argv[i], "%lf:%lf", &sample.wallMs, &sample.processorMs) == 2) {
                starts.push_back(sample);
            }
        }
        return RunFigures(std::atoll(argv[2]), starts);
    }
    // The children get the program's real path, so they find their data as the game would.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
    return RunChildren(self);
}
