/*
 * Turns a few possible places into an ordered list of distinct folders, then picks the first whose
 * entries show the game's data. DataFolderCandidates sets the priority by the order it adds them,
 * and FindDataFolder only walks that order. Nothing is kept between calls. File system failures
 * arrive as error codes, so a folder that cannot be listed counts as one without data.
 */
#include "archive/data_folders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace gamefiles {
namespace {

namespace fs = std::filesystem;

// The sizes are compared first because std::equal reads as many characters from b as a has. Taking
// unsigned char keeps bytes above 127 from reaching std::tolower as negative values.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A folder as the player would name it: "bin/../share/skyduel" becomes "share/skyduel", and a
// link to it counts as the folder it leads to.
std::string Resolved(const fs::path& folder) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(folder, error);
    if (error) resolved = folder.lexically_normal();
    std::string text = resolved.string();
    // Duplicates are found by comparing text, so "/opt/game/" must become "/opt/game"; the size
    // check keeps the root "/" from becoming empty.
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::vector<std::string> DataFolderCandidates(const DataFolderPlaces& places) {
    std::vector<std::string> folders;
    auto add = [&folders](const fs::path& folder) {
        if (folder.empty()) return;
        std::string resolved = Resolved(folder);
        if (std::find(folders.begin(), folders.end(), resolved) == folders.end()) {
            folders.push_back(resolved);
        }
    };
    add(places.programFolder);
    // Without a program folder the relative part would resolve against the working folder. From
    // "/usr/bin", "../share/skyduel" gives "/usr/share/skyduel".
    if (!places.programFolder.empty() && !places.installedRelative.empty()) {
        add(fs::path(places.programFolder) / places.installedRelative);
    }
    add(places.installedConfigured);
    add(places.workingFolder);
    return folders;
}

bool HoldsGameData(const std::string& folder, std::string_view archiveExtension) {
    const std::string archiveName = "DATA." + std::string(archiveExtension);
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Kept apart from error, so an entry whose type cannot be read does not end the loop.
        std::error_code typeError;
        if (SameLetters(name, "DATA") && entry->is_directory(typeError)) return true;
        // With an empty extension, a file named "DATA." would otherwise match.
        if (!archiveExtension.empty() && SameLetters(name, archiveName) &&
            !entry->is_directory(typeError)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> FindDataFolder(const std::vector<std::string>& candidates,
                                          std::string_view archiveExtension) {
    for (const std::string& folder : candidates) {
        if (HoldsGameData(folder, archiveExtension)) return folder;
    }
    return std::nullopt;
}

std::string NoDataMessage(const std::vector<std::string>& searched) {
    std::string text = "skyduel: no DATA folder (the game's pictures, sounds and music) in:\n";
    for (const std::string& folder : searched) text += "  " + folder + "\n";
    text +=
        "skyduel: build it with `make run` in the source folder, reinstall the game with "
        "`make install`, or name the folder with --data FOLDER; the game starts without its "
        "pictures and sounds.\n";
    return text;
}

std::string RunningProgramFolder() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return "";
    return program.parent_path().string();
}

std::string WorkingFolder() {
    std::error_code error;
    // This fails, for example, when the working folder has been deleted.
    fs::path folder = fs::current_path(error);
    return error ? "." : folder.string();
}

}  // namespace gamefiles
