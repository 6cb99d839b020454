// The file layer: opens the game's own paths ("DATA\\title.png") on this system. Backslashes and
// slashes both separate folders, and every component is matched without regard to letter case,
// relative to the base folder (the working folder unless set otherwise). Image, sound and music
// loading all read through here, so the archive that stands in for a folder plugs in below these
// calls without touching the loaders.
//
// Archives: on every open the path is walked from its first component; after each folder
// component the file with that name plus "." and the archive extension ("DATA.jka") is tried as
// an archive. The first that opens wins and the rest of the path is looked up inside it; a
// member it lacks is not found at all, even when a loose file of that name exists. A file that
// is not an archive (bad magic or version) counts as absent and the walk goes on; when a file
// of the archive's name is there but cannot be read as one, one line on stderr says why, once.
//
// Every read is bounded (archive/load_budgets.h): only regular files are opened, never blocking
// on a FIFO, and a file larger than the budget its reader gives is not read at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/load_budgets.h"

namespace gamefiles {

// Folder that game paths are relative to. Forgets every cached folder listing and closes the
// archives that have no open members.
void SetBaseFolder(const std::string& folder);
const std::string& BaseFolder();

// Splits a game path into its components; empty components and "." are dropped. The byte after
// a double-byte lead byte is part of the same character, never a separator.
std::vector<std::string> SplitGamePath(std::string_view gamePath);

// The real path of a loose file that matches the game path, if one exists. Archives are not
// consulted.
std::optional<std::string> FindLooseFile(std::string_view gamePath);

// What `why` says of a file that is not there at all; a loader tells that one only its own way.
inline constexpr const char* kFileMissing = "file missing";

// Reads the whole file named by the game path (from its archive, if one stands in for a folder
// on the way). False (and `out` empty) when it is missing, is not a regular file, holds more
// than `budget` or cannot be read; `why` then says which, in words for the refusal line ("file
// missing", "3 GiB, over the 2 MiB limit for pictures").
bool ReadGameFile(std::string_view gamePath, std::vector<uint8_t>& out,
                  const FileBudget& budget = kAnyGameFile, std::string* why = nullptr);
// Whether ReadGameFile would find a file within the budget there, without reading it.
bool GameFileExists(std::string_view gamePath, const FileBudget& budget = kAnyGameFile,
                    std::string* why = nullptr);

// Opens a file of this system (a real path, not a game path) for reading, only when it is a
// regular file: a FIFO, a device or a folder is refused without blocking and without reading.
// The descriptor and its size, or -1 and `why`.
int OpenRegularFile(const std::string& path, uint64_t& size, std::string* why = nullptr);

// Up to `maxBytes` from the start of a regular file; nothing (and `why`) when it is missing or
// not a regular file.
std::optional<std::string> ReadFileStart(const std::string& path, size_t maxBytes,
                                         std::string* why = nullptr);

// The extension of the archive file that stands in for a folder ("jka": DATA.jka stands in for
// DATA). A text of 1 to 63 characters is kept; an empty one, or one of 64 characters or more,
// brings back the default "DXA". The platform's SetArchiveExtension forwards here.
void SetArchiveExtension(std::string_view extension);
const std::string& ArchiveExtension();

// Folder listings are cached and archives stay open; call after files were added or removed
// under the base folder. Archives with open members stay open until those are closed.
void ForgetCachedFolders();

// The log line written when too many files are open; the game switches it off.
void SetLogOutput(bool on);

// Writes "skyduel: <line>" on stderr, the first time this run that line is told: a file refused
// at every title start is told once.
void TellOnce(const std::string& line);

// --- file handles --------------------------------------------------------------------------

// At most this many files are open at once, loose and archived together.
constexpr int kMaxOpenFiles = 512;
// At most this many archives are kept open; when a new one is needed, those without open
// members are closed first.
constexpr int kMaxOpenArchives = 512;

enum SeekOrigin { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// A handle (0 or more) or -1 when the file is missing, not a regular file, larger than the
// budget (a packed archive member is unpacked into memory here), or kMaxOpenFiles are open.
int OpenFile(std::string_view gamePath, const FileBudget& budget = kAnyGameFile,
             std::string* why = nullptr);
// Bytes read (0 at the end), or -1 for a bad handle or a failed read.
int64_t ReadFile(int handle, void* out, size_t count);
// Moves the position; it is clamped to 0..size. 0, or -1 for a bad handle.
int SeekFile(int handle, int64_t offset, int origin);
int64_t TellFile(int handle);
// 1 at the end, 0 before it, -1 for a bad handle.
int AtEndOfFile(int handle);
int64_t FileSize(int handle);
// 0, or -1 for a bad handle.
int CloseFile(int handle);
int OpenFileCount();

// --- listings ------------------------------------------------------------------------------

struct FolderEntry {
    std::string name;
    bool isDirectory = false;
    uint64_t size = 0;
    // Windows file times (100 ns steps since 1601).
    uint64_t created = 0;
    uint64_t accessed = 0;
    uint64_t written = 0;
};

// "." and ".." first, then the entries of the folder the game path names (from its archive when
// one stands in for a folder on the way). Nothing when the folder is missing.
std::optional<std::vector<FolderEntry>> ListGameFolder(std::string_view gamePath);

}  // namespace gamefiles
