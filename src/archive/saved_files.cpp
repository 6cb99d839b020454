/*
 * Saves a text by writing it to a temporary file and renaming that over the target. SaveAtomically
 * drives this: OpenTemporary picks a plain or a locked temporary, WriteAll fills it, and the first
 * failure is kept as text while the temporary is removed. SystemError reads errno, so it has to
 * run before another system call changes it. MakeFolders is not called here, so the folder must
 * already exist.
 */
#include "archive/saved_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gamefiles {
namespace {

// A new temporary file from `pattern`, locked for as long as it is open. -1 with the reason.
int OpenLockedTemporary(const AtomicSave& save, std::string& temporary, std::string& error) {
    // A clean-up may remove the file between its making and its lock: then it is made again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // mkostemp overwrites the X's in place, so each attempt needs the pattern afresh.
        temporary = save.temporaryPattern;
        const int fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            error = SystemError("cannot write in", save.folder);
            return -1;
        }
        struct stat info {};
        // The lock belongs to the open file, not to its name: a link count of 0 shows that the
        // name was removed before the lock was gained.
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
        close(fd);
    }
    error = "cannot keep a temporary file in " + save.folder;
    return -1;
}

int OpenTemporary(const AtomicSave& save, std::string& temporary, std::string& error) {
    if (save.lockTemporary) return OpenLockedTemporary(save, temporary, error);
    temporary = save.temporaryPattern;
    const int fd = mkstemp(temporary.data());
    if (fd < 0) error = SystemError("cannot write in", save.folder);
    return fd;
}

}  // namespace

std::string SystemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool MakeFolders(const std::string& folder, std::string& error) {
    std::string made;
    for (const auto& part : std::filesystem::path(folder)) {
        // For /a/b this becomes /, /a and /a/b in turn, so a parent is made before its child.
        made = (std::filesystem::path(made) / part).string();
        struct stat info {};
        if (stat(made.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        if (mkdir(made.c_str(), 0700) != 0) {
            error = SystemError("cannot make the folder", made);
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A short write is no failure: the next turn starts at the first byte not yet written.
        written += size_t(n);
    }
    return true;
}

bool SaveAtomically(const AtomicSave& save, const std::string& text, std::string& error) {
    std::string temporary;
    int fd = OpenTemporary(save, temporary, error);
    if (fd < 0) return false;
    std::string failed;
    // The fsync comes before the rename, so the target's name never leads to text not yet on the
    // disk.
    if (!WriteAll(fd, text) || fchmod(fd, save.mode) != 0 || fsync(fd) != 0) {
        failed = SystemError("cannot write", temporary);
    }
    // A locked one is renamed while still open, so no clean-up can take it before.
    if (!save.lockTemporary) {
        // close can still report a late write error.
        if (close(fd) != 0 && failed.empty()) failed = SystemError("cannot write", temporary);
        fd = -1;
    }
    if (failed.empty() && rename(temporary.c_str(), save.target.c_str()) != 0) {
        failed = SystemError("cannot replace", save.target);
    }
    if (!failed.empty()) unlink(temporary.c_str());
    if (fd >= 0) close(fd);
    if (!failed.empty()) {
        error = failed;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = open(save.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace gamefiles
