// The `skyduel` program: reads its options, finds the game's data, then runs the game.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/data_folders.h"
#include "archive/files.h"
#include "net/recording.h"
#include "net/session.h"
#include "options/options.h"
#include "options/options_screen.h"
#include "options/settings_file.h"
#include "platform/display_options.h"
#include "platform/sdl/record.h"
#include "shell/assets.h"
#include "shell/checkpoint.h"
#include "shell/command_line.h"
#include "shell/entry.h"
#include "shell/settings.h"
#include "shell/title.h"

// Where an installed game keeps its data; the build sets both from its install folders.
#ifndef SKYDUEL_INSTALLED_DATA_RELATIVE
#define SKYDUEL_INSTALLED_DATA_RELATIVE "../share/skyduel"
#endif
#ifndef SKYDUEL_INSTALLED_DATA_FOLDER
#define SKYDUEL_INSTALLED_DATA_FOLDER ""
#endif

namespace {

std::vector<std::string> PlacesToLook(const ProgramOptions& options) {
    if (!options.dataFolder.empty()) return {options.dataFolder};
    return gamefiles::DataFolderCandidates({
        .programFolder = gamefiles::RunningProgramFolder(),
        .installedRelative = SKYDUEL_INSTALLED_DATA_RELATIVE,
        .installedConfigured = SKYDUEL_INSTALLED_DATA_FOLDER,
        .workingFolder = gamefiles::WorkingFolder(),
    });
}

// DATA and readme.txt are read from the first place that has DATA. With DATA nowhere the game
// still starts from the working folder, as it always goes on without a file it cannot load;
// the player is told once where it looked and what to do.
void UseGameFolder(const ProgramOptions& options) {
    std::vector<std::string> places = PlacesToLook(options);
    if (auto found = gamefiles::FindDataFolder(places, kGameArchiveExtension)) {
        gamefiles::SetBaseFolder(*found);
        return;
    }
    std::fputs(gamefiles::NoDataMessage(places).c_str(), stderr);
    gamefiles::SetBaseFolder(options.dataFolder.empty() ? "." : options.dataFolder);
}

// `--record FILE`: the input goes to FILE as the game is played, with a checkpoint of the
// game's state at every screen change, every second, and after the last frame.
class GameRecording {
  public:
    bool Start(const std::string& path) {
        // readme.txt's line, and what the player set over it in the options: a replay starts
        // from both, so a change in the options screen (a reset included) replays the same.
        const Settings settings = ParseSettingsLine(ReadSettingsLine().value_or(""));
        const std::string line =
            std::string(settings.fullScreen ? "1" : "0") + "," + (settings.noTimeLimit ? "1" : "0");
        if (!sdlrecord::StartRecording(path, line)) return false;
        const Options& options = CurrentOptions();
        std::string player;
        if (options.fullScreen)
            player += *options.fullScreen ? " full_screen=on" : " full_screen=off";
        if (options.noTimeLimit)
            player += *options.noTimeLimit ? " time_limit=off" : " time_limit=on";
        if (!player.empty()) sdlrecord::RecordLine("player" + player);
        sdlrecord::SetPresentHook([this](int frame) { FramePresented(frame); });
        return true;
    }

    void Finish() {
        if (lastFrame_ > 0 && !lastWritten_) sdlrecord::RecordCheckpoint(lastFrame_, lastFields_);
        sdlrecord::SetPresentHook(nullptr);
        sdlrecord::FinishRecording();
    }

  private:
    void FramePresented(int frame) {
        lastFrame_ = frame;
        lastFields_ = CheckpointFields(sdlrecord::RandomDrawCount());
        lastWritten_ = schedule_.Due(frame);
        if (lastWritten_) sdlrecord::RecordCheckpoint(frame, lastFields_);
    }

