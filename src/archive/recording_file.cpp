#include "archive/recording_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace gamefiles {
namespace {

RecordingTarget Refused(const std::string& path, std::string error) {
    return RecordingTarget{-1, path, std::move(error)};
}

constexpr const char* kRecordedElsewhere =
    "another game is recording into it right now; give another name, or wait until that game "
    "ends";

// Takes the recording for this game alone, for as long as the file is open: two games writing
// into one file would leave neither game's recording readable. False when another game holds
// it; a file system that keeps no locks is used without one.
bool LockForThisGame(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Opens a new file, or fails with EEXIST when the name is taken (by a file, a folder, a FIFO or
// a link: O_EXCL follows nothing).
int CreateNew(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

// A new file, locked. Another game that took the name between its making and its lock keeps it.
RecordingTarget CreateLocked(const std::string& path, int fd) {
    if (LockForThisGame(fd)) return RecordingTarget{fd, path, "", true};
    close(fd);
    return Refused(path, kRecordedElsewhere);
}

// An existing regular file, emptied. It is opened without waiting, in case it was swapped for a
// FIFO since it was looked at (one with no reader would block), and looked at again.
RecordingTarget ReplaceExisting(const std::string& path) {
    struct stat info {};
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Refused(path, std::strerror(errno));
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Refused(path, "not a regular file");
    }
    // Before it is emptied: the game that records into it keeps its recording.
    if (!LockForThisGame(fd)) {
        close(fd);
        return Refused(path, kRecordedElsewhere);
    }
    if (ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        return Refused(path, std::strerror(error));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return RecordingTarget{fd, path, ""};
}

// Makes `folder` and any missing parents.
bool MakeFolders(const std::string& folder, std::string& error) {
    for (size_t end = 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder[end] != '/') continue;
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
        error = "cannot make " + part + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

}  // namespace

RecordingTarget OpenRecordingFile(const std::string& path, bool overwrite) {
    const int fd = CreateNew(path);
    if (fd >= 0) return CreateLocked(path, fd);
    if (errno != EEXIST) return Refused(path, std::strerror(errno));
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return Refused(path, "not a regular file");
    }
    if (!overwrite) {
        return Refused(path,
                       "it exists; give another name, or add --record-overwrite to replace it");
    }
    return ReplaceExisting(path);
}

void RemoveUnstartedRecording(const RecordingTarget& target) {
    if (target.created) unlink(target.path.c_str());
}

std::string ReplaysFolder(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is not valid and is ignored, as the XDG base folders say.
    if (xdgDataHome && xdgDataHome[0] == '/') {
        return std::string(xdgDataHome) + "/skyduel/replays";
    }
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/skyduel/replays";
    return "";
}

std::string ReplaysFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return ReplaysFolder(std::getenv("XDG_DATA_HOME"), home);
}

RecordingTarget OpenNewRecordingIn(const std::string& folder, std::time_t when) {
    if (folder.empty()) {
        return Refused("", "no home folder to keep the replays in (set HOME or XDG_DATA_HOME)");
    }
    std::string error;
    if (!MakeFolders(folder, error)) return Refused(folder, error);
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    // Two games started in the same second get a number; a hundred means something is wrong.
    constexpr int kMaxTries = 100;
    for (int n = 1; n <= kMaxTries; ++n) {
        std::string path = folder + "/" + stamp;
        if (n > 1) path.append("-").append(std::to_string(n));
        path += ".txt";
        const int fd = CreateNew(path);
        if (fd >= 0) return CreateLocked(path, fd);
        if (errno != EEXIST) return Refused(path, std::strerror(errno));
    }
    return Refused(folder, std::string("no free name for ") + stamp + ".txt");
}

RecordingWriter::~RecordingWriter() {
    Close();
}

void RecordingWriter::Open(int fd, std::string path) {
    Close();
    fd_ = fd;
    path_ = std::move(path);
    whole_ = 0;
    error_.clear();
}

bool RecordingWriter::Write(std::string_view line) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t wrote = write(fd_, line.data() + done, line.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            Fail(wrote < 0 ? errno : ENOSPC);
            return false;
        }
        done += size_t(wrote);
    }
    whole_ += off_t(line.size());
    return true;
}

bool RecordingWriter::Close() {
    if (fd_ < 0) return error_.empty();
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && error_.empty()) {
        error_ = "cannot write " + path_ + " (" + std::strerror(errno) + ")";
    }
    return error_.empty();
}

void RecordingWriter::Fail(int error) {
    error_ = "cannot write " + path_ + " (" + std::strerror(error) + ")";
    // A line cut off halfway would make the whole recording unreadable.
    if (ftruncate(fd_, whole_) != 0) {
        // Not a file that can be cut (or the disk refuses even that): nothing more to do.
    }
    close(fd_);
    fd_ = -1;
}

}  // namespace gamefiles
