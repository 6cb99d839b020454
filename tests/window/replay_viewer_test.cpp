// The replay viewer in the real window backend, on SDL's dummy drivers: a recording of a real
// game plays to its end meeting every checkpoint, one that goes out of step stops at that
// frame, and the viewer's keys (Space, Right, Escape) pause, speed up and leave without reaching
// the game. Also the recording's write errors in the window: the game goes on.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "golden_prefix.h"
#include "platform/platform.h"
#include "platform/sdl/backend_state.h"
#include "platform/sdl/record.h"
#include "platform/sdl/replay.h"
#include "replay/scenario.h"
#include "replay/window_replay.h"
#include "shell/entry.h"
#include "shell/settings.h"

namespace {

namespace fs = std::filesystem;

replay::Scenario Parse(const std::string& text) {
    replay::Scenario scenario;
    auto bad = replay::ParseScenario(text, scenario);
    EXPECT_FALSE(bad.has_value()) << bad->line << ": " << bad->message;
    return scenario;
}

void PushKey(SDL_Scancode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&event);
}

class ReplayViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        ShutdownPlatform();
        OverrideSettingsLine(std::nullopt);
    }

    // Starts the replay and opens the window, so that the viewer's keys can be pushed before
    // the first frame; `keys` go down then.
    void Start(const replay::Scenario& recording, std::initializer_list<SDL_Scancode> keys = {}) {
        ResetGameState();
        std::string error;
        platform::ReplayScript script;
        ASSERT_TRUE(replay::WindowReplayOf(recording, "golden.txt", script, error)) << error;
        sdlreplay::StartReplay(std::move(script));
        OverrideSettingsLine(recording.settings);
        ASSERT_EQ(InitPlatform(), 0) << SDL_GetError();
        for (SDL_Scancode key : keys) PushKey(key, true);
    }

    // Runs the game to its end; the replay's status, what it wrote to stderr.
    int Run(std::string& errors) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram(), 0);
        const int status = sdlreplay::FinishReplay();
        errors = testing::internal::GetCapturedStderr();
        return status;
    }
};

TEST_F(ReplayViewer, ARealGamePlaysToItsEndMeetingEveryCheckpoint) {
    // The title, the menus, the selection and the first seconds of the battle with the random
    // draws of the demonstration; Right held all along shows one frame in four.
    Start(Parse(GoldenPrefix("versus-field0", 720)), {SDL_SCANCODE_RIGHT});
    std::string errors;
    EXPECT_EQ(Run(errors), 0) << errors;
    // The window closes as it did for the player: the game is told at frame 720 and ends.
    EXPECT_EQ(sdlbackend::PresentedFrames(), 720);
    EXPECT_EQ(sdlreplay::FramesShown(), 720 / 4);
}

TEST_F(ReplayViewer, ARecordingOutOfStepStopsAtThatFrame) {
    std::string text = GoldenPrefix("versus-field0", 720);
    const std::string good = "check 540 gameState=3 screen=4 step=-1 draws=234";
    const size_t at = text.find(good);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, good.size(), "check 540 gameState=3 screen=4 step=-1 draws=235");
    Start(Parse(text), {SDL_SCANCODE_RIGHT});
    std::string errors;
    EXPECT_EQ(Run(errors), 3);
    EXPECT_NE(errors.find("skyduel: the replay differs from the recording at frame 540\n"
                          "  recorded: gameState=3 screen=4 step=-1 draws=235"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("  replayed: gameState=3 screen=4 step=-1 draws=234"), std::string::npos)
        << errors;
    // The game is told its window closed and winds down at once.
    EXPECT_LE(sdlbackend::PresentedFrames(), 542);
}

TEST_F(ReplayViewer, EscapeLeavesAndIsNeverTheGames) {
    Start(Parse(GoldenPrefix("versus-field0", 720)), {SDL_SCANCODE_ESCAPE});
    std::string errors;
    // Leaving early is no fault of the recording: no message, status 0.
    EXPECT_EQ(Run(errors), 0);
    EXPECT_EQ(errors, "");
    EXPECT_LE(sdlbackend::PresentedFrames(), 1);
}

