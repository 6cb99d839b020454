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
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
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
#include "scenery/look.h"
#include "shell/entry.h"
#include "shell/globals.h"

extern char** environ;

namespace {

using perf::Ms;

constexpr uint64_t kSeed = 20240601;
constexpr int kStarts = 15;  // of each, interleaved: a millisecond moves the ratio by 0.06
constexpr int kIdleRuns = 3;
// Every battle runs once to write its log and this often beside the bare replay of it.
constexpr int kPairedPasses = 2;
// The costliest battles, and the one furthest above its replay, run beside it this often.
constexpr int kCostliest = 3;
constexpr int kCostliestPairs = 4;
// Runs of every battle in each look, for the painted look's row.
constexpr int kLookRounds = 3;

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

// A child started with its descriptor 3 writing to a pipe read here.
struct Child {
    pid_t pid = -1;
    int report = -1;  // the reading end
};

// Starts `program` with `args`; with `input` >= 0, that descriptor becomes the child's 4, and
// `keepOut` (when >= 0) is not handed to the child at all.
Child StartChild(const std::string& program, std::vector<std::string> args, int input = -1,
                 int keepOut = -1) {
    int report[2];
    if (pipe(report) != 0) return {};
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepOut >= 0) posix_spawn_file_actions_addclose(&actions, keepOut);
    // The reading end may itself be descriptor 3: closed first, then the writing end put there.
    posix_spawn_file_actions_addclose(&actions, report[0]);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 4);
    Child child;
    const int failed =
        posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    if (failed != 0) {
        std::fprintf(stderr, "skyduel-perf-window: cannot start %s\n", program.c_str());
        close(report[0]);
        return {};
    }
    child.report = report[0];
    return child;
}

// What the child wrote to its descriptor 3, once it has ended. Empty when it could not run.
std::string FinishChild(const Child& child) {
    if (child.pid < 0) return {};
    std::string text;
    char chunk[512];
    ssize_t got = 0;
    while ((got = read(child.report, chunk, sizeof chunk)) > 0) text.append(chunk, size_t(got));
    waitpid(child.pid, nullptr, 0);
    close(child.report);
    return text;
}

// Runs `program` with `args` to its end: what it wrote to its descriptor 3.
std::string RunChild(const std::string& program, std::vector<std::string> args) {
    return FinishChild(StartChild(program, std::move(args)));
}

std::string Now() {
    return std::to_string(perf::WallNs());
}

struct BattleFigures {
    std::string name;
    double setupMs = 0, setupProcessorMs = 0;
    perf::FrameStats game;  // main-thread processor time per frame
    // The same frames replayed by skyduel-perf-bare at the same time (none when this run wrote
    // the first log of its battle, or its calls were not those replayed).
    perf::FrameStats bare;
    double busySlots = 0;
    double rerunBusySlots = 0;  // rolling back: in the frames run again
    long peakKb = 0;
    // Game against bare over all frames of the runs beside the replay (the processor time of
    // all of them, the mean; the median of their 99th percentiles), and how many runs.
    double ratio = 0, ratioP99 = 0;
    int pairs = 0;
};

bool SameFile(const std::string& a, const std::string& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second) return false;
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// The bare replay of `replayPath` beside the battle about to start: its frames before the
// measured ones keep pace with the game's (a byte from the game as it ends each), so both
// measure the same stretch of time on the same shared machine, and the load that comes and
// goes there weighs on both alike.
struct BesideReplay {
    Child bare;
    int pace = -1;  // the game's end of the connection

    void Start(const std::string& replayPath) {
        int ends[2];
        // A socket rather than a pipe: a replay that fails ends no game with SIGPIPE.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        // Put on the replay's descriptor 4 by a copy, which drops the close-on-start flag; the
        // end already at 4 is moved off it first.
        if (ends[1] == 4) {
            const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, 5);
            close(ends[1]);
            ends[1] = moved;
            if (moved < 0) {
                close(ends[0]);
                return;
            }
        }
        bare = StartChild(Folder(self) + "skyduel-perf-bare",
                          {"--replay", replayPath, "--after", "4"}, ends[1], ends[0]);
        close(ends[1]);
        if (bare.pid < 0) {
            close(ends[0]);
            return;
        }
        pace = ends[0];
    }
    void FrameEnded() {
        const char byte = 1;
        if (pace >= 0 && send(pace, &byte, 1, MSG_NOSIGNAL) != 1) Stop();
    }
    void Stop() {
        if (pace >= 0) close(pace);
        pace = -1;
    }
    // The replay's figures, once it has ended.
    perf::FrameStats Finish() {
        Stop();
        perf::FrameStats stats;
        const std::string text = FinishChild(bare);
        std::sscanf(text.c_str(), "%d %lf %lf %lf", &stats.frames, &stats.meanMs, &stats.p99Ms,
                    &stats.maxMs);
        return stats;
    }
};