    CheckpointSchedule schedule_;
    int lastFrame_ = 0;
    std::string lastFields_;
    bool lastWritten_ = false;
};

// --- online play --------------------------------------------------------------------------------

bool ParsePort(const std::string& text, uint16_t& port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int value = std::stoi(text);
    if (value < 1 || value > 65535) return false;
    port = uint16_t(value);
    return true;
}

// The online options, checked; "" when they are fine, else what is wrong.
std::string OnlineOptionsOf(const ProgramOptions& options, net::OnlineOptions& online) {
    online.host = options.onlineRole == "host";
    if (online.host) {
        online.address = options.bindAddress;
        if (!options.onlinePort.empty() && !ParsePort(options.onlinePort, online.port)) {
            return "--host takes a port number 1..65535";
        }
    } else {
        std::string address = options.joinAddress;
        const size_t colon = address.rfind(':');
        // A bare IPv6 address has colons of its own; HOST:PORT has exactly one.
        if (colon != std::string::npos && address.find(':') == colon) {
            if (!ParsePort(address.substr(colon + 1), online.port)) {
                return "--join takes HOST or HOST:PORT";
            }
            address.resize(colon);
        }
        if (address.empty()) return "--join takes HOST or HOST:PORT";
        online.address = address;
    }
    if (!options.inputDelay.empty()) {
        const std::string& delay = options.inputDelay;
        if (delay.size() > 2 || delay.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(delay) < 1 || std::stoi(delay) > net::kMaxInputDelay) {
            return "--input-delay takes 1..10 frames";
        }
        online.inputDelay = std::stoi(delay);
    }
    return "";
}

net::OnlineOptions onlineOptions;
net::OnlineRecording* onlineRecording = nullptr;

void RunOnlineScreen() {
    net::RunOnlineGame(onlineOptions, onlineRecording);
}

// The player's options from the settings file (a missing file: the game's own), handed to the
// platform and the settings line; the title opens the options screen, which writes them back.
void UseOptions(const ProgramOptions& command) {
    const std::string path = SettingsFilePath();
    std::string report;
    if (!path.empty()) LoadSettingsFile(path, CurrentOptions(), report);
    for (size_t at = 0; at < report.size();) {
        const size_t end = report.find('\n', at);
        std::fprintf(stderr, "skyduel: %s\n", report.substr(at, end - at).c_str());
        at = end == std::string::npos ? report.size() : end + 1;
    }
    ApplyOptions(CurrentOptions());
    // --integer-scale turns the scaling on for this run whatever the options say.
    SetIntegerScale(command.integerScale || CurrentOptions().integerScale);
    SetOptionsFile(path);
    SetOptionsScreen(RunOptionsScreen);
}

}  // namespace

int main(int argc, char** argv) {
    ParsedCommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.error.empty()) {
        std::fprintf(stderr, "skyduel: %s\n%s", command.error.c_str(), CommandLineHelp().c_str());
        return 2;
    }
    const ProgramOptions& options = command.options;
    if (options.showHelp) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    }
    const bool online = !options.onlineRole.empty();
    if (online) {
        const std::string error = OnlineOptionsOf(options, onlineOptions);
        if (!error.empty()) {
            std::fprintf(stderr, "skyduel: %s\n", error.c_str());
            return 2;
        }
    }
    SetDisplayOptions({.integerScale = options.integerScale, .vsync = options.vsync});
    UseGameFolder(options);
    // The same start values as the simulator's runs, so that a recorded game replays from the
    // state it was played from.
    ResetGameState();
    UseOptions(options);
    if (online) {
        // An online game's recording holds both machines' inputs as the session settled them.
        net::OnlineRecording recording;
        if (!options.recordFile.empty()) {
            if (!recording.Open(options.recordFile)) return 2;
            onlineRecording = &recording;
        }
        return RunProgram(RunOnlineScreen);
    }
    GameRecording recording;
    if (!options.recordFile.empty() && !recording.Start(options.recordFile)) return 2;
    const int result = RunProgram();
    if (!options.recordFile.empty()) recording.Finish();
    return result;
}
