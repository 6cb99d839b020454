// How fast the game runs on the scripted backend: battle frames and title frames per second of
// wall time, nothing drawn. Not a test: `make bench` runs it beside the window figures and
// prints everything as one table (scripts/perf-figures.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "battle/session.h"
#include "busy_battle.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "replay/scenario.h"
#include "rollback_load.h"
#include "runner.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this thread: the rate a free core gives, whatever else the machine runs.
double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct BattleRate {
    std::string scene;
    double framesPerSecond = 0;  // per second of processor time
    double wallFramesPerSecond = 0;
    double busySlots = 0;  // average shot slots in use per frame
    int mostBusySlots = 0;
};

BattleRate RunBusyBattle(const perf::BattleScene& scene, int frames) {
    headless::Reset();
    headless::SeedRandom(1);
    headless::SetFrameLimit(frames);
    int64_t busy = 0;
    int most = 0;
    headless::SetFrameHook([&](int) {
        perf::KeepMovesFiring();
        const int now = perf::BusyShotSlots();
        busy += now;
        most = std::max(most, now);
    });
    InitPlatform();
    perf::PrepareBattle(scene);
    const Clock::time_point start = Clock::now();
    const double startProcessor = ProcessorSeconds();
    RunBattleSession();
    const double processor = ProcessorSeconds() - startProcessor;
    const double seconds = SecondsSince(start);
    ShutdownPlatform();
    headless::SetFrameHook(nullptr);
    const int presented = headless::PresentedFrames();
    return {scene.name, presented / processor, presented / seconds, double(busy) / presented, most};
}

double TitleFramesPerSecond(double& wallFramesPerSecond) {
    replay::Scenario title;
    title.frames = 200000;
    // Walk the menus now and then so the loop does real work, not just idle frames.
    for (int frame = 100; frame < title.frames; frame += 400) {
        title.keys.push_back({"Down", frame, frame + 3});
    }
    std::ostringstream sink;
    const Clock::time_point start = Clock::now();
    const double startProcessor = ProcessorSeconds();
    sim::RunScenario(title, sink);
    wallFramesPerSecond = headless::PresentedFrames() / SecondsSince(start);
    return headless::PresentedFrames() / (ProcessorSeconds() - startProcessor);
}

// Versus battles one after another for `frames` frames, the computer on both sides (W held) and
// Z tapped every 30 frames through the menus and selections: a script whose key lines grow with
// its length, as a long recording's do. The frames per processor second, and the battles run.
double ScriptFramesPerSecond(int frames, int& battles) {
    replay::Scenario script;
    script.frames = frames;
    script.keys.push_back({"W", 1, frames});
    for (int frame = 20; frame < frames; frame += 30)
        script.keys.push_back({"Z", frame, frame + 2});
    std::ostringstream sink;
    sim::RunSummary summary;
    const double startProcessor = ProcessorSeconds();
    sim::RunScenario(script, sink, &summary);
    const double processor = ProcessorSeconds() - startProcessor;
    battles = int(summary.battles.size());
    return headless::PresentedFrames() / processor;
}

// The busiest battle again, going back 8 frames and running them again before every frame:
// the processor time of one such rollback (loading the state, 8 frames in silence, their saves).
double RollbackMilliseconds(const perf::BattleScene& scene, int frames, double& rerunBusy) {
    headless::Reset();
    headless::SeedRandom(1);
    headless::SetFrameLimit(frames);
    headless::SetFrameHook([](int) { perf::KeepMovesFiring(); });
    InitPlatform();
    perf::PrepareBattle(scene);
    // The frames run again get the top-up the frames shown get, so they are as busy.
    perf::StartRollingBack(perf::KeepMovesFiring);
    RunBattleSession();
    rerunBusy = perf::RerunBusySlots();
    perf::StopRollingBack();
    ShutdownPlatform();
    headless::SetFrameHook(nullptr);
    const int64_t count = perf::RollbacksDone();
    return count ? perf::RollbackProcessorSeconds() * 1000 / double(count) : 0;
}

