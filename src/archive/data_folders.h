// Where the game finds its data when it starts: the folder that holds DATA (or the archive that
// stands in for it), and with it readme.txt. An installed game keeps its data apart from the
// binary, a game run from the build folder keeps both together, and either must start from any
// working folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gamefiles {

// The places the program looks in, in order.
struct DataFolderPlaces {
    std::string programFolder;        // the folder of the running binary ("" when unknown)
    std::string installedRelative;    // the data folder relative to the binary ("../share/skyduel")
    std::string installedConfigured;  // the data folder the build was configured to install to
    std::string workingFolder;
};

// The folders to look in, first choice first: beside the binary, the installed data folder
// reached from the binary (a prefix moved elsewhere keeps working), the configured installed
// data folder, then the working folder. Empty entries are left out, and a folder reached twice
// by different paths is kept only the first time.
std::vector<std::string> DataFolderCandidates(const DataFolderPlaces& places);

// True when the folder holds a DATA folder or a DATA.<archiveExtension> file; both names are
// matched in any letter case, as the file layer matches them.
bool HoldsGameData(const std::string& folder, std::string_view archiveExtension);

// The first candidate that holds the game's data.
std::optional<std::string> FindDataFolder(const std::vector<std::string>& candidates,
                                          std::string_view archiveExtension);

// The lines that tell a player that none of the searched folders holds the data, and what to do.
std::string NoDataMessage(const std::vector<std::string>& searched);

// The folder of the running binary, from /proc/self/exe; "" when the system does not say.
std::string RunningProgramFolder();

// The process's working folder as an absolute path; "." when it cannot be read.
std::string WorkingFolder();

}  // namespace gamefiles
