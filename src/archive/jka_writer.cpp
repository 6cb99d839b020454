/*
 * Turns a tree of named files and folders into the bytes of one archive, and builds such a tree
 * from a folder on disk. Building rejects unusable names first, then gives entries and folders
 * their places, lays out names and file data, and only once the total size is known fills header
 * and tables into one buffer, which is masked last. The steps share two placement lists whose
 * order decides the offsets written, so neither list may be reordered in between.
 */
#include "archive/jka_writer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>

namespace jka {
namespace {

// Holds a pointer into the caller's tree, so that tree must not change while the archive is being
// built.
struct PlacedEntry {
    const PackNode* node;
    uint32_t nameOffset = 0;
    uint32_t dataOffset = 0;  // a file's data offset, or a folder's directory entry offset
    uint32_t packedSize = kStoredUncompressed;
};

struct PlacedDirectory {
    const PackNode* node;
    // Indexes count file table entries from 0; they become byte offsets only when the directory
    // table is written.
    uint32_t selfIndex;
    uint32_t parentIndex;  // kNoParent for the root
    uint32_t firstIndex = 0;
};

// Appends one record: two 16-bit values, the upper-case name, then the name as given, each copy
// filling units * 4 bytes. The resize zeroes the record first, which pads both copies. With 3
// units the copies start at 4 and 16 and the record takes 28 bytes.
void AppendName(std::vector<uint8_t>& names, const std::string& name) {
    NameForm form = MakeNameForm(name);
    const size_t at = names.size();
    names.resize(at + 4 + size_t{form.units} * 8, 0);
    Put16(&names[at], static_cast<uint16_t>(form.units));
    Put16(&names[at + 2], form.check);
    std::copy(form.upper.begin(), form.upper.end(), names.begin() + at + 4);
    std::copy(name.begin(), name.end(), names.begin() + at + 4 + size_t{form.units} * 4);
}

// Goes through the tree depth first and stops at the first bad name; the root's own name is not
// checked. The kind is part of the key, so a file and a folder in one place may share a name.
bool CheckNames(const PackNode& folder, const std::string& where, std::string* error) {
    std::set<std::pair<bool, std::vector<uint8_t>>> seen;
    for (const PackNode& child : folder.children) {
        const std::string path = where + "/" + child.name;
        if (child.name.empty() || child.name == "." || child.name == ".." ||
            child.name.find_first_of("/\\") != std::string::npos ||
            child.name.find('\0') != std::string::npos) {
            *error = "cannot pack the name " + path + " (games could not ask for it)";
            return false;
        }
        // Lookups ignore case, so the second of two such names could never be read.
        if (!seen.insert({child.isDirectory, MakeNameForm(child.name).upper}).second) {
            *error = path + " differs from another name only in letter case";
            return false;
        }
        if (child.isDirectory && !CheckNames(child, path, error)) return false;
    }
    return true;
}

// The shift to 1601 comes before the cast, so times between 1601 and 1970 stay positive. One
// second and 250 ns after the start of 1970 gives 116444736010000002.
uint64_t FileTime(const timespec& t) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    return static_cast<uint64_t>(t.tv_sec + kSecondsFrom1601To1970) * 10000000u +
           static_cast<uint64_t>(t.tv_nsec / 100);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.insert(out.end(), buffer, buffer + got);
    }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it must be asked before the file is closed.
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildArchive(const PackNode& root, const PackOptions& options,
                                                 std::string* error) {
    // Takes the message when the caller passes no `error`, so the code below can write one without
    // testing.
    std::string ignored;
    if (!error) error = &ignored;
    if (options.version > kNewestVersion) {
        *error = "no such archive version";
        return std::nullopt;
    }
    if (!CheckNames(root, "", error)) return std::nullopt;

    // File table: the root's own entry first, then each folder's entries as one run, folders
    // taken breadth first; the directory table follows the same order.
    std::vector<PlacedEntry> entries{{&root}};
    std::vector<PlacedDirectory> directories{{&root, 0, kNoParent}};
    // The list grows while it is walked, hence the index instead of iterators. Take a root with
    // folder A and file b, and file c in A: the entries are root 0, A 1, b 2, c 3, so the root's
    // run starts at 1 and A's at 3.
    for (size_t d = 0; d < directories.size(); ++d) {
        directories[d].firstIndex = static_cast<uint32_t>(entries.size());
        for (const PackNode& child : directories[d].node->children) {
            if (child.isDirectory) {
                // This must come before the entry itself is added: the current size is the index
                // the folder's entry is about to get.
                directories.push_back(
                    {&child, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(d)});
            }
            entries.push_back({&child});
        }
    }

    std::vector<uint8_t> names;
    for (PlacedEntry& entry : entries) {
        entry.nameOffset = static_cast<uint32_t>(names.size());
        AppendName(names, entry.node == &root ? std::string() : entry.node->name);
    }

    std::vector<uint8_t> data;
    const bool canPack = options.compress && options.version >= 2;
    // Folders appear among the entries in the order they joined the directory list, so a counter
    // is enough to match them. The root holds place 0, so the first folder below it gets offset
    // 16.
    size_t nextDirectory = 1;
    for (PlacedEntry& entry : entries) {
        const PackNode& node = *entry.node;
        if (node.isDirectory) {
            if (&node != &root) entry.dataOffset = static_cast<uint32_t>(nextDirectory++ * 16);
            continue;
        }
        // Keeps the cast of the offset below from cutting bits off. The total, with header and
        // tables, is checked after the loop.
        if (node.data.size() > std::numeric_limits<uint32_t>::max() ||
            data.size() > std::numeric_limits<uint32_t>::max()) {
            *error = "the archive would pass 4 GiB";
            return std::nullopt;
        }
        entry.dataOffset = static_cast<uint32_t>(data.size());
        // A packed form that is not strictly smaller is dropped and the bytes are stored as they
        // are, with packedSize left at its initial mark. An empty file adds nothing and shares its
        // offset with whatever comes next.
        if (canPack && !node.data.empty()) {
            std::vector<uint8_t> packed = Pack(node.data.data(), node.data.size());
            if (packed.size() < node.data.size()) {
                entry.packedSize = static_cast<uint32_t>(packed.size());
                data.insert(data.end(), packed.begin(), packed.end());
                continue;
            }
        }
        data.insert(data.end(), node.data.begin(), node.data.end());
    }

    const size_t entrySize = FileEntrySize(options.version);
    // Table offsets count from the start of the table block, where the names lie first; that is
    // why the name offsets need no correction.
    const uint64_t fileTable = names.size();
    const uint64_t directoryTable = fileTable + entries.size() * entrySize;
    const uint64_t tableSize = directoryTable + directories.size() * kDirectoryEntrySize;
    const uint64_t tableOffset = kHeaderSize + data.size();
    if (tableOffset + tableSize > std::numeric_limits<uint32_t>::max()) {
        *error = "the archive would pass 4 GiB";
        return std::nullopt;
    }

    std::vector<uint8_t> out(tableOffset + tableSize, 0);
    uint8_t* header = out.data();
    Put16(header, kMagic);
    Put16(header + 2, options.version);
    Put32(header + 4, static_cast<uint32_t>(tableSize));
    // File data begins right after the header, and the entries' data offsets count from there.
    Put32(header + 8, kHeaderSize);
    Put32(header + 12, static_cast<uint32_t>(tableOffset));
    Put32(header + 16, static_cast<uint32_t>(fileTable));
    Put32(header + 20, static_cast<uint32_t>(directoryTable));
    std::copy(data.begin(), data.end(), out.begin() + kHeaderSize);
    std::copy(names.begin(), names.end(), out.begin() + tableOffset);

    for (size_t i = 0; i < entries.size(); ++i) {
        const PlacedEntry& entry = entries[i];
        uint8_t* p = out.data() + tableOffset + fileTable + i * entrySize;
        Put32(p, entry.nameOffset);
        Put32(p + 4, entry.node->isDirectory ? kDirectoryAttribute : kFileAttribute);
        Put64(p + 8, entry.node->created);
        Put64(p + 16, entry.node->accessed);
        Put64(p + 24, entry.node->written);
        Put32(p + 32, entry.dataOffset);
        // This is the unpacked size even for a packed file; the packed size has its own field,
        // which only 44-byte entries have.
        Put32(p + 36, entry.node->isDirectory ? 0 : static_cast<uint32_t>(entry.node->data.size()));
        if (entrySize == 44) Put32(p + 40, entry.node->isDirectory ? 0 : entry.packedSize);
    }
    for (size_t d = 0; d < directories.size(); ++d) {
        const PlacedDirectory& directory = directories[d];
        uint8_t* p = out.data() + tableOffset + directoryTable + d * kDirectoryEntrySize;
        // In the example above, with 44-byte entries, A's own entry is at 44, its parent at 0 and
        // its first child at 132. An empty folder still gets a first offset, but its count is 0.
        Put32(p, static_cast<uint32_t>(directory.selfIndex * entrySize));
        Put32(p + 4, directory.parentIndex == kNoParent ? kNoParent : directory.parentIndex * 16);
        Put32(p + 8, static_cast<uint32_t>(directory.node->children.size()));
        Put32(p + 12, static_cast<uint32_t>(directory.firstIndex * entrySize));
    }

    // The mask covers the header too and starts at position 0, so every field has to be in place
    // before it.
    Mask(out.data(), out.size(), 0, options.key);
    return out;
}

std::optional<PackNode> ReadFolder(const std::string& path, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    struct stat info {};
    // stat follows links, so the path given may itself be a link to a folder.
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = path + " is not a folder";
        return std::nullopt;
    }
    PackNode folder;
    folder.isDirectory = true;
    folder.created = FileTime(info.st_mtim);
    // Every time is the last write, so packing unchanged files gives the same archive.
    folder.accessed = FileTime(info.st_mtim);
    folder.written = FileTime(info.st_mtim);

    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        *error = "cannot list " + path;
        return std::nullopt;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    // Closed before the loop below goes into subfolders, so deep trees do not pile up open
    // directories.
    closedir(dir);
    // readdir promises no order; sorting makes the archive independent of it.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string childPath = path + "/" + name;
        struct stat link {};
        // lstat looks at the link itself, so only real folders are entered. An entry that cannot
        // be examined is skipped, whereas an unreadable file or subfolder fails the whole read.
        if (lstat(childPath.c_str(), &link) != 0) continue;
        if (S_ISDIR(link.st_mode)) {
            std::optional<PackNode> child = ReadFolder(childPath, error);
            if (!child) return std::nullopt;
            child->name = name;
            folder.children.push_back(std::move(*child));
            continue;
        }
        struct stat target {};
        // stat now follows a link to its target: links to folders, dangling links and devices drop
        // out here.
        if (stat(childPath.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) continue;
        PackNode file;
        file.name = name;
        file.created = FileTime(target.st_mtim);
        file.accessed = FileTime(target.st_mtim);
        file.written = FileTime(target.st_mtim);
        if (!ReadWholeFile(childPath, file.data)) {
            *error = "cannot read " + childPath;
            return std::nullopt;
        }
        folder.children.push_back(std::move(file));
    }
    return folder;
}

}  // namespace jka