TEST_F(ReplayViewer, SpacePausesUntilSpaceAgain) {
    Start(Parse(GoldenPrefix("versus-field0", 240)), {SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE});
    int framesWhenPaused = -1;
    int framesAfterWaking = -1;
    bool pausedAfterWaking = false;
    std::thread viewer([&] {
        for (int i = 0; i < 2000 && !sdlreplay::Paused(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        framesWhenPaused = sdlbackend::PresentedFrames();
        // Other events wake the paused viewer (a window uncovered, resized...): it shows the
        // picture again and stays paused.
        for (int i = 0; i < 3; ++i) {
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pausedAfterWaking = sdlreplay::Paused();
        framesAfterWaking = sdlbackend::PresentedFrames();
        PushKey(SDL_SCANCODE_SPACE, true);
    });
    std::string errors;
    const int status = Run(errors);
    viewer.join();
    // Space went down before the first frame: the replay stopped right after it.
    EXPECT_EQ(framesWhenPaused, 1);
    EXPECT_TRUE(pausedAfterWaking);
    EXPECT_EQ(framesAfterWaking, 1);
    // Then it went on to its end, every checkpoint met.
    EXPECT_EQ(status, 0) << errors;
    EXPECT_GE(sdlbackend::PresentedFrames(), 240);
}

TEST_F(ReplayViewer, OnlyRecordingsOfTheWindowReplay) {
    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {"frames 60\n", "no windowseed"},
        {"windowseed 5\nbattle field=3 p0=1 p1=2\n", "battle or a story"},
        {"windowseed 5\nstory char=1\n", "battle or a story"},
        {"windowseed 5\nrandom 1 2 3\nframes 9\n", "random values"},
        {"windowseed 5\nnet replay side=0 seed=5\n", "online game"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        std::string error;
        platform::ReplayScript script;
        EXPECT_FALSE(replay::WindowReplayOf(Parse(c.text), "x.txt", script, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// --- the recording's write errors ---------------------------------------------------------------

// Plays `frames` frames of the title in the window with the recording's present hook writing a
// checkpoint every frame.
void PlayTitleFrames(int frames) {
    sdlrecord::SetPresentHook([](int frame) {
        sdlrecord::RecordCheckpoint(frame, "gameState=0 screen=1 step=-1 draws=0 hp=0,0");
    });
    for (int i = 0; i < frames && ProcessMessage() == 0; ++i) {
        ReadPadState(kPadKeyboard);
        ClearBackBuffer();
        PresentFrame();
    }
    sdlrecord::SetPresentHook(nullptr);
}

TEST_F(ReplayViewer, ARecordingThatCannotBeStartedSaysWhy) {
    ASSERT_EQ(InitPlatform(), 0) << SDL_GetError();
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sdlrecord::StartRecording(fd, "/dev/full", "0,0"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "skyduel: cannot write /dev/full (No space left on device)\n");
    sdlrecord::FinishRecording();
}

// A disk that fills up halfway through a game, played by a file that may not grow past 400
// bytes (the header and a few checkpoints): one line says the recording stopped, and the game
// goes on to its end.
TEST_F(ReplayViewer, ARecordingThatStopsHalfwayLeavesTheGameGoing) {
    const fs::path path =
        fs::temp_directory_path() / ("skyduel-capped-" + std::to_string(getpid()) + ".txt");
    const fs::path errors = path.string() + ".err";
    fs::remove(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        freopen(errors.c_str(), "w", stderr);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{400, 400};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (InitPlatform() != 0) _exit(10);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (!sdlrecord::StartRecording(fd, path.string(), "0,0")) _exit(11);
        PlayTitleFrames(30);
        sdlrecord::FinishRecording();
        const int played = sdlbackend::PresentedFrames();
        ShutdownPlatform();
        std::fflush(stderr);
        _exit(played == 30 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream err(errors);
    std::stringstream said;
    said << err.rdbuf();
    // One line, naming the frame whose checkpoint did not fit.
    const std::string start = "skyduel: the recording stopped at frame ";
    const std::string end =
        ": cannot write " + path.string() + " (File too large); the game goes on\n";
    const std::string line = said.str();
    ASSERT_EQ(line.rfind(start, 0), 0u) << line;
    ASSERT_GE(line.size(), start.size() + end.size());
    EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    const int stoppedAt = std::stoi(line.substr(start.size()));
    EXPECT_GT(stoppedAt, 1);
    EXPECT_LT(stoppedAt, 30);
    // What was written is whole lines and reads as a recording: every checkpoint before that
    // frame.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    replay::Scenario scenario;
    EXPECT_FALSE(replay::ParseScenario(text.str(), scenario).has_value()) << text.str();
    EXPECT_EQ(int(scenario.checks.size()), stoppedAt - 1) << text.str();
    fs::remove(path);
    fs::remove(errors);
}

}  // namespace
