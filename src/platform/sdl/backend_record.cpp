// Writes a recording as a skyduel-sim scenario. The keyboard and joypads are sampled once per
// frame (see backend_input.cpp), so what is written for frame N is exactly what the game read
// while it built presented frame N. Held keys and pad bits are written as runs of frames, one
// line per run, as soon as the run ends. Every line goes to the file as it is written, so a game
// that crashes still leaves a recording that replays up to the crash; a line that cannot be
// written stops the recording (one line on stderr says so) while the game goes on.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "archive/recording_file.h"
#include "platform/sdl/backend_state.h"
#include "platform/sdl/record.h"

namespace sdlbackend {
namespace {

// The names the scenario language gives to the recorded keyboard bits: the pad-state bits 0 to
// 13, then left Shift, which the game reads only as a key of its own, the second keyboard
// side's controls, Enter, O and F1 (the keys of the game's own layout).
constexpr const char* kKeyNames[kRecordedKeyCount] = {
    "Down",  "Left",   "Right", "Up", "Z", "X", "C", "A", "S", "D", "Q",     "W", "Escape",
    "Space", "LShift", "K",     "J",  "L", "I", "F", "G", "H", "T", "Enter", "O", "F1",
};

struct Recorder {
    gamefiles::RecordingWriter file;
    bool stopTold = false;
    int presented = 0;
    int lastSampled = 0;
    int keyRunStart[kRecordedKeyCount] = {};  // 0: the key is not held
    uint32_t padBits[2] = {};
    int padRunStart[2] = {};
    int joypads = -1;  // -1 until the first sample
    int closedAt = -1;
    std::function<void(int)> presentHook;
};

Recorder& R() {
    static Recorder recorder;
    return recorder;
}

// Writes one line of the recording; the first line that cannot be written stops it.
template <typename... Values>
void WriteLine(const char* format, Values... values) {
    Recorder& r = R();
    if (!r.file.IsOpen()) return;
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    if (r.file.Write(line) || r.stopTold) return;
    r.stopTold = true;
    std::fprintf(stderr, "skyduel: the recording stopped at frame %d: %s; the game goes on\n",
                 r.presented, r.file.Error().c_str());
}

void WriteKeyRun(int key, int first, int last) {
    WriteLine("key %d-%d %s\n", first, last, kKeyNames[key]);
}

void WritePadRun(int joypad, uint32_t bits, int first, int last) {
    std::string list;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(bits & (1u << bit))) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(bit);
    }
    WriteLine("pad %d %d-%d %s\n", joypad, first, last, list.c_str());
}

void NoteKeys(int frame, uint32_t keys) {
    Recorder& r = R();
    for (int key = 0; key < kRecordedKeyCount; ++key) {
        const bool held = (keys >> key) & 1u;
        int& start = r.keyRunStart[key];
        if (held && start == 0) start = frame;
        if (!held && start != 0) {
            WriteKeyRun(key, start, frame - 1);
            start = 0;
        }
    }
}

void NotePads(int frame, const uint32_t (&pads)[2]) {
    Recorder& r = R();
    for (int i = 0; i < 2; ++i) {
        if (pads[i] == r.padBits[i]) continue;
        if (r.padBits[i] != 0) WritePadRun(i + 1, r.padBits[i], r.padRunStart[i], frame - 1);
        r.padBits[i] = pads[i];
        r.padRunStart[i] = frame;
    }
}

void NoteJoypadCount(int frame, int count) {
    Recorder& r = R();
    if (count == r.joypads) return;
    if (r.joypads < 0) {
        WriteLine("joypads %d\n", count);
    } else {
        WriteLine("joypads %d from %d\n", count, frame);
    }
    r.joypads = count;
}

}  // namespace

std::function<void()> displayLostHook;

void EndForLostDisplay() {
    std::fputs("skyduel: the connection to the display was lost; the game ends\n", stderr);
    // Nothing of SDL's is freed or shut down: its display is gone, and the system takes back
    // the rest. The settings file is never written here.
    if (displayLostHook) {
        displayLostHook();
    } else {
        sdlrecord::FinishRecording();
    }
    std::fflush(stderr);
    _exit(1);
}

int PresentedFrames() {
    return R().presented;
}

void ResetPresentedFrames() {
    R().presented = 0;
}

void FramePresented() {
    Recorder& r = R();
    ++r.presented;
    if (r.presentHook) r.presentHook(r.presented);
}

void NoteFrameInput(int frame, uint32_t keys, const uint32_t (&pads)[2], int joypads) {
    Recorder& r = R();
    if (!r.file.IsOpen()) return;
    r.lastSampled = frame;
    NoteJoypadCount(frame, joypads);
    NoteKeys(frame, keys);
    NotePads(frame, pads);
}

void NoteWindowClosed(int presented) {
    if (R().closedAt < 0) R().closedAt = presented;
}

// A key the options screen bound is written as a key held on that frame alone: the replay's
// options screen is given the same key.
void NoteKeyPressRead(int frame, GameKey key) {
    const std::string name(GameKeyName(key));
    WriteLine("key %d-%d %s\n", frame, frame, name.c_str());
}

}  // namespace sdlbackend

namespace sdlrecord {

bool StartRecording(int fd, const std::string& path, const std::string& settingsLine) {
    sdlbackend::Recorder& r = sdlbackend::R();
    r.file.Open(fd, path);
    r.stopTold = false;
    char header[256];
    std::snprintf(header, sizeof header,
                  "# A game of Skyduel as it was played: skyduel --replay or skyduel-sim "
                  "replays it.\n"
                  "windowseed %llu\n"
                  "settings %s\n",
                  (unsigned long long)sdlbackend::RandomSeed(), settingsLine.c_str());
    if (!r.file.Write(header)) {
        std::fprintf(stderr, "skyduel: %s\n", r.file.Error().c_str());
        return false;
    }
    return true;
}

void SetDisplayLostHook(std::function<void()> hook) {
    sdlbackend::displayLostHook = std::move(hook);
}

void SetPresentHook(std::function<void(int frame)> hook) {
    sdlbackend::R().presentHook = std::move(hook);
}

void RecordLine(const std::string& line) {
    sdlbackend::WriteLine("%s\n", line.c_str());
}

void RecordCheckpoint(int frame, const std::string& fields) {
    sdlbackend::WriteLine("check %d %s\n", frame, fields.c_str());
}

uint64_t RandomDrawCount() {
    return sdlbackend::RandomDraws();
}

void FinishRecording() {
    sdlbackend::Recorder& r = sdlbackend::R();
    if (!r.file.IsOpen()) return;
    for (int key = 0; key < sdlbackend::kRecordedKeyCount; ++key) {
        if (r.keyRunStart[key] != 0) {
            sdlbackend::WriteKeyRun(key, r.keyRunStart[key], r.lastSampled);
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (r.padBits[i] != 0) {
            sdlbackend::WritePadRun(i + 1, r.padBits[i], r.padRunStart[i], r.lastSampled);
        }
    }
    // A closed window is the frame count at which the game was told so; a game left from its
    // own menu simply ran this many frames.
    const int frames = r.closedAt >= 0 ? r.closedAt : r.presented;
    if (frames > 0) sdlbackend::WriteLine("frames %d\n", frames);
    // Closing can still fail (a disk that fills up, a network folder): the player is told.
    const bool wasOpen = r.file.IsOpen();
    if (!r.file.Close() && wasOpen && !r.stopTold) {
        std::fprintf(stderr, "skyduel: the recording may be incomplete: %s\n",
                     r.file.Error().c_str());
    }
}

}  // namespace sdlrecord
