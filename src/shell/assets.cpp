/*
 * Keeps picture and sound handles in global tables, so that callers load, draw, play and free by
 * slot number. An empty slot holds -1, which the release functions test before freeing, so
 * releasing a slot twice does nothing more. Slot numbers index the tables directly: callers must
 * stay within 0 to 49 for pictures and 0 to 15 for sounds.
 */
#include "shell/assets.h"

#include "platform/platform.h"

namespace {
constexpr int kSoundBuffers = 3;
}  // namespace

int32_t imageHandles[kImageSlotCount] = {};
int32_t soundHandles[kSoundSlotCount] = {};
int32_t fontLarge = -1;
int32_t fontMedium = -1;
int32_t fontSmall = -1;

namespace {
// The tables start empty (-1) rather than at handle 0, so that releasing a slot before its
// first load can never free a handle that another slot holds.
struct TableInit {
    TableInit() {
        for (int32_t& slot : imageHandles) slot = -1;
        for (int32_t& slot : soundHandles) slot = -1;
    }
} tableInit;
}  // namespace

int32_t LoadImageSlot(int slot, const char* path) {
    ReleaseImageSlot(slot);
    // Set again before each load, so that the picture does not depend on settings left by other
    // code.
    SetArchiveExtension(kGameArchiveExtension);
    SetTransparentColor(250, 150, 50);
    imageHandles[slot] = LoadImageFile(path);
    return imageHandles[slot];
}

int32_t LoadSoundSlot(int slot, const char* path) {
    ReleaseSoundSlot(slot);
    soundHandles[slot] = LoadSoundFile(path, kSoundBuffers);
    return soundHandles[slot];
}

void ReleaseImageSlot(int slot) {
    if (imageHandles[slot] >= 0) FreeImage(imageHandles[slot]);
    imageHandles[slot] = -1;
}

void ReleaseSoundSlot(int slot) {
    if (soundHandles[slot] >= 0) FreeSound(soundHandles[slot]);
    soundHandles[slot] = -1;
}

// `last` is included: 3 to 5 releases three slots, and a `first` above `last` releases none.
void ReleaseImageSlots(int first, int last) {
    for (int slot = first; slot <= last; ++slot) ReleaseImageSlot(slot);
}

void ReleaseSoundSlots(int first, int last) {
    for (int slot = first; slot <= last; ++slot) ReleaseSoundSlot(slot);
}

void DrawImageSlot(int slot, int x, int y) { DrawImageAt(x, y, imageHandles[slot], true); }

void DrawImageSlotMirrored(int slot, int x, int y) {
    DrawImageMirrored(x, y, imageHandles[slot], true);
}

void DrawImageSlotStretched(int slot, int x1, int y1, int x2, int y2) {
    DrawImageStretched(x1, y1, x2, y2, imageHandles[slot], true);
}

void PlaySoundSlot(int slot) { PlaySoundHandle(soundHandles[slot], kPlayBack, true); }

// Handles still held are forgotten and can no longer be freed through their slots.
void ResetAssetTables() {
    for (int32_t& slot : imageHandles) slot = -1;
    for (int32_t& slot : soundHandles) slot = -1;
    fontLarge = fontMedium = fontSmall = -1;
}