// One battle kept busy, with its renderer calls written to `logPath` (none without a path)
// while skyduel-perf-bare replays `replayPath`, the log of an earlier run of the same battle,
// at the same time (no replay without one). The replay's figures count only when this run made
// exactly the calls replayed. Rolling back, online play's worst case goes with it: 8 frames
// rolled back and run again in silence before every frame.
BattleFigures MeasureBattle(const perf::BattleScene& scene, const std::string& logPath,
                            const std::string& replayPath, bool rollingBack) {
    constexpr int kWarmUpFrames = 30;  // after the count-down, before measuring
    constexpr int kMeasuredFrames = 240;
    BattleFigures figures;
    figures.name = scene.name;
    std::vector<double> frameMs;
    int frames = 0, fightingFrames = 0;
    int64_t busy = 0, lastProcessor = 0;
    bool ended = false;
    BesideReplay replay;
    if (!logPath.empty() && !replayPath.empty()) replay.Start(replayPath);
    SeedRandomDraws(kSeed);
    if (!logPath.empty()) drawlog::StartLog(logPath.c_str());
    InitPlatform();
    perf::PrepareBattle(scene);
    // The frames run again get the same top-up as those shown, so they are as busy.
    if (rollingBack) perf::StartRollingBack(perf::KeepMovesFiring);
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
        if (!measured && frameMs.empty()) replay.FrameEnded();
        if (done && !ended) {
            ended = true;
            EndRun();
        }
        lastProcessor = perf::ThreadProcessorNs();
    });
    RunBattleSession();
    sdlrecord::SetPresentHook(nullptr);
    if (rollingBack) {
        figures.rerunBusySlots = perf::RerunBusySlots();
        perf::StopRollingBack();
    }
    ShutdownPlatform();
    drawlog::StopLog();
    figures.game = perf::Summarise(frameMs);
    figures.busySlots = frameMs.empty() ? 0 : double(busy) / double(frameMs.size());
    figures.peakKb = PeakKilobytes();
    if (replay.bare.pid < 0) return figures;
    const perf::FrameStats bare = replay.Finish();
    if (SameFile(logPath, replayPath)) {
        figures.bare = bare;
    } else {
        std::fprintf(stderr,
                     "skyduel-perf-window: %s made other calls than its last run; "
                     "its replay is left out\n",
                     scene.name.c_str());
    }
    return figures;
}

// The battles named, one line each to descriptor 3 ("--rolling-back" first: rolling back, with
// no replay; "--classic" or "--painted" first: in that look, with no log and no replay). A
// battle's first run writes its calls to a log in `logFolder`; every later run (a later child
// given the same folder) is measured beside the replay of the last log.
int Battles(const std::string& logFolder, std::vector<std::string> names) {
    const bool rollingBack = !names.empty() && names.front() == "--rolling-back";
    if (rollingBack) names.erase(names.begin());
    const bool lookOnly =
        !names.empty() && (names.front() == "--classic" || names.front() == "--painted");
    if (lookOnly) {
        SetLook(names.front() == "--painted" ? Look::Painted : Look::Classic);
        names.erase(names.begin());
    }
    for (const perf::BattleScene& scene : Scenes()) {
        if (std::find(names.begin(), names.end(), scene.name) == names.end()) continue;
        std::string file = scene.name;
        std::replace(file.begin(), file.end(), ' ', '-');
        const std::string log = logFolder + "/" + file + ".log";
        const std::string next = log + ".next";
        const bool replayed = !rollingBack && !lookOnly && access(log.c_str(), R_OK) == 0;
        const BattleFigures f =
            rollingBack || lookOnly
                ? MeasureBattle(scene, "", "", rollingBack)
                : MeasureBattle(scene, replayed ? next : log, replayed ? log : "", false);
        if (replayed) std::rename(next.c_str(), log.c_str());
        dprintf(3, "%s|%.3f %.3f %.4f %.4f %.4f %d %.4f %.4f %.4f %d %.2f %ld %.2f\n",
                f.name.c_str(), f.setupMs, f.setupProcessorMs, f.game.meanMs, f.game.p99Ms,
                f.game.maxMs, f.game.frames, f.bare.meanMs, f.bare.p99Ms, f.bare.maxMs,
                f.bare.frames, f.busySlots, f.peakKb, f.rerunBusySlots);
    }
    return 0;
}

