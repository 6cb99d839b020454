// The slot tables that hold every picture and sound handle, the fonts, and the slot operations
// the per-frame code draws and plays with. A screen loads its assets into fixed slots when it
// starts and releases them when it leaves.
#pragma once

#include <cstdint>
#include <string_view>

// The archive that may stand in for the DATA folder: DATA.jka.
constexpr const char* kGameArchiveExtension = "jka";

constexpr int kImageSlotCount = 50;
constexpr int kSoundSlotCount = 16;

extern int32_t imageHandles[kImageSlotCount];
extern int32_t soundHandles[kSoundSlotCount];
extern int32_t fontLarge;
extern int32_t fontMedium;
extern int32_t fontSmall;

// Loads a picture into a slot with the game's load convention (archive extension, transparent
// colour) and returns the handle, which is stored whatever it is (-1 when the file is missing).
// The handle that the slot held before is released first: a slot is only ever reloaded by the
// screen that owns it, so nothing else can still be drawing the old picture.
int32_t LoadImageSlot(int slot, const char* path);
// Loads a sound with three play buffers into a slot, releasing the slot's previous sound.
int32_t LoadSoundSlot(int slot, const char* path);
// Frees the slot's handle and marks the slot empty (-1).
void ReleaseImageSlot(int slot);
void ReleaseSoundSlot(int slot);
void ReleaseImageSlots(int first, int last);
void ReleaseSoundSlots(int first, int last);

void DrawImageSlot(int slot, int x, int y);
void DrawImageSlotMirrored(int slot, int x, int y);
void DrawImageSlotStretched(int slot, int x1, int y1, int x2, int y2);
void PlaySoundSlot(int slot);

// Marks every slot empty without freeing anything (program start, tests).
void ResetAssetTables();

// Which file of DATA a slot's picture or sound came from, so that a watcher arriving
// mid-battle can put the same ones into its own slots: kNoFile for an empty slot,
// kNotAGameFile for a handle no slot load made, else GameFileId of the file's name.
constexpr uint32_t kNoFile = 0;
constexpr uint32_t kNotAGameFile = 1;
uint32_t ImageSlotFile(int slot);
uint32_t SoundSlotFile(int slot);
// A name in DATA ("Ghit.wav", in any letter case, or "DATA\\Ghit.wav") as a number that is
// neither kNoFile nor kNotAGameFile.
uint32_t GameFileId(std::string_view name);
// A sound loaded outside the slot tables (the battle's replaced sounds), noted as a slot load
// is, for the slot it then goes into.
int32_t LoadNotedSound(const char* path, int buffers);
