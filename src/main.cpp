// The `skyduel` program: reads its options, finds the game's data, then runs the game.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "archive/data_folders.h"
#include "archive/files.h"
#include "archive/recording_file.h"
#include "net/meeting/meeting.h"
#include "net/recording.h"
#include "net/session.h"
#include "net/udp_socket.h"
#include "net/watcher.h"
#include "online/online_screen.h"
#include "options/options.h"
#include "options/options_screen.h"
#include "options/settings_file.h"
#include "platform/display_options.h"
#include "platform/sdl/record.h"
#include "platform/sdl/replay.h"
#include "replay/scenario.h"
#include "replay/scenario_file.h"
#include "replay/window_replay.h"
#include "shell/assets.h"
#include "shell/checkpoint.h"
#include "shell/command_line.h"
#include "shell/entry.h"
#include "shell/how_to_play.h"
#include "shell/settings.h"
#include "shell/title.h"
#include "training/training.h"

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

// The file a recording goes to: the one named, or a new one in the replays folder, which is
// named to the player so they can find it. Without one (fd -1) the player is told why.
gamefiles::RecordingTarget OpenRecording(const ProgramOptions& options) {
    gamefiles::RecordingTarget target =
        options.recordFile.empty()
            ? gamefiles::OpenNewRecordingIn(gamefiles::ReplaysFolder(), std::time(nullptr))
            : gamefiles::OpenRecordingFile(options.recordFile, options.recordOverwrite);
    if (target.fd < 0) {
        std::fprintf(stderr, "skyduel: cannot record into %s: %s\n", target.path.c_str(),
                     target.error.c_str());
    } else if (options.recordFile.empty()) {
        std::fprintf(stderr, "skyduel: recording this game into %s\n", target.path.c_str());
    }
    return target;
}

// `--record [FILE]`: the input goes to the file as the game is played, with a checkpoint of the
// game's state at every screen change, every second, and after the last frame.
class GameRecording {
  public:
    bool Start(const ProgramOptions& command) {
        const gamefiles::RecordingTarget target = OpenRecording(command);
        if (target.fd < 0) return false;
        // readme.txt's line, and what the player set over it in the options: a replay starts
        // from both, so a change in the options screen (a reset included) replays the same.
        const Settings settings = ParseSettingsLine(ReadSettingsLine().value_or(""));
        const std::string line =
            std::string(settings.fullScreen ? "1" : "0") + "," + (settings.noTimeLimit ? "1" : "0");
        if (!sdlrecord::StartRecording(target.fd, target.path, line)) {
            gamefiles::RemoveUnstartedRecording(target);
            return false;
        }
        const Options& options = CurrentOptions();
        std::string player;
        if (options.fullScreen)
            player += *options.fullScreen ? " full_screen=on" : " full_screen=off";
        if (options.noTimeLimit)
            player += *options.noTimeLimit ? " time_limit=off" : " time_limit=on";
        if (!player.empty()) sdlrecord::RecordLine("player" + player);
        sdlrecord::SetPresentHook([this](int frame) { FramePresented(frame); });
        // A lost display ends the program at once: the recording is finished first, so it
        // replays to the last frame shown.
        sdlrecord::SetDisplayLostHook([this] { Finish(); });
        return true;
    }

