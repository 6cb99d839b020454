/*
 * Turns recordings into slot files and back. On the way out, equal neighbouring frames are folded
 * into runs, each written as control names and a count, and the text goes to disk through the
 * shared atomic save. On the way in, a size-limited read fetches the text, which is split into
 * lines, and each run is unfolded into single frames again. The reason for a refusal is handed up
 * as text, and loading gathers these into one report, so a bad slot does not stop the next ones.
 * Nothing is remembered between calls; the caller passes the folder in.
 */
#include "training/recordings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "archive/saved_files.h"

namespace training {
namespace {

// Names of the control bits, bit 0 first, as a player reads them.
constexpr std::string_view kControlNames[8] = {"up",     "down", "right", "left",
                                               "fourth", "jump", "boost", "special"};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The '\r' goes too, so a file with CRLF line ends reads the same.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Names come out in bit order: 0x24 has bits 2 and 5 set and gives "right+jump". No bits gives
// "none", because ParseControls refuses an empty text.
std::string ControlsText(ControlBits bits) {
    if (bits == 0) return "none";
    std::string text;
    for (int i = 0; i < 8; ++i) {
        if (!((bits >> i) & 1)) continue;
        if (!text.empty()) text += '+';
        text += kControlNames[i];
    }
    return text;
}

// Each name found sets its bit, so the order of names does not matter and a repeated one changes
// nothing. After a false return `bits` may hold part of the controls.
bool ParseControls(std::string_view text, ControlBits& bits) {
    bits = 0;
    if (text == "none") return true;
    while (!text.empty()) {
        const size_t plus = text.find('+');
        const std::string_view name = text.substr(0, plus);
        int found = -1;
        for (int i = 0; i < 8; ++i) {
            if (kControlNames[i] == name) found = i;
        }
        if (found < 0) return false;
        bits = ControlBits(bits | (1u << found));
        if (plus == std::string_view::npos) break;
        text.remove_prefix(plus + 1);
        if (text.empty()) return false;  // a trailing '+'
    }
    // Zero here means the text was empty and the loop never ran.
    return bits != 0;
}

// Three characters are enough for 600 and keep the number far from overflowing. from_chars stops
// at the first character it cannot use, so the end is compared too: "12x" is refused. "-5" does
// parse, which is why ReadHold also checks for less than 1.
bool ParseCount(std::string_view text, int& count) {
    if (text.empty() || text.size() > 3) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size();
}

// One "hold = controls frames" line into the recording.
bool ReadHold(std::string_view value, Recording& out, std::string& why) {
    const size_t space = value.rfind(' ');
    ControlBits bits = 0;
    int count = 0;
    if (space == std::string_view::npos || !ParseControls(Trim(value.substr(0, space)), bits)) {
        why = "not controls and a number of frames";
        return false;
    }
    if (!ParseCount(value.substr(space + 1), count) || count < 1) {
        why = "the number of frames is not 1 or more";
        return false;
    }
    // Checked before the insert, so a huge run never grows the vector: after 590 frames a run of
    // 10 fits, one of 11 does not.
    if (out.size() + size_t(count) > size_t(kMaxRecordedFrames)) {
        why = "longer than ten seconds";
        return false;
    }
    out.insert(out.end(), size_t(count), bits);
    return true;
}

using gamefiles::MakeFolders;
using gamefiles::SystemError;

// The file's bytes, or false with the reason (a missing file: false and no reason).
bool ReadBoundedFile(const std::string& path, std::string& text, std::string& why) {
    // Non-blocking, so that a named pipe put in the file's place cannot hold the game up.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) why = SystemError("cannot read", path);
        return false;
    }
    struct stat info {};
    // Asked of the open descriptor rather than the path, so the answer is about the very file read
    // below.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) why = path + ": not a regular file, not read";
    char buffer[4096];
    // Reading goes on at exactly the limit, since only one more read tells a file that just fits
    // from a larger one.
    while (ok && text.size() <= kMaxRecordingFileBytes) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = SystemError("cannot read", path);
            ok = false;
            break;
        }
        text.append(buffer, size_t(n));
    }
    close(fd);
    if (ok && text.size() > kMaxRecordingFileBytes) {
        why = path + ": larger than " + std::to_string(kMaxRecordingFileBytes / 1024) +
              " KiB, not read";
        ok = false;
    }
    return ok;
}

}  // namespace

