#include "runner.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/recording_file.h"
#include "battle/chosen_battle.h"
#include "battle/frame_loop.h"
#include "battle/selection.h"
#include "battle/session.h"
#include "battle_trace.h"
#include "fighters/state.h"
#include "lobby_meeting.h"
#include "net/broadcast.h"
#include "net/meeting/lan_discovery.h"
#include "net/meeting/meeting.h"
#include "net/recording.h"
#include "net/session.h"
#include "net/watcher.h"
#include "online/online_screen.h"
#include "options/options.h"
#include "options/options_screen.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "replay/checkpoint_replay.h"
#include "replay/scripted_input.h"
#include "shell/entry.h"
#include "shell/globals.h"
#include "shell/how_to_play.h"
#include "shell/settings.h"
#include "shell/title.h"
#include "story/driver.h"
#include "story/scenes.h"
#include "training/training.h"

namespace sim {

namespace {

// Prints a line only when the game state, the screen or the story step differs from the last line
// printed. The fields hold what that line said, and started makes the first call print even if the
// game's values equal the defaults here.
struct ScreenTrace {
    bool started = false;
    int16_t gameState = 0;
    ScreenId screen = kScreenNone;
    int16_t step = -1;  // storyStep while the story runs

    void Check(int frame, std::ostream& out) {
        // Outside the story storyStep is left out of the comparison, so a leftover value cannot
        // cause a line; -1 also keeps the field out of the output.
        const int16_t nowStep = currentScreen == kScreenStory ? storyStep : int16_t(-1);
        // The member hides the global of the same name, so the game's value needs the ::.
        if (started && gameState == ::gameState && screen == currentScreen && step == nowStep) {
            return;
        }
        started = true;
        gameState = ::gameState;
        screen = currentScreen;
        step = nowStep;
        out << "{\"frame\":" << frame << ",\"gameState\":" << gameState << ",\"screen\":\""
            << ScreenName(screen) << "\"";
        if (step >= 0) out << ",\"storyStep\":" << step;
        out << "}\n";
    }
};

// Collects the run's battles and screens for RunSummary.
class SummaryTrace {
  public:
    explicit SummaryTrace(RunSummary* summary) : summary_(summary) {}

    void Frame(int frame) {
        // Without a summary to fill, each frame costs just this test.
        if (!summary_) return;
        summary_->frames = frame;
        NoteScreen(frame);
        if (currentScreen != kScreenBattle) {
            inBattle_ = false;
            return;
        }
        // A battle starts at the first battle frame after a frame of another screen, so two
        // battles count as separate only if another screen was presented between them. The
        // starting hit points are those after that first frame.
        if (!inBattle_) {
            summary_->battles.push_back({});
            summary_->battles.back().firstFrame = frame;
            for (int side = 0; side < 2; ++side) {
                summary_->battles.back().startHp[side] = fighters[side].hp;
            }
            inBattle_ = true;
        }
        BattleOutcome& battle = summary_->battles.back();
        battle.lastFrame = frame;
        // Keeps the first frame at which the battle had ended; 0 means not yet. The result is not
        // asked for before fightBegun is set.
        if (battle.endedFrame == 0 && fightBegun && BattleHasEnded()) battle.endedFrame = frame;
        battle.field = fieldType;
        // Overwritten on each battle frame, so the entry is left with the values of the battle's
        // last frame.
        for (int side = 0; side < 2; ++side) {
            battle.character[side] = fighters[side].character;
            battle.hp[side] = fighters[side].hp;
        }
    }

  private:
    // Adds an entry only when something differs from the last one, so a screen shown for 500
    // frames takes one entry, holding its first frame.
    void NoteScreen(int frame) {
        const int step = currentScreen == kScreenStory ? storyStep : -1;
        if (!summary_->screens.empty()) {
            const ScreenChange& last = summary_->screens.back();
            if (last.gameState == gameState && last.screen == ScreenName(currentScreen) &&
                last.storyStep == step) {
                return;
            }
        }
        summary_->screens.push_back({frame, gameState, ScreenName(currentScreen), step});
    }

