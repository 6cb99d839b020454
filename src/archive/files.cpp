#include "archive/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>

namespace gamefiles {
namespace {

std::string baseFolder = ".";
std::string archiveExtension;
// Listing of each folder looked into, by its real path: real entry names by their lower-case
// form. Cached because a battle resolves some sixty names in the same folder.
std::map<std::string, std::map<std::string, std::string>> folderListings;

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

const std::map<std::string, std::string>& ListFolder(const std::string& folder) {
    auto found = folderListings.find(folder);
    if (found != folderListings.end()) return found->second;
    std::map<std::string, std::string> entries;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            entries.emplace(LowerAscii(name), name);
        }
        closedir(dir);
    }
    return folderListings.emplace(folder, std::move(entries)).first->second;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void SetBaseFolder(const std::string& folder) {
    baseFolder = folder.empty() ? "." : folder;
    ForgetCachedFolders();
}

const std::string& BaseFolder() { return baseFolder; }

void ForgetCachedFolders() { folderListings.clear(); }

void SetArchiveExtension(std::string_view extension) { archiveExtension = extension; }

std::vector<std::string> SplitGamePath(std::string_view gamePath) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : gamePath) {
        if (c == '\\' || c == '/') {
            if (!current.empty() && current != ".") parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty() && current != ".") parts.push_back(current);
    return parts;
}

std::optional<std::string> FindLooseFile(std::string_view gamePath) {
    std::vector<std::string> parts = SplitGamePath(gamePath);
    if (parts.empty()) return std::nullopt;
    std::string path = baseFolder;
    for (const std::string& part : parts) {
        // The game only names files below its own folder.
        if (part == "..") return std::nullopt;
        const auto& listing = ListFolder(path);
        auto entry = listing.find(LowerAscii(part));
        if (entry == listing.end()) return std::nullopt;
        path += "/" + entry->second;
    }
    if (!IsRegularFile(path)) return std::nullopt;
    return path;
}

bool ReadGameFile(std::string_view gamePath, std::vector<uint8_t>& out) {
    out.clear();
    std::optional<std::string> path = FindLooseFile(gamePath);
    if (!path) return false;
    FILE* file = std::fopen(path->c_str(), "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.insert(out.end(), buffer, buffer + got);
    }
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

bool GameFileExists(std::string_view gamePath) { return FindLooseFile(gamePath).has_value(); }

}  // namespace gamefiles
