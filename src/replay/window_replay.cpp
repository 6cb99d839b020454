/*
 * Checks that a recording can be replayed in the window, then fills the script with its name,
 * seed, last frame and hooks. The refusals come first, so a refused recording leaves the script
 * untouched.
 */
#include "replay/window_replay.h"

#include <memory>

#include "replay/checkpoint_replay.h"
#include "replay/scripted_input.h"

namespace replay {

bool WindowReplayOf(const replay::Scenario& recording, const std::string& name,
                    platform::ReplayScript& script, std::string& error) {
    if (!recording.windowSeed) {
        error = "it has no windowseed line: only a recording made with --record replays here";
    } else if (recording.battle || recording.story) {
        error = "it starts with a battle or a story line, which only skyduel-sim plays";
    } else if (!recording.randomValues.empty()) {
        error = "it fixes the random values, which only skyduel-sim does";
    } else if (recording.net.role != replay::NetLine::Role::None) {
        error = "it is an online game, which skyduel-sim replays";
    } else if (auto endless = replay::NeverEnds(recording)) {
        error = *endless;
    }
    // The error text doubles as the verdict, so it must be empty when the caller passes it in.
    if (!error.empty()) return false;
    auto input = std::make_shared<ScriptedInput>(recording);
    auto checks = std::make_shared<CheckpointReplay>(recording.checks);
    // With no slash, npos + 1 wraps to 0 and the whole name is kept.
    script.name = name.substr(name.find_last_of('/') + 1);
    script.seed = *recording.windowSeed;
    // A recording cut short (the game crashed, the disk filled up) ends where its lines end.
    script.lastFrame = recording.frames > 0 ? recording.frames : input->LastNamedFrame();
    // The lambda shares ownership, so the input outlives this call and copies of the hook advance
    // the same sweep.
    script.input = [input](int frame) { return input->At(frame); };
    script.framePresented = [checks](int frame, uint64_t draws) {
        return checks->Check(frame, draws);
    };
    // Holds the same CheckpointReplay as framePresented, so it answers from the checks made there.
    script.failure = [checks](int frames) { return checks->Failure(frames); };
    return true;
}

}  // namespace replay
