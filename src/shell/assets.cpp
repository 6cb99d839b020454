#include "shell/assets.h"

#include <cctype>
#include <unordered_map>

#include "platform/platform.h"

namespace {
constexpr int kSoundBuffers = 3;

// The file each loaded handle came from. A handle keeps its file for as long as it lives (a
// frame run again gets back the handle its first run loaded), so the slot tables, whatever
// frame they were saved at, always name the right files.
std::unordered_map<int32_t, uint32_t> imageFiles;
std::unordered_map<int32_t, uint32_t> soundFiles;

void Note(std::unordered_map<int32_t, uint32_t>& files, int32_t handle, const char* path) {
    if (handle >= 0) files[handle] = path ? GameFileId(path) : kNotAGameFile;
}

uint32_t FileOf(const std::unordered_map<int32_t, uint32_t>& files, int32_t handle) {
    if (handle < 0) return kNoFile;
    const auto it = files.find(handle);
    return it == files.end() ? kNotAGameFile : it->second;
}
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
    SetArchiveExtension(kGameArchiveExtension);
    SetTransparentColor(250, 150, 50);
    imageHandles[slot] = LoadImageFile(path);
    Note(imageFiles, imageHandles[slot], path);
    return imageHandles[slot];
}

int32_t LoadSoundSlot(int slot, const char* path) {
    ReleaseSoundSlot(slot);
    soundHandles[slot] = LoadSoundFile(path, kSoundBuffers);
    Note(soundFiles, soundHandles[slot], path);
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

void DrawImageSlot(int slot, int x, int y) {
    DrawImageAt(x, y, imageHandles[slot], true);
}

void DrawImageSlotMirrored(int slot, int x, int y) {
    DrawImageMirrored(x, y, imageHandles[slot], true);
}

void DrawImageSlotStretched(int slot, int x1, int y1, int x2, int y2) {
    DrawImageStretched(x1, y1, x2, y2, imageHandles[slot], true);
}

void PlaySoundSlot(int slot) {
    PlaySoundHandle(soundHandles[slot], kPlayBack, true);
}

// Handles still held are forgotten and can no longer be freed through their slots.
void ResetAssetTables() {
    for (int32_t& slot : imageHandles) slot = -1;
    for (int32_t& slot : soundHandles) slot = -1;
    fontLarge = fontMedium = fontSmall = -1;
}

uint32_t ImageSlotFile(int slot) {
    return FileOf(imageFiles, imageHandles[slot]);
}

uint32_t SoundSlotFile(int slot) {
    return FileOf(soundFiles, soundHandles[slot]);
}

// FNV-1a over the name's letters in lower case, without the folder.
uint32_t GameFileId(std::string_view name) {
    for (std::string_view folder : {"DATA\\", "DATA/"}) {
        if (name.substr(0, folder.size()) == folder) name.remove_prefix(folder.size());
    }
    uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ uint8_t(std::tolower(uint8_t(c)))) * 16777619u;
    return hash > kNotAGameFile ? hash : hash + 2;
}

int32_t LoadNotedSound(const char* path, int buffers) {
    const int32_t handle = LoadSoundFile(path, buffers);
    Note(soundFiles, handle, path);
    return handle;
}
