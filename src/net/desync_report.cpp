/*
 * Writes a text file about an online game whose two machines no longer agree. ReportFolder picks
 * the folder; WriteDesyncReport creates it, names the file by time, frame and side, turns each
 * saved state into lines of text and puts the differing lines ahead of the full states.
 */
#include "net/desync_report.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace net {

// A variable that is set but empty counts as unset. With neither variable the result is
// ./.cache/skyduel, relative to the working folder.
std::string ReportFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache) return std::string(cache) + "/skyduel";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.cache/skyduel";
}

std::string WriteDesyncReport(int side, uint32_t frame, uint32_t ourHash, uint32_t theirHash,
                              const SavedGameState& ours,
                              const std::optional<SavedGameState>& theirs) {
    const std::string folder = ReportFolder();
    // With an error_code a file system failure does not throw. If the folder is still missing,
    // fopen fails and the caller gets "".
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string path = folder + "/out-of-step-" + stamp + "-frame" + std::to_string(frame) +
                             "-" + (side == 0 ? "1p" : "2p") + ".txt";
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return "";
    const std::vector<std::string> mine = DescribeSavedState(ours);
    std::vector<std::string> other;
    if (theirs) other = DescribeSavedState(*theirs);
    std::fprintf(file,
                 "Skyduel online game out of step after frame %u (this machine played %s)\n"
                 "state hash here %08x, on the other machine %08x\n\n",
                 frame, side == 0 ? "1P" : "2P", ourHash, theirHash);
    if (theirs) {
        std::fprintf(file, "Values that differ (here | other machine):\n");
        // Lines are paired by index, so both descriptions must list the same values in the same
        // order.
        for (size_t i = 0; i < mine.size() && i < other.size(); ++i) {
            if (mine[i] == other[i]) continue;
            // The right column keeps only what follows '='. Without one, npos + 1 wraps to 0 and
            // the whole line is printed.
            std::fprintf(file, "  %s | %s\n", mine[i].c_str(),
                         other[i].substr(other[i].find('=') + 1).c_str());
        }
    } else {
        std::fprintf(file, "The other machine's state did not arrive.\n");
    }
    std::fprintf(file, "\nThis machine's state:\n");
    for (const std::string& line : mine) std::fprintf(file, "  %s\n", line.c_str());
    if (theirs) {
        std::fprintf(file, "\nThe other machine's state:\n");
        for (const std::string& line : other) std::fprintf(file, "  %s\n", line.c_str());
    }
    std::fclose(file);
    return path;
}

}  // namespace net