std::string RecordingText(const Recording& recording) {
    std::string text =
        "# A recording of the training dummy's controls, written by Skyduel's training.\n"
        "# Each hold line: the controls held (none, or names joined by +: up down right left\n"
        "# fourth jump boost special) and for how many frames; ten seconds (600 frames) at most.\n"
        "\n[recording]\n";
    // Frames {0, 0, 0, 9} become "hold = none 3" and "hold = up+left 1".
    for (size_t i = 0; i < recording.size();) {
        size_t run = 1;
        while (i + run < recording.size() && recording[i + run] == recording[i]) ++run;
        text.append("hold = ")
            .append(ControlsText(recording[i]))
            .append(" ")
            .append(std::to_string(run))
            .append("\n");
        i += run;
    }
    return text;
}

bool ParseRecording(std::string_view text, Recording& out, std::string& why) {
    out.clear();
    bool inSection = false;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? "" : text.substr(end + 1);
        // Blank and comment lines count too, so the number matches what a text editor shows.
        ++number;
        const std::string line = "line " + std::to_string(number) + ": ";
        if (raw.size() > kMaxRecordingLine) {
            why = line + "too long";
            out.clear();
            return false;
        }
        const std::string_view s = Trim(raw);
        if (s.empty() || s.front() == '#') continue;
        if (s == "[recording]") {
            inSection = true;
            continue;
        }
        const size_t equals = s.find('=');
        std::string reason;
        if (!inSection || equals == std::string_view::npos || Trim(s.substr(0, equals)) != "hold") {
            reason = "not a hold line of the [recording] section";
        } else if (ReadHold(Trim(s.substr(equals + 1)), out, reason)) {
            continue;
        }
        // Holds from earlier lines are already in `out`, so it is emptied before refusing.
        why = line + reason;
        out.clear();
        return false;
    }
    return true;
}

std::string RecordingsFolder() {
    // Only absolute folders count: a relative one would depend on where the game was started.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/skyduel/training";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::string(home) + "/.local/share/skyduel/training";
    }
    return "";
}

// Slots count from 0 in the code and from 1 in file names. An empty folder would give a path in
// the root directory, so callers test for it first.
std::string SlotFilePath(const std::string& folder, int slot) {
    return folder + "/slot" + std::to_string(slot + 1) + ".ini";
}

void LoadRecordings(const std::string& folder, RecordingSlots& slots, std::string& report) {
    for (int slot = 0; slot < kRecordingSlots; ++slot) {
        // Emptied even without a folder, so nothing from before the call remains.
        slots[size_t(slot)].clear();
        if (folder.empty()) continue;
        const std::string path = SlotFilePath(folder, slot);
        std::string text, why;
        if (!ReadBoundedFile(path, text, why)) {
            if (!why.empty()) report += why + "\n";
            continue;
        }
        if (!ParseRecording(text, slots[size_t(slot)], why)) {
            report += path + ": " + why + "; the slot stays empty\n";
        }
    }
}

bool SaveRecording(const std::string& folder, int slot, const Recording& recording,
                   std::string& error) {
    const std::string target = SlotFilePath(folder, slot);
    if (recording.empty()) {
        // A file that is already gone counts as removed.
        if (unlink(target.c_str()) != 0 && errno != ENOENT) {
            error = SystemError("cannot remove", target);
            return false;
        }
        return true;
    }
    if (!MakeFolders(folder, error)) return false;
    // The temporary file sits in the target's own folder because a rename cannot cross file
    // systems.
    const gamefiles::AtomicSave save{target, folder, folder + "/.slot.ini.XXXXXX", 0644, false};
    return gamefiles::SaveAtomically(save, RecordingText(recording), error);
}

}  // namespace training
