#include "runner.h"

#include "platform/headless/headless.h"
#include "shell/entry.h"
#include "shell/globals.h"
#include "shell/settings.h"

namespace sim {
namespace {

struct ScreenTrace {
    bool started = false;
    int16_t gameState = 0;
    ScreenId screen = kScreenNone;

    void Check(int frame, std::ostream& out) {
        if (started && gameState == ::gameState && screen == currentScreen) return;
        started = true;
        gameState = ::gameState;
        screen = currentScreen;
        out << "{\"frame\":" << frame << ",\"gameState\":" << gameState << ",\"screen\":\""
            << ScreenName(screen) << "\"}\n";
    }
};

void ApplyScript(const Scenario& scenario) {
    headless::Reset();
    headless::SeedRandom(scenario.seed);
    if (!scenario.randomValues.empty()) headless::CycleRandom(scenario.randomValues);
    headless::SetJoypadCount(scenario.joypads);
    headless::SetFrameLimit(scenario.frames);
    for (const KeyHoldLine& hold : scenario.keys) {
        headless::Key key;
        headless::KeyFromName(hold.key, key);
        headless::HoldKey(key, hold.first, hold.last);
    }
    for (const PadHoldLine& hold : scenario.pads) {
        headless::HoldPadBits(hold.joypad, hold.bits, hold.first, hold.last);
    }
    for (const Screenshot& shot : scenario.screenshots) {
        headless::RequestScreenshot(shot.frame, shot.path);
    }
    OverrideSettingsLine(scenario.settings);
}

}  // namespace

const char* ScreenName(int screen) {
    switch (screen) {
        case kScreenTitle: return "title";
        case kScreenVersusSelect: return "versus-select";
        case kScreenStorySelect: return "story-select";
        case kScreenBattle: return "battle";
        case kScreenContinue: return "continue";
        case kScreenGameOver: return "gameover";
        case kScreenStory: return "story";
    }
    return "none";
}

int RunScenario(const Scenario& scenario, std::ostream& out) {
    ResetGameState();
    ApplyScript(scenario);
    ScreenTrace screens;
    headless::SetFrameHook([&](int frame) {
        if (scenario.traceScreens) screens.Check(frame, out);
    });
    RunProgram();
    headless::SetFrameHook(nullptr);
    OverrideSettingsLine(std::nullopt);
    out.flush();
    return headless::ScreenshotsOk() ? 0 : 1;
}

}  // namespace sim