// --- the parent: runs, medians, the table --------------------------------------------------

struct Starts {
    std::vector<double> gameWall, gameProcessor, bareWall, bareProcessor;
};

// The real `skyduel`, started as a player starts it (no arguments, beside its data, a
// settings folder of its own so whoever runs the bench keeps theirs), timed to its first frame
// by the probe library loaded into it: "wall-ms processor-ms".
std::string StartTheGame() {
    const std::string folder = Folder(self);
    const std::string settings = folder + "perf-start-settings";
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string configHome = before ? before : "";
    setenv("LD_PRELOAD", (folder + "libskyduel-first-frame.so").c_str(), 1);
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    setenv("SKYDUEL_PROBE_START_NS", Now().c_str(), 1);
    std::string report = RunChild(folder + "skyduel", {});
    unsetenv("LD_PRELOAD");
    unsetenv("SKYDUEL_PROBE_START_NS");
    if (before) {
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    return report;
}

Starts MeasureStarts() {
    Starts starts;
    for (int i = 0; i < kStarts; ++i) {
        double wall = 0, processor = 0;
        if (std::sscanf(StartTheGame().c_str(), "%lf %lf", &wall, &processor) == 2) {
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

using BattleRuns = std::map<std::string, std::vector<BattleFigures>>;

// Runs the battles named in one child, adding their figures to `runs`. `logFolder` holds each
// battle's log from one run to the next (none when rolling back).
BattleRuns MeasureBattles(const std::vector<std::string>& names, BattleRuns runs,
                          const std::string& logFolder, bool rollingBack = false,
                          const char* look = nullptr) {
    std::vector<std::string> args{"--battles", logFolder};
    if (rollingBack) args.push_back("--rolling-back");
    if (look) args.push_back(look);
    args.insert(args.end(), names.begin(), names.end());
    const std::string text = RunChild(self, args);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        BattleFigures f;
        f.name = line.substr(0, bar);
        std::sscanf(line.c_str() + bar + 1, "%lf %lf %lf %lf %lf %d %lf %lf %lf %d %lf %ld %lf",
                    &f.setupMs, &f.setupProcessorMs, &f.game.meanMs, &f.game.p99Ms, &f.game.maxMs,
                    &f.game.frames, &f.bare.meanMs, &f.bare.p99Ms, &f.bare.maxMs, &f.bare.frames,
                    &f.busySlots, &f.peakKb, &f.rerunBusySlots);
        if (f.bare.frames > 0 && f.bare.meanMs > 0) f.ratio = f.game.meanMs / f.bare.meanMs;
        std::fprintf(stderr,
                     "  %-8s set-up %6.1f ms (%5.1f processor) | frame %5.2f mean %5.2f p99 "
                     "%5.2f max | bare replay beside it %5.2f mean %5.2f p99 (%d frames), game / "
                     "bare %4.2f | %4.1f shot slots busy\n",
                     f.name.c_str(), f.setupMs, f.setupProcessorMs, f.game.meanMs, f.game.p99Ms,
                     f.game.maxMs, f.bare.meanMs, f.bare.p99Ms, f.bare.frames, f.ratio,
                     f.busySlots);
        runs[f.name].push_back(f);
    }
    return runs;
}

// The runs of a battle measured beside its bare replay.
int Pairs(const std::vector<BattleFigures>& runs) {
    return int(std::count_if(runs.begin(), runs.end(),
                             [](const BattleFigures& f) { return f.bare.frames > 0; }));
}

// A battle's figures over its runs: the median of each of the game's; the bare replay's over
// the runs beside it, and the game against it over all of their frames (the mean: the game's
// processor time of all those frames over the replay's).
BattleFigures Summarise(const std::vector<BattleFigures>& runs) {
    BattleFigures summary = runs.front();
    auto of = [&](auto field, bool pairedOnly) {
        std::vector<double> values;
        for (const BattleFigures& run : runs) {
            if (!pairedOnly || run.bare.frames > 0) values.push_back(field(run));
        }
        return perf::Median(values);
    };
    summary.setupMs = of([](const BattleFigures& f) { return f.setupMs; }, false);
    summary.setupProcessorMs = of([](const BattleFigures& f) { return f.setupProcessorMs; }, false);
    summary.game.meanMs = of([](const BattleFigures& f) { return f.game.meanMs; }, false);
    summary.game.p99Ms = of([](const BattleFigures& f) { return f.game.p99Ms; }, false);
    summary.busySlots = of([](const BattleFigures& f) { return f.busySlots; }, false);
    summary.bare.meanMs = of([](const BattleFigures& f) { return f.bare.meanMs; }, true);
    summary.bare.p99Ms = of([](const BattleFigures& f) { return f.bare.p99Ms; }, true);
    summary.ratioP99 = of(
        [](const BattleFigures& f) { return f.bare.p99Ms > 0 ? f.game.p99Ms / f.bare.p99Ms : 0.0; },
        true);
    double gameMs = 0, bareMs = 0;
    for (const BattleFigures& run : runs) {
        if (run.bare.frames <= 0) continue;
        gameMs += run.game.meanMs * run.game.frames;
        bareMs += run.bare.meanMs * run.bare.frames;
    }
    summary.ratio = bareMs > 0 ? gameMs / bareMs : 0;
    summary.pairs = Pairs(runs);
    long peak = 0;
    for (const BattleFigures& run : runs) peak = std::max(peak, run.peakKb);
    summary.peakKb = peak;
    return summary;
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

// The painted look against the classic one: every battle in each look, in fresh processes, the
// looks taking turns to go first so the load that comes and goes on a shared machine weighs on
// both; the processor time of all frames of each look. The painted look draws a picture where
// the classic look fills the screen, and a ledge where it fills a box.
void PrintLooks(int rounds) {
    std::vector<std::string> names;
    for (const perf::BattleScene& scene : Scenes()) names.push_back(scene.name);
    BattleRuns classic, painted;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) classic = MeasureBattles(names, classic, "", false, "--classic");
        painted = MeasureBattles(names, painted, "", false, "--painted");
        if (round % 2 == 1) classic = MeasureBattles(names, classic, "", false, "--classic");
    }
    auto total = [](const BattleRuns& runs, int& frames) {
        double ms = 0;
        frames = 0;
        for (const auto& [name, list] : runs) {
            for (const BattleFigures& f : list) {
                ms += f.game.meanMs * f.game.frames;
                frames += f.game.frames;
            }
        }
        return ms;
    };
    int classicFrames = 0, paintedFrames = 0;
    const double classicMs = total(classic, classicFrames);
    const double paintedMs = total(painted, paintedFrames);
    const double classicMean = classicFrames ? classicMs / classicFrames : 0;
    const double paintedMean = paintedFrames ? paintedMs / paintedFrames : 0;
    const double ratio = classicMean > 0 ? paintedMean / classicMean : 0;
    std::printf(
        "| Battle frame in the painted look against the classic look, software renderer, "
        "processor time of all frames of the %zu battles (%d runs of each look, taking turns) | "
        "%.3f ms mean against %.3f ms: %.3f times | <= 1.10 times | %s |\n",
        names.size(), rounds, paintedMean, classicMean, ratio, Met(ratio > 0 && ratio <= 1.10));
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

    // Every battle once to write its log, then beside its bare replay, and the costliest and
    // the one furthest above its replay more often.
    char folder[] = "/tmp/skyduel-perf-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::vector<std::string> names;
    for (const perf::BattleScene& scene : Scenes()) names.push_back(scene.name);
    BattleRuns runs = MeasureBattles(names, {}, folder);
    if (runs.empty()) return 1;
    for (int pass = 0; pass < kPairedPasses; ++pass) runs = MeasureBattles(names, runs, folder);

    std::vector<BattleFigures> battles;
    auto summarise = [&] {
        battles.clear();
        for (const auto& [name, list] : runs) battles.push_back(Summarise(list));
    };
    auto busiestOf = [&] {
        summarise();
        return *std::max_element(battles.begin(), battles.end(), [](const auto& a, const auto& b) {
            return a.game.p99Ms < b.game.p99Ms;
        });
    };
    auto highestRatioOf = [&] {
        summarise();
        return *std::max_element(battles.begin(), battles.end(),
                                 [](const auto& a, const auto& b) { return a.ratio < b.ratio; });
    };
    // The runs a battle still needs to have as many beside its replay as `pairs`.
    auto measureUntil = [&](const std::vector<std::string>& wanted, int pairs) {
        for (int pass = 0; pass < pairs; ++pass) {
            std::vector<std::string> needed;
            for (const std::string& name : wanted) {
                if (Pairs(runs[name]) < pairs) needed.push_back(name);
            }
            if (needed.empty()) return;
            runs = MeasureBattles(needed, runs, folder);
        }
    };
    summarise();
    std::vector<BattleFigures> byCost = battles;
    std::sort(byCost.begin(), byCost.end(),
              [](const auto& a, const auto& b) { return a.game.p99Ms > b.game.p99Ms; });
    std::vector<std::string> costliest;
    for (size_t i = 0; i < byCost.size() && i < size_t(kCostliest); ++i) {
        costliest.push_back(byCost[i].name);
    }
    costliest.push_back(highestRatioOf().name);
    measureUntil(costliest, kCostliestPairs);
    // The battles reported have as many runs as the costliest: one with fewer may come out on
    // top by a single unlucky run once the others' figures are in.
    for (int round = 0; round < kCostliest; ++round) {
        measureUntil({busiestOf().name, highestRatioOf().name}, kCostliestPairs);
    }
    const BattleFigures busiest = busiestOf();
    const BattleFigures highestRatio = highestRatioOf();
    const BattleFigures& slowestSetup = *std::max_element(
        battles.begin(), battles.end(),
        [](const auto& a, const auto& b) { return a.setupProcessorMs < b.setupProcessorMs; });
    long peakKb = 0;
    for (const BattleFigures& b : battles) peakKb = std::max(peakKb, b.peakKb);

    std::printf(
        "| Busiest battle frame, software renderer, processor time of the frame (worst of %zu "
        "battles: %s, %.1f shot slots busy on average; median of %d runs) | %.2f ms mean, %.2f "
        "ms 99th percentile | <= 1.0 ms mean, <= 1.5 ms 99th percentile | %s |\n",
        battles.size(), busiest.name.c_str(), busiest.busySlots, int(runs[busiest.name].size()),
        busiest.game.meanMs, busiest.game.p99Ms,
        Met(busiest.game.meanMs <= 1.0 && busiest.game.p99Ms <= 1.5));
    std::printf(
        "| The same frames replayed at the same time by a bare SDL program (skyduel-perf-bare: "
        "the renderer calls alone), and the game against it (processor time of all frames of "
        "the %d runs beside the replay) | bare %.2f ms mean, %.2f ms 99th percentile; game / "
        "bare %.2f mean, %.2f 99th percentile (the highest mean ratio of all %zu battles: %.2f, "
        "%s, %d runs) | <= 1.1 | %s |\n",
        busiest.pairs, busiest.bare.meanMs, busiest.bare.p99Ms, busiest.ratio, busiest.ratioP99,
        battles.size(), highestRatio.ratio, highestRatio.name.c_str(), highestRatio.pairs,
        Met(busiest.ratio <= 1.1));
    // Online play's worst case: the busiest battle, 8 frames rolled back before every frame.
    const auto rolled = MeasureBattles({busiest.name}, {}, folder, true);
    if (!rolled.empty()) {
        const BattleFigures& r = rolled.begin()->second.front();
        std::printf(
            "| Battle frame with an 8-frame rollback before every frame, software renderer, "
            "processor time (%s, rolling back; %.1f shot slots busy on average in the frames "
            "shown, %.1f in those run again) | %.2f ms mean, %.2f ms 99th percentile | <= 4 ms "
            "| %s |\n",
            r.name.c_str(), r.busySlots, r.rerunBusySlots, r.game.meanMs, r.game.p99Ms,
            Met(r.game.p99Ms <= 4.0));
    }
    // The logs of the battles, kept from run to run until now.
    for (const auto& [name, list] : runs) {
        std::string file = name;
        std::replace(file.begin(), file.end(), ' ', '-');
        std::remove((std::string(folder) + "/" + file + ".log").c_str());
    }
    rmdir(folder);
    PrintLooks(kLookRounds);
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
    if (argc >= 2 && std::strcmp(argv[1], "--title-idle") == 0) return TitleIdle();
    if (argc >= 3 && std::strcmp(argv[1], "--battles") == 0) {
        return Battles(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    // Only the looks' row: `--looks-only [ROUNDS]`.
    if (argc >= 2 && std::strcmp(argv[1], "--looks-only") == 0) {
        PrintLooks(argc >= 3 ? std::max(1, std::atoi(argv[2])) : kLookRounds);
        return 0;
    }
    // Only the start-up rows, for a quick look at the start alone.
    if (argc >= 2 && std::strcmp(argv[1], "--start-up-only") == 0) {
        PrintStarts(MeasureStarts());
        return 0;
    }
    // Anything else is a mistake, not a reason to spend minutes on the whole set.
    if (argc >= 2) {
        std::fprintf(stderr,
                     "usage: skyduel-perf-window [--start-up-only | --looks-only [ROUNDS]]\n"
                     "Without an argument it measures every figure of the table (several "
                     "minutes).\n");
        return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    return AllFigures();
}