// A real frame lasts 16 ms.
double TimesRealTime(double framesPerSecond) {
    return framesPerSecond * 0.016;
}

}  // namespace

int main(int argc, char** argv) {
    headless::SetQuiet(true);
    constexpr int kBattleFrames = 30000;
    // The two characters whose fourth specials fill all sixteen shot slots, on every versus
    // field, and the boss battle with its shot patterns.
    std::vector<perf::BattleScene> scenes;
    for (int field = 0; field <= 9; ++field) {
        scenes.push_back({"field " + std::to_string(field), field, 2, 5});
    }
    scenes.push_back({"boss", 10, 2, 6});
    const bool verbose = argc > 1 && std::strcmp(argv[1], "--each") == 0;
    BattleRate slowest;
    slowest.framesPerSecond = 1e18;
    perf::BattleScene slowestScene = scenes.front();
    for (const perf::BattleScene& scene : scenes) {
        BattleRate rate = RunBusyBattle(scene, kBattleFrames);
        if (verbose) {
            std::printf(
                "%-8s %9.0f frames/s (%.0f by the wall clock), shot slots busy: %.1f on average, "
                "%d at most\n",
                rate.scene.c_str(), rate.framesPerSecond, rate.wallFramesPerSecond, rate.busySlots,
                rate.mostBusySlots);
        }
        if (rate.framesPerSecond < slowest.framesPerSecond) {
            slowest = rate;
            slowestScene = scene;
        }
    }
    std::printf(
        "| Battle frames per second, headless, CPU against CPU, fourth specials back to "
        "back (slowest of %zu battles: %s; %.1f of 32 shot slots busy on average, %d at "
        "most) | %.0f per processor second, %.0fx real time (%.0f by the wall clock) | "
        ">= 50,000 | %s |\n",
        scenes.size(), slowest.scene.c_str(), slowest.busySlots, slowest.mostBusySlots,
        slowest.framesPerSecond, TimesRealTime(slowest.framesPerSecond),
        slowest.wallFramesPerSecond, slowest.framesPerSecond >= 50000 ? "yes" : "**no**");
    double rerunBusy = 0;
    const double rollbackMs = RollbackMilliseconds(slowestScene, 6000, rerunBusy);
    std::printf(
        "| 8-frame rollback, headless: the state loaded, 8 frames run again in silence and "
        "saved (busiest battle: %s; %.1f of 32 shot slots busy on average in the frames run "
        "again) | %.3f ms processor | <= 0.1 ms | %s |\n",
        slowestScene.name.c_str(), rerunBusy, rollbackMs, rollbackMs <= 0.1 ? "yes" : "**no**");
    double titleWall = 0;
    const double title = TitleFramesPerSecond(titleWall);
    std::printf(
        "| Title loop frames per second, headless, menus walked now and then | %.0f per "
        "processor second (%.0f by the wall clock) | - | - |\n",
        title, titleWall);
    // A battle and its selection take about 6,000 frames.
    constexpr int kFramesPerBattle = 6000;
    std::string rates;
    double slowestScript = 1e18, fastestScript = 0;
    for (int battles : {1, 10, 100}) {
        int ran = 0;
        const double rate = ScriptFramesPerSecond(battles * kFramesPerBattle, ran);
        slowestScript = std::min(slowestScript, rate);
        fastestScript = std::max(fastestScript, rate);
        rates += (rates.empty() ? "" : ", ") + std::to_string(int(rate)) + " (" +
                 std::to_string(ran) + (ran == 1 ? " battle)" : " battles)");
    }
    const bool even = slowestScript >= 0.8 * fastestScript;
    std::printf(
        "| skyduel-sim frames per second as the script grows: versus battles with all their key "
        "lines (a tap every 30 frames), 6,000, 60,000 and 600,000 frames | %s per processor "
        "second; the slowest %.0f%% of the fastest | within 20%% | %s |\n",
        rates.c_str(), 100 * slowestScript / fastestScript, even ? "yes" : "**no**");
    return 0;
}
