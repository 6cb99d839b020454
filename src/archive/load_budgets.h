// What the game lets one file cost, in one place. Every read of DATA, DATA.jka, readme.txt,
// settings.ini and skyduel-sim's scenarios is checked against these before anything is set aside or decoded,
// from the size the system or the archive's table gives and from the header of the picture or
// sound: a file past its budget is a missing file (the game goes on without it) and one line on
// stderr names the file and the limit. Only regular files are read: a FIFO, a device or a
// folder where a file should be is a missing file too, and opening one never blocks.
//
// Each budget is the largest of the game's own files of that kind (build/DATA) with room to
// spare, so a redrawn picture or a longer tune still loads; docs/CHOICES.md gives the figures.
// What one file can cost at most is then small: 8 MiB of pixels for a picture, 4 MiB for a
// sound, 8 MiB held for the music, a few milliseconds to a few hundred to decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gamefiles {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;

// The bytes a file of one kind may hold; `kind` names the kind in the refusal line ("over the
// 2 MiB limit for pictures").
struct FileBudget {
    const char* kind;
    uint64_t maxBytes;
};

// Pictures: the largest of ours, the title, is under 160 KiB; an 800x600 picture that does not
// compress at all (1.4 MB) still fits.
constexpr FileBudget kPictureFile{"pictures", 2 * kMiB};
// Decoded pixels of one picture: 4.4 times the full screen (800x600), 8 MiB as RGBA; 1600x1200
// or 2048x1024 still load. Any side up to 8192 pixels, as long as the total fits.
constexpr uint64_t kMaxPicturePixels = 2048 * 1024;
constexpr uint32_t kMaxPictureSide = 8192;

// Sound effects (WAV): the largest of ours holds 168 KiB, two seconds.
constexpr FileBudget kSoundFile{"sound effects", 1 * kMiB};
// A sound decoded into the mixer's format (44.1 kHz, stereo, 16 bits: 176 KB a second), which
// is what the mixer keeps for the whole session: 4 MiB is 23 seconds, twelve times our longest.
// A file whose rate, channels and length would grow past it is refused before conversion.
constexpr uint64_t kMaxSoundDecodedBytes = 4 * kMiB;

// Music (Ogg Vorbis) is held whole while it streams: the largest of ours is 893 KiB. The
// decoder looks for the last page from the end, so padding behind the music costs time as
// well as memory.
constexpr FileBudget kMusicFile{"music", 8 * kMiB};

// The story's text (DATA\scenario.txt): ours is 12 KiB; room for a translation three times as
// long in bytes, and more.
constexpr FileBudget kStoryText{"the story text", 256 * kKiB};

// Any other file read through the file layer: the largest of the budgets above.
constexpr FileBudget kAnyGameFile{"game files", 8 * kMiB};

// The table block of DATA.jka (every name, entry and folder), read whole when the archive
// opens: ours is 10 KiB for 148 files.
constexpr uint64_t kMaxArchiveTableBytes = 128 * kKiB;

// readme.txt: only its first line is used, and only this much of it is read.
constexpr size_t kMaxSettingsLineBytes = 256;

// The options' settings.ini (src/options): the game writes about 1 KiB.
constexpr FileBudget kSettingsIni{"settings.ini", 64 * kKiB};

// A skyduel-sim scenario: the recording of a twenty-minute story is about 200 KiB, so this is
// some fifty hours of recorded play.
constexpr FileBudget kScenarioFile{"scenarios", 16 * kMiB};

// "12.5 MiB", "100 GiB", "840 bytes": sizes as the refusal lines give them.
std::string SizeText(uint64_t bytes);

// "<size>, over the <limit> limit for <kind>": why a file was refused.
std::string OverBudgetText(uint64_t size, const FileBudget& budget);

}  // namespace gamefiles