    void Finish() {
        if (lastFrame_ > 0 && !lastWritten_) sdlrecord::RecordCheckpoint(lastFrame_, lastFields_);
        lastWritten_ = true;
        sdlrecord::SetPresentHook(nullptr);
        sdlrecord::SetDisplayLostHook(nullptr);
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

// The settings file's report, one line each.
void TellSettingsReport(const std::string& report) {
    for (size_t at = 0; at < report.size();) {
        const size_t end = report.find('\n', at);
        std::fprintf(stderr, "skyduel: %s\n", report.substr(at, end - at).c_str());
        at = end == std::string::npos ? report.size() : end + 1;
    }
}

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

constexpr const char* kInputDelayError = "--input-delay takes 1..10 frames";

std::optional<int> InputDelayOf(const std::string& delay) {
    if (delay.empty() || delay.size() > 2 ||
        delay.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(delay) < 1 || std::stoi(delay) > net::kMaxInputDelay) {
        return std::nullopt;
    }
    return std::stoi(delay);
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
        // A name, IPv4 or IPv6 (bare, or in brackets with a port: [::1]:7650).
        if (!net::SplitHostPort(options.joinAddress, online.address, online.port)) {
            return "--join takes HOST, HOST:PORT or [IPV6]:PORT";
        }
    }
    if (!options.inputDelay.empty()) {
        const std::optional<int> delay = InputDelayOf(options.inputDelay);
        if (!delay) return kInputDelayError;
        online.inputDelay = *delay;
    }
    return "";
}

net::OnlineOptions onlineOptions;
net::OnlineRecording* onlineRecording = nullptr;
std::optional<net::WatchOptions> watchOptions;

void RunOnlineScreen() {
    if (watchOptions) {
        // The lobby as the settings have it by now (--lobby over settings.ini's).
        if (!watchOptions->roomCode.empty())
            watchOptions->lobby = net::PlayersMeetingSettings().lobby;
        net::WatchOnlineGame(*watchOptions, onlineRecording);
        return;
    }
    // The player's options are loaded by now: a host takes spectators unless they say no.
    onlineOptions.spectators = CurrentOptions().refuseSpectators
                                   ? net::OnlineOptions::Spectators::Refuse
                                   : net::OnlineOptions::Spectators::Serve;
    net::RunOnlineGame(onlineOptions, onlineRecording);
}

// Where this run's online games meet: --lobby over settings.ini's [online] over the build's.
void UseMeetingSettings(const ProgramOptions& command) {
    const Options& options = CurrentOptions();
    net::MeetingSettings& settings = net::PlayersMeetingSettings();
    settings.lobby =
        !command.lobby.empty() ? command.lobby : options.lobby.value_or(net::BuildDefaultLobby());
    settings.punchTtl = options.punchTtl.value_or(settings.punchTtl);
    settings.portMapping = options.portMapping.value_or(settings.portMapping);
}

// How the title's online screen meets other players: through this run's lobby (set by then),
// with the input delay given on the command line (checked in main), frames on the real clock.
online::OnlineScreenSetup OnlineScreenSetupOf(const ProgramOptions& command) {
    online::OnlineScreenSetup setup = online::LobbyScreenSetup(net::PlayersMeetingSettings());
    setup.inputDelay = InputDelayOf(command.inputDelay);
    setup.realTime = true;
    return setup;
}

// The player's options from the settings file (a missing file: the game's own), handed to the
// platform and the settings line; the title opens the options screen, which writes them back.
void UseOptions(const ProgramOptions& command) {
    const std::string path = SettingsFilePath();
    std::string report;
    RemoveStaleSaves(path);
    if (!path.empty()) LoadSettingsFile(path, CurrentOptions(), report);
    TellSettingsReport(report);
    ApplyOptions(CurrentOptions());
    // --integer-scale turns the scaling on for this run whatever the options say.
    SetIntegerScale(command.integerScale || CurrentOptions().integerScale);
    SetOptionsFile(path);
    SetOptionsScreen(RunOptionsScreen);
    // A recording holds the game's keys and nothing of training's (its keys, the dummy's slot
    // files): a game being recorded offers no training, so that it replays as it was played.
    if (!command.record) SetTrainingScreen(training::RunTrainingFromTitle);
    AddTitleScreen({kHowToPlayHint, kHowToPlayHintX, HowToPlayKeyHeld, RunHowToPlay});
    // Likewise the online screen: a recording of the window holds one machine's keys.
    if (!command.record) {
        AddTitleScreen({online::kOnlineHint, online::kOnlineHintX, online::OnlineKeyHeld,
                        online::RunOnlineScreen, true});
    }
    ClearOptionsScreenRows();
    AddOptionsScreenRow("How to play", RunHowToPlay);
}

// A replay plays with the game's own options and what the recording's player line set, as the
// simulator does; of the player's own settings file it takes only the volumes and the scaling,
// which change nothing in the game, and it never writes the file.
void UseOptionsForReplay(const ProgramOptions& command, const replay::Scenario& recording) {
    Options own;
    std::string report;
    const std::string path = SettingsFilePath();
    if (!path.empty()) LoadSettingsFile(path, own, report);
    TellSettingsReport(report);
    Options& options = CurrentOptions();
    options = Options{};
    options.musicVolume = own.musicVolume;
    options.effectsVolume = own.effectsVolume;
    options.integerScale = own.integerScale;
    options.fullScreen = recording.fullScreen;
    options.noTimeLimit = recording.noTimeLimit;
    ApplyOptions(options);
    SetIntegerScale(command.integerScale || options.integerScale);
    SetOptionsFile("");
    SetOptionsScreen(RunOptionsScreen);
    // A recorded game was played without training (see UseOptions).
    AddTitleScreen({kHowToPlayHint, kHowToPlayHintX, HowToPlayKeyHeld, RunHowToPlay});
    ClearOptionsScreenRows();
    AddOptionsScreenRow("How to play", RunHowToPlay);
}

// `--replay FILE`: the recording is played in the window instead of the player's input.
int ReplayGame(const ProgramOptions& command) {
    const std::string& path = command.replayFile;
    std::string text;
    std::string error;
    if (!replay::ReadScenarioFile(path, text, error)) {
        std::fprintf(stderr, "skyduel: cannot read the recording %s (%s)\n", path.c_str(),
                     error.c_str());
        return 2;
    }
    replay::Scenario recording;
    if (auto bad = replay::ParseScenario(text, recording)) {
        std::fprintf(stderr, "skyduel: %s:%d: %s\n", path.c_str(), bad->line, bad->message.c_str());
        return 2;
    }
    platform::ReplayScript script;
    if (!replay::WindowReplayOf(recording, path, script, error)) {
        std::fprintf(stderr, "skyduel: cannot replay %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    sdlreplay::StartReplay(std::move(script));
    // The settings line the game was played with, whatever readme.txt says now.
    OverrideSettingsLine(recording.settings);
    UseOptionsForReplay(command, recording);
    const int result = RunProgram();
    const int status = sdlreplay::FinishReplay();
    return result != 0 ? result : status;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit (ulimit -f) would otherwise end the game at the first write past it; a
    // write that fails is handled where it is made, as a full disk is: the recording stops at
    // its last whole line, a save keeps the old file, and the game goes on.
    std::signal(SIGXFSZ, SIG_IGN);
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
    if (options.showVersion) {
        std::puts("skyduel " SKYDUEL_VERSION);
        return 0;
    }
    if (!options.watchAddress.empty()) {
        net::WatchOptions& watch = watchOptions.emplace();
        if (!net::SplitHostPort(options.watchAddress, watch.address, watch.port)) {
            std::fprintf(stderr, "skyduel: --watch takes HOST, HOST:PORT or [IPV6]:PORT\n");
            return 2;
        }
        // A recording replays from the first frame, so it is sent every frame from there.
        watch.fromStart = options.record;
    }
    if (!options.watchCode.empty()) {
        net::WatchOptions& watch = watchOptions.emplace();
        watch.roomCode = options.watchCode;
        watch.fromStart = options.record;
    }
    if (!options.inputDelay.empty() && !InputDelayOf(options.inputDelay)) {
        std::fprintf(stderr, "skyduel: %s\n", kInputDelayError);
        return 2;
    }
    if (!options.lobby.empty()) {
        std::string host;
        uint16_t port = 0;
        if (!net::SplitHostPort(options.lobby, host, port) || port == 0) {
            std::fprintf(stderr, "skyduel: --lobby takes HOST:PORT or [IPV6]:PORT\n");
            return 2;
        }
    }
    const bool online = !options.onlineRole.empty() || watchOptions;
    if (!options.onlineRole.empty()) {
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
    online::RememberFreshGameState();
    if (!options.replayFile.empty()) return ReplayGame(options);
    UseOptions(options);
    UseMeetingSettings(options);
    online::SetOnlineScreen(OnlineScreenSetupOf(options));
    if (online) {
        // An online game's recording holds both machines' inputs as the session settled them.
        net::OnlineRecording recording;
        if (options.record) {
            const gamefiles::RecordingTarget target = OpenRecording(options);
            if (target.fd < 0) return 2;
            if (!recording.Open(target.fd, target.path)) {
                gamefiles::RemoveUnstartedRecording(target);
                return 2;
            }
            onlineRecording = &recording;
        }
        return RunProgram(RunOnlineScreen);
    }
    GameRecording recording;
    if (options.record && !recording.Start(options)) return 2;
    const int result = RunProgram();
    if (options.record) recording.Finish();
    return result;
}