    RunSummary* summary_;
    bool inBattle_ = false;
};

void ApplyScript(const Scenario& scenario) {
    headless::Reset();
    headless::SeedRandom(scenario.seed);
    if (scenario.windowSeed) headless::SeedWindowRandom(*scenario.windowSeed);
    if (!scenario.randomValues.empty()) headless::CycleRandom(scenario.randomValues);
    headless::SetJoypadCount(scenario.joypads);
    for (const JoypadChange& change : scenario.joypadChanges) {
        headless::SetJoypadCountFrom(change.frame, change.count);
    }
    // A recording that stopped before the game ended (its disk filled up) has no frame count:
    // it is played up to the last frame it names, as the window's replay plays it, instead of
    // idling at the title for ever.
    int frames = scenario.frames;
    if (frames == 0 && scenario.windowSeed)
        frames = replay::ScriptedInput(scenario).LastNamedFrame();
    // Nor does any run go on past the last frame a scenario may name: the frame counters stay
    // within what they hold.
    headless::SetFrameLimit(frames > 0 ? frames : kMaxFrame);
    for (const KeyHoldLine& hold : scenario.keys) {
        headless::Key key{};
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

// The settings line as the title start takes it, for a battle or a story started directly.
void TakeSettingsLine(const Scenario&) {
    // readme.txt's line (the scenario's) with the player's options over it.
    noTimeLimitSetting = EffectiveSettings().noTimeLimit ? 1 : 0;
    // The timer follows from the setting just taken: kNoTimeLimit when the limit is off, otherwise
    // 0.
    roundTimer = noTimeLimitSetting == 1 ? kNoTimeLimit : 0;
}

// One battle at once, run as a story battle runs: no selection before it, the continue screen
// after a loss; the simulator ends when the session returns.
void RunBattleLine(const BattleLine& battle, const Scenario& scenario) {
    BattleChoice choice;
    choice.mode = BattleChoice::Mode::Story;
    // readme.txt's line (the scenario's) with the player's options over it.
    choice.noTimeLimit = EffectiveSettings().noTimeLimit;
    choice.difficulty = int16_t(battle.difficulty);
    // Who drives the fighters: difficulty 0 is two humans; the demonstration value makes the
    // computer drive both sides.
    choice.humansOnly = battle.cpu == BattleLine::Cpu::None;
    choice.joypads =
        battle.cpu == BattleLine::Cpu::Both ? kDemonstrationJoypads : int16_t(scenario.joypads);
    choice.character[0] = battle.character[0];
    choice.character[1] = battle.character[1];
    choice.field = battle.field;
    choice.hp[0] = battle.hp[0];
    choice.hp[1] = battle.hp[1];
    InitPlatform();
    RunChosenBattle(choice);
    ShutdownPlatform();
}

training::TrainingSetup TrainingSetupOf(const TrainingLine& line) {
    using training::DummyMode;
    static const std::pair<const char*, DummyMode> kModes[] = {
        {"still", DummyMode::Still},    {"walk", DummyMode::WalkToward},
        {"away", DummyMode::WalkAway},  {"jump", DummyMode::Jump},
        {"cpu1", DummyMode::Computer1}, {"cpu2", DummyMode::Computer2},
        {"cpu3", DummyMode::Computer3}, {"playback", DummyMode::Playback},
        {"record", DummyMode::Still},
    };
    training::TrainingSetup setup;
    setup.field = line.field;
    setup.character[0] = line.character[0];
    setup.character[1] = line.character[1];
    for (const auto& [name, mode] : kModes) {
        if (line.dummy == name) setup.dummy.mode = mode;
    }
    setup.recordAtStart = line.dummy == "record";
    setup.dummy.slot = line.slot - 1;
    setup.dummy.order =
        line.randomSlot ? training::PlaybackOrder::RandomSlot : training::PlaybackOrder::LoopSlot;
    setup.hp = line.hpAtKnockOut ? training::HpRefill::AtKnockOut : training::HpRefill::OnceFree;
    setup.gauges =
        line.gaugesAsTheyFall ? training::GaugeRefill::AsTheyFall : training::GaugeRefill::Full;
    setup.shapes = line.shapes;
    return setup;
}

training::Action TrainingActionOf(const std::string& what) {
    using training::Action;
    static const std::pair<const char*, Action> kActions[] = {
        {"save", Action::Save},    {"restore", Action::Restore}, {"reset", Action::Reset},
        {"step", Action::Step},    {"go", Action::Go},           {"record", Action::Record},
        {"stop", Action::Record},  {"slow1", Action::Speed1},    {"slow2", Action::Speed2},
        {"slow4", Action::Speed4}, {"shapes", Action::ShapesOn}, {"noshapes", Action::ShapesOff},
        {"menu", Action::Menu},
    };
    for (const auto& [name, action] : kActions) {
        if (what == name) return action;
    }
    return Action::Menu;
}

// Training at once with the scenario's fighters, field and dummy; its actions happen on their
// frames as the training keys would make them. The simulator ends when training is left.
void RunTrainingLine(const TrainingLine& line, const Scenario& scenario) {
    TakeSettingsLine(scenario);
    joypadCount = int16_t(scenario.joypads);
    training::SetScript([&line](std::vector<training::Action>& actions) {
        for (const TrainingLine::Act& act : line.actions) {
            if (act.frame == headless::CurrentFrame()) {
                actions.push_back(TrainingActionOf(act.what));
            }
        }
    });
    InitPlatform();
    SetDefaultFontSize(30);
    training::RunTrainingBattle(TrainingSetupOf(line));
    training::SetScript(nullptr);
    ShutdownPlatform();
}

// The story's battles, with the scenario's hit points put in after the story has set them up.
std::optional<int> storyBattleHp[2];

// Stands in for RunBattleSession as the story's battle runner. It puts the hit points in again for
// each battle of the story, not just the first. As it takes no arguments, it finds them in
// storyBattleHp.
void RunShortenedStoryBattle() {
    for (int side = 0; side < 2; ++side) {
        if (storyBattleHp[side]) fighters[side].hp = int16_t(*storyBattleHp[side]);
    }
    RunBattleSession();
}

// A story from a step, as if the story selection had just chosen the character; when it ends,
// the program goes on at the title.
void RunStoryLine(const StoryLine& story, const Scenario& scenario) {
    gameState = kStateStory;
    TakeSettingsLine(scenario);
    difficulty = int16_t(story.difficulty);
    joypadCount = int16_t(scenario.joypads);
    FillFighterRecord(0, story.character);
    // Copied even when the scenario gives none, which clears what an earlier story run left there.
    storyBattleHp[0] = story.hp[0];
    storyBattleHp[1] = story.hp[1];
    SetStoryBattleRunner(RunShortenedStoryBattle);
    InitPlatform();
    RunStoryFromStep(int16_t(story.step));
    // Taken off before the program may go on at the title, so that a story begun from there does
    // not get the scenario's hit points.
    SetStoryBattleRunner(nullptr);
    // The story's end (or Escape in one of its battles) goes back to the title, as in the game.
    if (gameState == kStateBackToTitle) {
        RunProgram();
        return;
    }
    ShutdownPlatform();
}

// --- online games -------------------------------------------------------------------------------

// Traces and checks of an online game are taken once per settled frame, numbered as the
// session numbers its frames, so both machines' traces agree line for line. After the session
// the program goes on to its title, and the run ends there.
class NetRun : public net::OnlineObserver {
  public:
    NetRun(const Scenario& scenario, std::ostream& out, replay::CheckpointReplay& checks,
           SummaryTrace& summary)
        : scenario_(scenario), out_(out), checks_(checks), summary_(summary) {}

    // The simulator's own runs may write the same file again.
    bool Record(const std::string& path) {
        const gamefiles::RecordingTarget target = gamefiles::OpenRecordingFile(path, true);
        if (target.fd < 0) {
            std::cerr << "skyduel-sim: cannot record into " << path << ": " << target.error << "\n";
            return false;
        }
        return recording_.emplace().Open(target.fd, target.path);
    }
    // net announce: the host tells the local network about its game while it waits.
    bool Announce(uint16_t port) {
        std::string error;
        if (announcer_.Start(port, net::LanMachineName(), &error)) return true;
        std::cerr << "skyduel-sim: cannot announce the game on the local network: " << error
                  << "\n";
        return false;
    }
    void Started(const net::OnlineStart& start) override {
        // The game has its two players: nobody else should try to join it.
        announcer_.Stop();
        if (recording_) recording_->Started(start);
    }
    // Tests of the desync report: a value of no use to the battle (the last field object)
    // differs from the scenario's frame on, as a game that went its own way would.
    void FrameRunning(uint32_t frame) override {
        if (firstFrameMs_ < 0) {
            firstFrameMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - started_)
                                .count();
        }
        if (scenario_.net.upsetFrame != 0 && frame == uint32_t(scenario_.net.upsetFrame)) {
            ++fieldObjects[kFieldObjectCount - 1].clock;
        }
    }
    void FrameSettled(uint32_t frame, const net::InputBits (&bits)[2]) override {
        lastFrame_ = int(frame);
        Frame(lastFrame_);
        if (recording_) recording_->FrameSettled(frame, bits);
    }
    void Ended(net::OnlineEnd end, const std::string& message) override {
        announcer_.Stop();
        if (recording_) recording_->Ended(end, message);
        end_ = end;
        message_ = message;
        over_ = true;
        presentedAtEnd_ = headless::PresentedFrames();
    }
    // Frames presented after the session: the way back to the title.
    void Presented(int presented) {
        if (announcer_.Announcing()) announcer_.Service();
        if (!over_) return;
        Frame(lastFrame_ + presented - presentedAtEnd_);
        if (currentScreen == kScreenTitle) headless::CloseWindow();
    }
    int Status() const {
        switch (end_) {
            case net::OnlineEnd::Finished:
            case net::OnlineEnd::WindowClosed:
            case net::OnlineEnd::GaveUp:
                return 0;
            default:
                return kOnlineEndedEarly;
        }
    }
    const std::string& Message() const { return message_; }
    int Frames() const { return lastFrame_; }
    // Milliseconds from the run's start (a met game's meeting included) to its first battle
    // frame: how long a player waited to play. -1 before any.
    int64_t FirstFrameMs() const { return firstFrameMs_; }

  private:
    void Frame(int frame) {
        if (!checks_.Check(frame, headless::RandomDrawCount())) headless::CloseWindow();
        summary_.Frame(frame);
        if (scenario_.traceScreens) screens_.Check(frame, out_);
        if (scenario_.traceBattle && currentScreen == kScreenBattle) {
            line_.clear();
            AppendBattleTrace(frame, line_);
            line_ += '\n';
            out_ << line_;
        }
    }

    const Scenario& scenario_;
    std::ostream& out_;
    replay::CheckpointReplay& checks_;
    SummaryTrace& summary_;
    ScreenTrace screens_;
    std::string line_;
    int lastFrame_ = 0;
    bool over_ = false;
    int presentedAtEnd_ = 0;
    net::LanAnnouncer announcer_;
    net::OnlineEnd end_ = net::OnlineEnd::Finished;
    std::string message_;
    std::optional<net::OnlineRecording> recording_;
    // Taken as the run is made, just before a meeting through the lobby begins.
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    int64_t firstFrameMs_ = -1;
};

std::optional<net::ChosenBattle> ChosenBattleOf(const Scenario& scenario) {
    if (!scenario.battle) return std::nullopt;
    const BattleLine& line = *scenario.battle;
    net::ChosenBattle battle;
    // The boss is always fought on field 10, whatever field the battle line names.
    battle.field = uint8_t(line.character[1] == 6 ? 10 : line.field);
    battle.difficulty = uint8_t(line.difficulty);
    battle.character[0] = uint8_t(line.character[0]);
    battle.character[1] = uint8_t(line.character[1]);
    // A side without hit points becomes 0 here, so the result no longer tells a missing number
    // from a given 0.
    for (int side = 0; side < 2; ++side) battle.hp[side] = int16_t(line.hp[side].value_or(0));
    return battle;
}

net::OnlineOptions OnlineOptionsOf(const Scenario& scenario) {
    const NetLine& line = scenario.net;
    net::OnlineOptions options;
    options.host = line.role == NetLine::Role::Host;
    options.address = line.host;
    options.port = uint16_t(line.port);
    options.inputDelay = line.inputDelay;
    options.computerLevel = line.computerLevel;
    options.realTime = line.realTime;
    options.seed = scenario.seed ? scenario.seed : 1;
    options.battle = ChosenBattleOf(scenario);
    if (line.protocolVersion) options.protocolVersion = uint8_t(line.protocolVersion);
    options.lossy.on = line.lossy;
    options.lossy.delayMs = line.delayMs;
    options.lossy.jitterMs = line.jitterMs;
    options.lossy.lossPercent = line.lossPercent;
    options.lossy.reorderPercent = line.reorderPercent;
    options.lossy.duplicatePercent = line.duplicatePercent;
    options.lossy.seed = line.lossySeed;
    using Spectators = net::OnlineOptions::Spectators;
    options.spectators = line.spectators == NetLine::Spectators::On    ? Spectators::Serve
                         : line.spectators == NetLine::Spectators::Off ? Spectators::Refuse
                                                                       : Spectators::None;
    return options;
}

net::WatchOptions WatchOptionsOf(const Scenario& scenario) {
    const NetLine& line = scenario.net;
    net::WatchOptions options;
    options.address = line.host;
    options.port = uint16_t(line.port);
    options.realTime = line.realTime;
    options.lossy.on = line.lossy;
    options.lossy.lossPercent = line.lossPercent;
    options.lossy.seed = line.lossySeed;
    // A recording replays from the first frame, so it is sent every frame from there.
    options.fromStart = !line.recordFile.empty();
    options.roomCode = line.roomCode;
    options.lobby = line.lobby.empty() ? net::BuildDefaultLobby() : line.lobby;
    return options;
}

// Builds from the scenario what a live session would have agreed on at its start, plus both sides'
// inputs, so that a recorded game can be played again without the other machine.
net::RecordedSession RecordedSessionOf(const Scenario& scenario) {
    const NetLine& line = scenario.net;
    net::RecordedSession session;
    session.start.localSide = line.side;
    session.start.seed = line.seed;
    session.start.noTimeLimit = uint8_t(line.noTimeLimit);
    for (int side = 0; side < 2; ++side) {
        session.start.inputDelay[side] = uint8_t(line.delays[side]);
        session.start.computerLevel[side] = uint8_t(line.computerLevels[side]);
        session.inputs[side].assign(line.inputs[side].begin(), line.inputs[side].end());
    }
    session.start.battle = ChosenBattleOf(scenario);
    session.frames = uint32_t(line.recordedFrames);
    return session;
}

NetRun* netRun = nullptr;
const Scenario* netScenario = nullptr;
const MetThroughLobby* netMet = nullptr;  // a game met through the lobby

void RunOnlineScreen() {
    const Scenario& scenario = *netScenario;
    if (scenario.net.role == NetLine::Role::Replay) {
        const net::RecordedSession session = RecordedSessionOf(scenario);
        net::ReplayOnlineGame(session, netRun);
    } else if (scenario.net.role == NetLine::Role::Watch) {
        net::WatchOnlineGame(WatchOptionsOf(scenario), netRun);
    } else {
        net::OnlineOptions options = OnlineOptionsOf(scenario);
        if (netMet) {
            options.host = netMet->host;
            options.met = netMet->met;
            // A room's host shows its game to spectators by the room's code.
            options.roomCode = netMet->roomCode;
            options.lobby =
                scenario.net.lobby.empty() ? net::BuildDefaultLobby() : scenario.net.lobby;
            options.punchTtl = scenario.net.punchTtl;
            // A met game's delay comes from the round trip the meeting measured, unless set; a
            // LAN game measured none and keeps the delay of a game joined by address.
            if (!scenario.net.inputDelayGiven && !scenario.net.lan) {
                options.inputDelay = net::InputDelayForRoundTrip(netMet->met->roundTripMs);
            }
            // The joiner's words (nobody answered at ...) name the game it found.
            if (scenario.net.lan) {
                net::SplitHostPort(net::AddressText(netMet->met->peer), options.address,
                                   options.port);
            }
        }
        net::RunOnlineGame(options, netRun);
    }
}

// A run without a frames line ends when the game does. After a lost battle the continue screen
// asks its question until a key answers it: when the script holds no key or pad after that, the
// answer never comes, so the run ends there, saying why, instead of spinning for ever.
class ContinueWithoutAnswer {
  public:
    explicit ContinueWithoutAnswer(const Scenario& scenario)
        : watching_(scenario.frames == 0 && !scenario.windowSeed) {
        for (const KeyHoldLine& hold : scenario.keys) lastInput_ = std::max(lastInput_, hold.last);
        for (const PadHoldLine& hold : scenario.pads) lastInput_ = std::max(lastInput_, hold.last);
    }

    void Frame(int frame) {
        // A key let go on the frame after its last acts then: the question is unanswered once
        // the screen is still there the frame after that.
        if (!watching_ || currentScreen != kScreenContinue || frame <= lastInput_ + 1) return;
        watching_ = false;
        const std::string last = lastInput_ == 0 ? "it has no key or pad line"
                                                 : "its last key or pad line ends on frame " +
                                                       std::to_string(lastInput_);
        std::cerr << "skyduel-sim: the battle was lost and the continue screen waits for an "
                     "answer that no line of the scenario gives ("
                  << last << "): the run ends at frame " << frame
                  << "; give it frames, or keys that answer the question\n";
        headless::CloseWindow();
    }

  private:
    bool watching_;
    int lastInput_ = 0;
};

// The exit status part of the checkpoints: what went wrong goes to stderr.
int CheckpointStatus(const replay::CheckpointReplay& checks, int frames) {
    const std::string failure = checks.Failure(frames);
    if (failure.empty()) return 0;
    std::cerr << "skyduel-sim: " << failure;
    return kReplayDiverged;
}

// net lan: how long a joiner listens for a game on the local network (a host announces once a
// second, so this hears several of its announcements).
constexpr int64_t kLanListenMs = 5000;

// net lan: the first game of this build announced on the local network, met; nothing (the
// reason on stderr) when none was heard in time.
std::shared_ptr<net::MetPlayer> MeetFirstLanGame() {
    net::LanFinder finder;
    std::string error;
    if (!finder.Start(&error)) {
        std::cerr << "skyduel-sim: cannot look for LAN games: " << error << "\n";
        return nullptr;
    }
    const int64_t start = net::SteadyMilliseconds();
    bool otherVersion = false;
    for (int64_t now = start; now - start < kLanListenMs; now = net::SteadyMilliseconds()) {
        finder.WaitReadable(int(std::min<int64_t>(100, kLanListenMs - (now - start))));
        finder.Service();
        for (const net::LanGame& game : finder.Games()) {
            otherVersion |= game.otherVersion;
            if (game.otherVersion) continue;
            std::cerr << "skyduel-sim: joining the LAN game \"" << game.name << "\" at "
                      << game.addressText << "\n";
            std::shared_ptr<net::MetPlayer> met = net::MeetLanGame(game, error);
            if (!met) std::cerr << "skyduel-sim: " << error << "\n";
            return met;
        }
    }
    std::cerr << "skyduel-sim: "
              << (otherVersion ? "only games of another version were announced"
                               : "no game was announced")
              << " on the local network in " << kLanListenMs / 1000 << " s\n";
    return nullptr;
}

int RunNetScenario(const Scenario& scenario, std::ostream& out, RunSummary* summary) {
    replay::CheckpointReplay checks(scenario.checks);
    SummaryTrace summaryTrace(summary);
    NetRun run(scenario, out, checks, summaryTrace);
    if (!scenario.net.recordFile.empty() && !run.Record(scenario.net.recordFile)) return 1;
    // A room's meeting announces its game itself, while it waits.
    if (scenario.net.announce && !MeetsThroughLobby(scenario.net) &&
        !run.Announce(uint16_t(scenario.net.port))) {
        return 1;
    }
    MetThroughLobby met;
    if (MeetsThroughLobby(scenario.net)) {
        met = MeetThroughLobby(scenario.net, out);
        if (!met.met) return kOnlineEndedEarly;
        netMet = &met;
    } else if (scenario.net.lan) {
        met.met = MeetFirstLanGame();
        if (!met.met) return kOnlineEndedEarly;
        netMet = &met;
    }
    netRun = &run;
    netScenario = &scenario;
    headless::SetFrameHook([&run](int frame) { run.Presented(frame); });
    if (scenario.net.realTime) headless::UseRealClock();
    RunProgram(RunOnlineScreen);
    headless::SetFrameHook(nullptr);
    netRun = nullptr;
    netScenario = nullptr;
    netMet = nullptr;
    OverrideSettingsLine(std::nullopt);
    out.flush();
    const net::OnlineFigures figures = net::LastOnlineFigures();
    std::cerr << "skyduel-sim: online game over after " << run.Frames() << " frames; "
              << figures.core.rollbacks << " rollbacks ran " << figures.core.framesRunAgain
              << " frames again (deepest " << figures.core.deepestRollback << "); round trip "
              << figures.roundTripMs << " ms; " << figures.timeSyncWaits << " time sync waits\n";
    // The run's figures as name=value words, for scripts that tabulate runs.
    const int64_t rtt =
        figures.roundTripFrames ? figures.roundTripSum / figures.roundTripFrames : 0;
    std::cerr << "frames=" << run.Frames() << " rollbacks=" << figures.core.rollbacks
              << " resimulated=" << figures.core.framesRunAgain
              << " deepest=" << figures.core.deepestRollback << " waited=" << figures.framesWaited
              << " rtt=" << rtt << " dropped=" << figures.dropped
              << " watched=" << figures.mostWatching << " first_frame_ms=" << run.FirstFrameMs()
              << " path=" << figures.path << "\n";
    if (scenario.net.spectators != NetLine::Spectators::None) {
        // The host's spectators: the most at once, those let go, what they were sent, and the
        // processor time of the whole run (the bench divides it by the frames).
        const net::BroadcastFigures b = net::LastBroadcastFigures();
        std::cerr << "spectators=" << b.mostWatching
                  << " spectators-dropped=" << b.spectatorsDropped
                  << " spectator-bytes=" << b.bytesSent << " spectator-junk=" << b.dropped
                  << " cpu-ms=" << int64_t(1000.0 * double(std::clock()) / CLOCKS_PER_SEC) << "\n";
    }
    if (!run.Message().empty()) std::cerr << "skyduel-sim: " << run.Message() << "\n";
    if (summary) summary->checksPassed = checks.Passed();
    if (int status = CheckpointStatus(checks, run.Frames())) return status;
    if (int status = run.Status()) return status;
    return headless::ScreenshotsOk() ? 0 : 1;
}

}  // namespace

const char* ScreenName(int screen) {
    switch (screen) {
        case kScreenTitle:
            return "title";
        case kScreenVersusSelect:
            return "versus-select";
        case kScreenStorySelect:
            return "story-select";
        case kScreenBattle:
            return "battle";
        case kScreenContinue:
            return "continue";
        case kScreenGameOver:
            return "gameover";
        case kScreenStory:
            return "story";
        case kScreenOptions:
            return "options";
        case kScreenHowToPlay:
            return "how-to-play";
        case kScreenOnline:
            return "online";
    }
    return "none";
}

int RunScenario(const Scenario& scenario, std::ostream& out, RunSummary* summary) {
    ResetGameState();
    ApplyScript(scenario);
    // The game's own options, kept for this run only: the player's settings file is neither
    // read nor written, so a scenario plays the same anywhere.
    CurrentOptions() = Options{};
    CurrentOptions().fullScreen = scenario.fullScreen;
    CurrentOptions().noTimeLimit = scenario.noTimeLimit;
    CurrentOptions().look = scenario.paintedLook ? Look::Painted : Look::Classic;
    ApplyOptions(CurrentOptions());
    SetOptionsFile("");
    SetOptionsScreen(RunOptionsScreen);
    // Training's recordings are kept for the run only, as the options are.
    training::SetRecordingsFolder(std::string());
    // A recorded game (it names the window's seed) was played without training: the game
    // offers none while it records.
    SetTrainingScreen(scenario.windowSeed ? nullptr : training::RunTrainingFromTitle);
    AddTitleScreen({kHowToPlayHint, kHowToPlayHintX, HowToPlayKeyHeld, RunHowToPlay});
    // The online screen as the window's title offers it (not while a recording is made).
    if (!scenario.windowSeed) {
        AddTitleScreen({online::kOnlineHint, online::kOnlineHintX, online::OnlineKeyHeld,
                        online::RunOnlineScreen, true});
    }
    ClearOptionsScreenRows();
    AddOptionsScreenRow("How to play", RunHowToPlay);
    if (scenario.net.role != NetLine::Role::None) return RunNetScenario(scenario, out, summary);
    ScreenTrace screens;
    // At the first checkpoint that differs the window is closed, so the game winds down as it
    // does when a player closes it.
    replay::CheckpointReplay checks(scenario.checks);
    SummaryTrace summaryTrace(summary);
    std::string line;
    ContinueWithoutAnswer unanswered(scenario);
    headless::SetFrameHook([&](int frame) {
        if (!checks.Check(frame, headless::RandomDrawCount())) headless::CloseWindow();
        summaryTrace.Frame(frame);
        if (scenario.traceScreens) screens.Check(frame, out);
        if (scenario.traceBattle && currentScreen == kScreenBattle) {
            line.clear();
            AppendBattleTrace(frame, line);
            line += '\n';
            out << line;
        }
        unanswered.Frame(frame);
    });
    if (scenario.training) {
        RunTrainingLine(*scenario.training, scenario);
    } else if (scenario.battle) {
        RunBattleLine(*scenario.battle, scenario);
    } else if (scenario.story) {
        RunStoryLine(*scenario.story, scenario);
    } else {
        RunProgram();
    }
    headless::SetFrameHook(nullptr);
    OverrideSettingsLine(std::nullopt);
    SetOptionsScreen(nullptr);
    SetTrainingScreen(nullptr);
    training::SetRecordingsFolder(std::nullopt);
    out.flush();
    if (summary) summary->checksPassed = checks.Passed();
    if (int status = CheckpointStatus(checks, headless::PresentedFrames())) return status;
    return headless::ScreenshotsOk() ? 0 : 1;
}

}  // namespace sim
