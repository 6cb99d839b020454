// Measures how fast the game runs on the scripted backend (frames per second of wall time).
// Not a test: run it with `make bench`.
#include <chrono>
#include <cstdio>
#include <sstream>

#include "platform/headless/headless.h"
#include "runner.h"
#include "scenario.h"

namespace {

double FramesPerSecond(const sim::Scenario& scenario) {
    std::ostringstream sink;
    auto start = std::chrono::steady_clock::now();
    sim::RunScenario(scenario, sink);
    auto end = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(end - start).count();
    return headless::PresentedFrames() / seconds;
}

}  // namespace

int main() {
    headless::SetQuiet(true);
    sim::Scenario title;
    title.frames = 200000;
    // Walk the menus now and then so the loop does real work, not just idle frames.
    for (int frame = 100; frame < title.frames; frame += 400) {
        title.keys.push_back({"Down", frame, frame + 3});
    }
    std::printf("title loop: %.0f frames/s (a real frame is 16 ms: %.0fx real time)\n",
                FramesPerSecond(title), FramesPerSecond(title) * 0.016);
    return 0;
}
