// Frames run again. Online play runs a battle frame on a guess of the other player's input; when
// the real input arrives and differs, it loads the state saved before that frame and runs the
// frames since once more before it shows the next one (the sync test does the same on purpose).
// Those runs must leave nothing the player could notice and must not disturb what the game
// holds loaded:
// - a silent frame draws nothing and starts no sound or music at once;
// - a sound or music that a frame started, and that the frame run again no longer starts, is
//   stopped; one that a frame run again starts for the first time starts once the re-run has
//   reached the present; one that both runs start plays once;
// - a picture or sound freed by a frame that may still run again stays loaded until that frame
//   is confirmed, and a frame run again that loads a file gets back the handle that its first
//   run loaded, so the slot tables saved with the game state stay true and nothing leaks.
// Both backends call the hooks of `rerun::backend`; online play and the sync test call the rest.
// Frames are numbered by the caller and only ever rewound within the journal.
#pragma once

#include <cstdint>

namespace rerun {

// The journal: from Begin on, loads, frees and sounds are noted by frame; End performs the
// frees still waiting, frees what undone frames loaded, and forgets the rest.
void Begin();
void End();

// The frame about to run (its loads, frees and sounds are noted under it).
void StartFrame(int frame);
// While silent nothing is drawn and nothing starts sounding (it is noted instead).
void SetSilent(bool silent);
bool Silent();
// Frames from `frame` on are to be run again: the state saved before `frame` has been loaded.
void Rewind(int frame);
// The re-run has reached the present: undone sounds that did not recur stop, undone loads that
// were not taken again are freed, and the sounds the re-run started for the first time start.
void FinishRerun();
// Frames up to `frame` will never run again: their frees happen now.
void Confirm(int frame);

namespace backend {

enum class Kind : uint8_t { Image, Sound };

// What the journal asks the backend to do for real.
struct Operations {
    void (*freeImage)(int handle);
    void (*freeSound)(int handle);
    int64_t (*playSound)(int handle);  // a play id for StopSound, or -1 when nothing sounds
    void (*stopSound)(int64_t play);
    void (*playMusic)(const char* path, int playType);
    void (*stopMusic)();
};
// Each backend registers its operations when the platform starts.
void Register(const Operations& operations);

// Drawing and presenting do nothing while this is true.
bool Silent();
// LoadImageFile / LoadSoundFile: a handle loaded from `path` by an undone frame, taken again,
// or -1 to load for real (then NoteLoad).
int TakeAgain(Kind kind, const char* path);
void NoteLoad(Kind kind, const char* path, int handle);
// FreeImage / FreeSound: true when the free must wait for the journal (do nothing now).
bool HoldFree(Kind kind, int handle);
// PlaySoundHandle / PlayMusicFile: true when the journal has taken care of the request (the
// backend does nothing more); false to play as usual, outside the journal.
bool PlaySound(int handle);
bool PlayMusic(const char* path, int playType);

}  // namespace backend
}  // namespace rerun
