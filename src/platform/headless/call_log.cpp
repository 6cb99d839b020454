// The scripted backend's call log and what the game left set: every drawing, sound and music
// call by frame, and the window, volumes and settings as the game last gave them.
#include <algorithm>

#include "platform/headless/state.h"
#include "platform/rerun.h"

namespace headless {

// Records the game's calls in a shared state and answers questions about that state afterwards.
// Log stamps each call with the current frame and blend setting, but drops it while logging is off
// or a frame is run again in silence. Handles are indexes into the image and sound tables, where
// an empty path marks a freed slot, so the lookups and live counts test for that.
void Log(Call call) {
    State& s = S();
    if (!s.logOn || rerun::backend::Silent()) return;
    call.frame = CurrentFrame();
    call.mode = s.blendMode;
    call.level = s.blendLevel;
    s.log.push_back(std::move(call));
}

// Call{} zeroes the fields not set here; Log later fills in frame, mode and level.
Call MakeCall(CallKind kind, int handle, int x, int y, int x2, int y2) {
    Call call{};
    call.kind = kind;
    call.handle = handle;
    call.x = x;
    call.y = y;
    call.x2 = x2;
    call.y2 = y2;
    return call;
}

bool ValidImage(int handle) {
    State& s = S();
    return handle >= 0 && handle < int(s.images.size()) && !s.images[handle].path.empty();
}

bool ValidSound(int handle) {
    State& s = S();
    return handle >= 0 && handle < int(s.sounds.size()) && !s.sounds[handle].empty();
}

void EnableCallLog(bool on) {
    S().logOn = on;
}
// A reference to the live log: later calls extend it and ClearCallLog empties it. CallsOf returns
// copies that stay.
const std::vector<Call>& CallLog() {
    return S().log;
}
void ClearCallLog() {
    S().log.clear();
}

std::vector<Call> CallsOf(CallKind kind, int frame) {
    std::vector<Call> calls;
    for (const Call& call : S().log) {
        if (call.kind == kind && call.frame == frame) calls.push_back(call);
    }
    return calls;
}

// An invalid or freed handle gives "" instead of reading outside the table.
std::string ImagePath(int handle) {
    return ValidImage(handle) ? S().images[handle].path : "";
}
std::string SoundPath(int handle) {
    return ValidSound(handle) ? S().sounds[handle] : "";
}

int LiveImageCount() {
    return int(std::count_if(S().images.begin(), S().images.end(),
                             [](const ImageEntry& image) { return !image.path.empty(); }));
}

int LiveSoundCount() {
    return int(std::count_if(S().sounds.begin(), S().sounds.end(),
                             [](const std::string& path) { return !path.empty(); }));
}

std::string MusicPlaying() {
    return S().music;
}
bool MusicLoops() {
    return S().musicLoops;
}
bool WindowedMode() {
    return S().windowed;
}
std::string WindowTitle() {
    return S().title;
}
int WindowIconId() {
    return S().iconId;
}
bool PlatformRunning() {
    return S().running;
}
// Any number other than 2 gives the first joypad's order.
PadButtonOrder PadOrder(int joypad) {
    return S().padOrder[joypad == 2 ? 1 : 0];
}
int MusicVolume() {
    return S().musicVolume;
}
int EffectsVolume() {
    return S().effectsVolume;
}
std::vector<std::pair<int, bool>> SoundPauses() {
    return S().soundPauses;
}
int HeldFrames() {
    return S().heldFrames;
}
bool IntegerScale() {
    return S().integerScale;
}
void SetQuiet(bool quiet) {
    S().quiet = quiet;
}

}  // namespace headless
