// Files the game writes for the player (settings, training recordings): a save replaces the
// whole file at once, so a crash or a full disk mid-save leaves the old file, never half of one.
#pragma once

#include <sys/types.h>

#include <string>

namespace gamefiles {

// "<what> <path>: <the reason errno gives>", the way a failed save is told.
std::string SystemError(const char* what, const std::string& path);

// Makes the missing folders of `folder`, as XDG asks: readable by the player alone. False with
// the reason in `error`.
bool MakeFolders(const std::string& folder, std::string& error);

// Writes all of `text` to `fd`, going on after interrupted writes.
bool WriteAll(int fd, const std::string& text);

struct AtomicSave {
    // The file replaced, and the folder it is in (where the temporary file goes).
    std::string target;
    std::string folder;
    // The temporary file's name in `folder`, ending in the XXXXXX mkstemp fills in.
    std::string temporaryPattern;
    mode_t mode = 0644;
    // Locked temporaries are kept from another game's clean-up of stale ones: the lock lasts
    // until the rename, and one removed before it was locked is made again.
    bool lockTemporary = false;
};

// Writes `text` to a temporary file, gives it `save.mode`, puts it on the disk and renames it
// over the target, then puts the folder on the disk. False with the reason in `error` ("cannot
// write in", "cannot write", "cannot replace"); the temporary file is then removed.
bool SaveAtomically(const AtomicSave& save, const std::string& text, std::string& error);

}  // namespace gamefiles
