// Where a recording is written and how: the file is opened so that nothing is lost and nothing
// waits (a new file, or an existing regular file only when the player said to replace it; never
// a FIFO, a device or a folder), and every line written is checked.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

namespace gamefiles {

struct RecordingTarget {
    int fd = -1;           // open for writing, or -1
    std::string path;      // the file's name
    std::string error;     // why there is no file (fd -1)
    bool created = false;  // the file is new, made for this recording
};

// Opens `path` for a new recording, locked (flock) for this game for as long as it is open.
// An existing file is refused unless `overwrite`, and then only a regular file that no other
// game is recording into, emptied first.
RecordingTarget OpenRecordingFile(const std::string& path, bool overwrite);

// Takes away the file of a recording that could not even be started (its first line did not
// fit on the disk): a new file is removed, so that trying again once there is room is not
// refused as an existing file; a file the player asked to replace is left, emptied.
void RemoveUnstartedRecording(const RecordingTarget& target);

// The folder recordings go to when no file is named: $XDG_DATA_HOME/skyduel/replays, or
// $HOME/.local/share/skyduel/replays when XDG_DATA_HOME is unset, empty or not absolute. ""
// when neither tells where the home folder is.
std::string ReplaysFolder(const char* xdgDataHome, const char* home);
std::string ReplaysFolder();  // from the environment (and the password database for the home)

// A new recording in `folder`, made with its parents as needed (0700, for the player alone),
// named after the local time `when`: 2025-01-31-210409.txt, or 2025-01-31-210409-2.txt and
// so on when a game started in the same second already has the name.
RecordingTarget OpenNewRecordingIn(const std::string& folder, std::time_t when);

// Writes a recording line by line, each line checked. At the first failure the file is cut back
// to its last whole line and closed, and nothing more is written: what was recorded up to
// there stays readable.
class RecordingWriter {
  public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Takes over an open file descriptor.
    void Open(int fd, std::string path);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes `line` (which ends in a newline). False when it could not be written, now or at an
    // earlier failure.
    bool Write(std::string_view line);
    // Closes the file; false when closing failed (the last lines may not have reached the disk)
    // or an earlier write had failed.
    bool Close();

    bool Failed() const { return !error_.empty(); }
    // Why the recording stopped: "cannot write FILE (No space left on device)".
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

  private:
    void Fail(int error);

    int fd_ = -1;
    std::string path_;
    off_t whole_ = 0;  // bytes of whole lines written
    std::string error_;
};

}  // namespace gamefiles
