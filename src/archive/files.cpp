#include "archive/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "archive/jka_reader.h"

namespace gamefiles {
namespace {

const std::string kDefaultExtension = "DXA";
constexpr size_t kMaxExtensionLength = 63;

std::string baseFolder = ".";
std::string archiveExtension = kDefaultExtension;
bool logOutput = true;
// Listing of each folder looked into, by its real path: real entry names by their lower-case
// form (sorted; several when names differ only in case, which this system allows). Cached
// because a battle resolves some sixty names in the same folder.
using FolderListing = std::map<std::string, std::vector<std::string>>;
std::map<std::string, FolderListing> folderListings;

// An archive kept open, known by the folder it stands in for: its components upper-cased and
// joined with "\" ("DATA").
struct OpenArchive {
    std::string folderKey;
    std::string filePath;
    size_t folderDepth = 0;
    std::unique_ptr<jka::Archive> archive;
    int openMembers = 0;
};
std::vector<OpenArchive> archives;
// The archive the last lookup went to: paths below its folder go straight to it.
int lastArchive = -1;
// Files of an archive's name that could not be read as one: not tried again on every open
// until the folders are looked at afresh. Told once each for the whole run.
std::set<std::string> unreadableArchives;
std::set<std::string> linesTold;

// An open file: a loose file read through its descriptor, a stored member read in place from
// its archive, or a packed member unpacked into memory when it was opened.
struct OpenFileSlot {
    bool used = false;
    int fd = -1;
    int archive = -1;
    jka::Entry entry;
    std::vector<uint8_t> unpacked;
    bool inMemory = false;
    uint64_t size = 0;
    uint64_t position = 0;
};
std::array<OpenFileSlot, kMaxOpenFiles> openFiles;
int openFileCount = 0;

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Upper-cases single-byte a-z and leaves double-byte characters as they are.
std::string UpperName(std::string_view text) {
    std::string upper(text);
    for (size_t i = 0; i < upper.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(upper[i]);
        if (jka::IsLeadByte(c)) {
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            upper[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

const FolderListing& ListFolder(const std::string& folder) {
    auto found = folderListings.find(folder);
    if (found != folderListings.end()) return found->second;
    FolderListing entries;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            entries[LowerAscii(name)].push_back(std::move(name));
        }
        closedir(dir);
    }
    for (auto& [lower, names] : entries) std::sort(names.begin(), names.end());
    return folderListings.emplace(folder, std::move(entries)).first->second;
}

// The real path of `name` inside `folder`, matched without regard to case. Of names that differ
// only in case, the one written exactly so wins, else the first in byte order, so the choice
// never depends on the order the system lists them in.
std::optional<std::string> FindInFolder(const std::string& folder, std::string_view name) {
    const FolderListing& listing = ListFolder(folder);
    auto entry = listing.find(LowerAscii(name));
    if (entry == listing.end()) return std::nullopt;
    const std::vector<std::string>& names = entry->second;
    auto exact = std::find(names.begin(), names.end(), name);
    return folder + "/" + (exact != names.end() ? *exact : names.front());
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What a file that is not a regular file is, for the refusal line.
std::string NotRegularText(mode_t mode) {
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "of an unknown kind";
    return std::string("not a regular file but ") + kind;
}

// The system's words for an error, as part of a line: "too many levels of symbolic links".
std::string SystemErrorText(int error) {
    if (error == ENOENT) return kFileMissing;
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

// The path's components with "." dropped and ".." taking back the component before it. Nothing
// when ".." would climb above the base folder: the game only names files below its own folder.
std::optional<std::vector<std::string>> NormaliseGamePath(std::string_view gamePath) {
    std::vector<std::string> parts;
    for (std::string& part : SplitGamePath(gamePath)) {
        if (part != "..") {
            parts.push_back(std::move(part));
        } else if (parts.empty()) {
            return std::nullopt;
        } else {
            parts.pop_back();
        }
    }
    return parts;
}

std::string FolderKey(const std::vector<std::string>& parts, size_t depth) {
    std::string key;
    for (size_t i = 0; i < depth; ++i) {
        if (i > 0) key += '\\';
        key += UpperName(parts[i]);
    }
    return key;
}

void CloseIdleArchives() {
    for (size_t i = 0; i < archives.size();) {
        if (archives[i].openMembers > 0) {
            ++i;
            continue;
        }
        // Open files and the last-used mark refer to archives by index.
        for (OpenFileSlot& file : openFiles) {
            if (file.used && file.archive > static_cast<int>(i)) --file.archive;
        }
        if (lastArchive == static_cast<int>(i)) {
            lastArchive = -1;
        } else if (lastArchive > static_cast<int>(i)) {
            --lastArchive;
        }
        archives.erase(archives.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The open archive for the folder key, opening `archivePath` when it is not open yet. -1 when
// the file cannot be read as an archive (told once, with the reason), or every archive slot is
// held by open members. A folder of the archive's name is no archive and passes in silence.
int UseArchive(const std::string& folderKey, size_t depth, const std::string& archivePath,
               const std::string& folderName) {
    for (size_t i = 0; i < archives.size(); ++i) {
        if (archives[i].folderKey == folderKey && archives[i].filePath == archivePath) {
            return static_cast<int>(i);
        }
    }
    if (unreadableArchives.count(archivePath) > 0 || IsFolder(archivePath)) return -1;
    if (archives.size() >= static_cast<size_t>(kMaxOpenArchives)) CloseIdleArchives();
    if (archives.size() >= static_cast<size_t>(kMaxOpenArchives)) return -1;
    std::string why;
    uint64_t size = 0;
    std::unique_ptr<jka::Archive> archive;
    const int fd = OpenRegularFile(archivePath, size, &why);
    if (fd >= 0) archive = jka::Archive::Open(jka::FileSource(fd, size), jka::DefaultKey(), &why);
    if (!archive) {
        unreadableArchives.insert(archivePath);
        TellOnce(archivePath + " cannot be read as an archive (" + why +
                 "); the files are looked for in the folder " + folderName + " instead");
        return -1;
    }
    archives.push_back({folderKey, archivePath, depth, std::move(archive), 0});
    return static_cast<int>(archives.size()) - 1;
}

// Where a game path leads.
struct Resolved {
    enum Kind { kMissing, kLoose, kInArchive } kind = kMissing;
    std::string loosePath;
    int archive = -1;
    std::vector<std::string> memberPath;
};

Resolved InArchive(int archive, const std::vector<std::string>& parts) {
    lastArchive = archive;
    Resolved resolved;
    resolved.kind = Resolved::kInArchive;
    resolved.archive = archive;
    resolved.memberPath.assign(
        parts.begin() + static_cast<std::ptrdiff_t>(archives[archive].folderDepth), parts.end());
    return resolved;
}

// Finds the archive that stands in for a folder on the path, or else the loose file or folder.
// `lastIsFolder`: the whole path names a folder, so an archive may stand in for its last
// component too.
Resolved Resolve(std::string_view gamePath, bool lastIsFolder) {
    std::optional<std::vector<std::string>> parts = NormaliseGamePath(gamePath);
    if (!parts || (parts->empty() && !lastIsFolder)) return {};

    const std::string key = FolderKey(*parts, parts->size());
    if (lastArchive >= 0) {
        const std::string& folder = archives[lastArchive].folderKey;
        if (key.size() > folder.size() && key.compare(0, folder.size(), folder) == 0 &&
            key[folder.size()] == '\\') {
            return InArchive(lastArchive, *parts);
        }
    }

    const size_t folders = lastIsFolder ? parts->size() : parts->size() - 1;
    std::string real = baseFolder;
    for (size_t i = 0; i < folders; ++i) {
        const std::string& part = (*parts)[i];
        if (std::optional<std::string> candidate =
                FindInFolder(real, part + "." + archiveExtension)) {
            int archive = UseArchive(FolderKey(*parts, i + 1), i + 1, *candidate, part);
            if (archive >= 0) return InArchive(archive, *parts);
        }
        std::optional<std::string> folder = FindInFolder(real, part);
        if (!folder) return {};
        real = *folder;
    }
    Resolved resolved;
    if (lastIsFolder) {
        if (!IsFolder(real)) return {};
        resolved.loosePath = real;
    } else {
        // Whatever has the name: opening it tells a FIFO or a folder from a file.
        std::optional<std::string> file = FindInFolder(real, parts->back());
        if (!file) return {};
        resolved.loosePath = *file;
    }
    resolved.kind = Resolved::kLoose;
    return resolved;
}

OpenFileSlot* SlotOf(int handle) {
    if (handle < 0 || handle >= kMaxOpenFiles || !openFiles[handle].used) return nullptr;
    return &openFiles[handle];
}

uint64_t FileTime(const timespec& t) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    return static_cast<uint64_t>(t.tv_sec + kSecondsFrom1601To1970) * 10000000u +
           static_cast<uint64_t>(t.tv_nsec / 100);
}

FolderEntry LooseEntry(const std::string& name, const std::string& path) {
    FolderEntry entry;
    entry.name = name;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        entry.isDirectory = S_ISDIR(info.st_mode);
        entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(info.st_size);
        entry.created = FileTime(info.st_mtim);
        entry.accessed = FileTime(info.st_atim);
        entry.written = FileTime(info.st_mtim);
    }
    return entry;
}

}  // namespace

void SetBaseFolder(const std::string& folder) {
    baseFolder = folder.empty() ? "." : folder;
    ForgetCachedFolders();
}

const std::string& BaseFolder() {
    return baseFolder;
}

void ForgetCachedFolders() {
    folderListings.clear();
    unreadableArchives.clear();
    CloseIdleArchives();
    lastArchive = -1;
}

void SetArchiveExtension(std::string_view extension) {
    const bool keep = !extension.empty() && extension.size() <= kMaxExtensionLength;
    const std::string chosen = keep ? std::string(extension) : kDefaultExtension;
    // Another extension means other archive files: the next lookup walks the path again
    // instead of going straight to the archive of the old extension.
    if (chosen != archiveExtension) lastArchive = -1;
    archiveExtension = chosen;
}

const std::string& ArchiveExtension() {
    return archiveExtension;
}

void SetLogOutput(bool on) {
    logOutput = on;
}

void TellOnce(const std::string& line) {
    if (linesTold.insert(line).second) std::fprintf(stderr, "skyduel: %s\n", line.c_str());
}

std::vector<std::string> SplitGamePath(std::string_view gamePath) {
    std::vector<std::string> parts;
    std::string current;
    auto finish = [&] {
        if (!current.empty() && current != ".") parts.push_back(current);
        current.clear();
    };
    for (size_t i = 0; i < gamePath.size(); ++i) {
        const char c = gamePath[i];
        if (jka::IsLeadByte(static_cast<uint8_t>(c)) && i + 1 < gamePath.size()) {
            current += c;
            current += gamePath[++i];
        } else if (c == '\\' || c == '/') {
            finish();
        } else {
            current += c;
        }
    }
    finish();
    return parts;
}

std::optional<std::string> FindLooseFile(std::string_view gamePath) {
    std::vector<std::string> parts = SplitGamePath(gamePath);
    if (parts.empty()) return std::nullopt;
    std::string path = baseFolder;
    for (const std::string& part : parts) {
        // The game only names files below its own folder.
        if (part == "..") return std::nullopt;
        std::optional<std::string> found = FindInFolder(path, part);
        if (!found) return std::nullopt;
        path = *found;
    }
    if (!IsRegularFile(path)) return std::nullopt;
    return path;
}

int OpenRegularFile(const std::string& path, uint64_t& size, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return -1;
    };
    // A look first, so that no FIFO or device is ever opened; then the open itself does not
    // wait (a FIFO swapped in meanwhile would block it) and what was opened is looked at again.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return fail(SystemErrorText(errno));
    if (!S_ISREG(info.st_mode)) return fail(NotRegularText(info.st_mode));
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(SystemErrorText(errno));
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return fail(NotRegularText(info.st_mode));
    }
    size = static_cast<uint64_t>(info.st_size);
    return fd;
}

std::optional<std::string> ReadFileStart(const std::string& path, size_t maxBytes,
                                         std::string* why) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size, why);
    if (fd < 0) return std::nullopt;
    std::string start(static_cast<size_t>(std::min<uint64_t>(size, maxBytes)), '\0');
    size_t done = 0;
    while (done < start.size()) {
        ssize_t got = pread(fd, start.data() + done, start.size() - done, off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // an error, or the file shrank: what was read stands
        done += static_cast<size_t>(got);
    }
    close(fd);
    start.resize(done);
    return start;
}

int OpenFile(std::string_view gamePath, const FileBudget& budget, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return -1;
    };
    if (openFileCount >= kMaxOpenFiles) {
        if (logOutput) std::fputs("同時に開けるファイルの数が限界を超えました\n", stderr);
        return fail("too many files open");
    }
    Resolved resolved = Resolve(gamePath, false);
    if (resolved.kind == Resolved::kMissing) return fail(kFileMissing);

    OpenFileSlot file;
    if (resolved.kind == Resolved::kLoose) {
        std::string reason;
        file.fd = OpenRegularFile(resolved.loosePath, file.size, &reason);
        if (file.fd < 0) return fail(reason);
        // The size is the system's word, checked before a byte is read: a sparse file of
        // 100 GiB costs nothing.
        if (file.size > budget.maxBytes) {
            close(file.fd);
            return fail(OverBudgetText(file.size, budget));
        }
    } else {
        const jka::Archive& archive = *archives[resolved.archive].archive;
        std::optional<jka::Entry> entry = archive.FindFile(resolved.memberPath);
        if (!entry) return fail(kFileMissing);
        // The table's word, before the member is unpacked: a few packed bytes may claim a GiB.
        if (entry->size > budget.maxBytes) return fail(OverBudgetText(entry->size, budget));
        if (!archive.HasValidData(*entry)) return fail("damaged in its archive");
        file.archive = resolved.archive;
        file.entry = *entry;
        file.size = entry->size;
        if (entry->IsPacked()) {
            if (!archive.ReadWhole(*entry, file.unpacked, budget.maxBytes)) {
                return fail("damaged in its archive");
            }
            file.inMemory = true;
        }
        ++archives[resolved.archive].openMembers;
    }
    file.used = true;
    for (int handle = 0; handle < kMaxOpenFiles; ++handle) {
        if (!openFiles[handle].used) {
            openFiles[handle] = std::move(file);
            ++openFileCount;
            return handle;
        }
    }
    return -1;  // not reached: the count was checked above
}

int64_t ReadFile(int handle, void* out, size_t count) {
    OpenFileSlot* file = SlotOf(handle);
    if (!file) return -1;
    const uint64_t left = file->size - file->position;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, left));
    if (wanted == 0) return 0;
    uint8_t* bytes = static_cast<uint8_t*>(out);
    if (file->inMemory) {
        std::copy_n(file->unpacked.data() + file->position, wanted, bytes);
    } else if (file->archive >= 0) {
        if (!archives[file->archive].archive->ReadStored(file->entry, file->position, bytes,
                                                         wanted)) {
            return -1;
        }
    } else {
        size_t done = 0;
        while (done < wanted) {
            ssize_t got = pread(file->fd, bytes + done, wanted - done,
                                static_cast<off_t>(file->position + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return -1;
            if (got == 0) break;  // the file shrank
            done += static_cast<size_t>(got);
        }
        file->position += done;
        return static_cast<int64_t>(done);
    }
    file->position += wanted;
    return static_cast<int64_t>(wanted);
}

int SeekFile(int handle, int64_t offset, int origin) {
    OpenFileSlot* file = SlotOf(handle);
    if (!file) return -1;
    int64_t from = origin == kSeekCurrent ? static_cast<int64_t>(file->position)
                   : origin == kSeekEnd   ? static_cast<int64_t>(file->size)
                                          : 0;
    const int64_t size = static_cast<int64_t>(file->size);
    // Clamped without overflow: an offset beyond either end stops at that end.
    int64_t target = offset > size - from ? size : offset < -from ? 0 : from + offset;
    file->position = static_cast<uint64_t>(std::clamp<int64_t>(target, 0, size));
    return 0;
}

int64_t TellFile(int handle) {
    OpenFileSlot* file = SlotOf(handle);
    return file ? static_cast<int64_t>(file->position) : -1;
}

int AtEndOfFile(int handle) {
    OpenFileSlot* file = SlotOf(handle);
    if (!file) return -1;
    return file->position >= file->size ? 1 : 0;
}

int64_t FileSize(int handle) {
    OpenFileSlot* file = SlotOf(handle);
    return file ? static_cast<int64_t>(file->size) : -1;
}

int CloseFile(int handle) {
    OpenFileSlot* file = SlotOf(handle);
    if (!file) return -1;
    if (file->fd >= 0) close(file->fd);
    if (file->archive >= 0) --archives[file->archive].openMembers;
    *file = OpenFileSlot{};
    --openFileCount;
    return 0;
}

int OpenFileCount() {
    return openFileCount;
}

bool ReadGameFile(std::string_view gamePath, std::vector<uint8_t>& out, const FileBudget& budget,
                  std::string* why) {
    out.clear();
    const int handle = OpenFile(gamePath, budget, why);
    if (handle < 0) return false;
    const int64_t size = FileSize(handle);
    out.resize(static_cast<size_t>(size));
    size_t done = 0;
    bool ok = true;
    while (done < out.size()) {
        int64_t got = ReadFile(handle, out.data() + done, out.size() - done);
        if (got <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(got);
    }
    CloseFile(handle);
    if (!ok) {
        out.clear();
        if (why) *why = "cannot be read";
    }
    return ok;
}

bool GameFileExists(std::string_view gamePath, const FileBudget& budget, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    Resolved resolved = Resolve(gamePath, false);
    if (resolved.kind == Resolved::kMissing) return fail(kFileMissing);
    if (resolved.kind == Resolved::kLoose) {
        struct stat info {};
        if (stat(resolved.loosePath.c_str(), &info) != 0) return fail(SystemErrorText(errno));
        if (!S_ISREG(info.st_mode)) return fail(NotRegularText(info.st_mode));
        const uint64_t size = static_cast<uint64_t>(info.st_size);
        if (size > budget.maxBytes) return fail(OverBudgetText(size, budget));
        return true;
    }
    // The member, in the order OpenFile looks at it.
    const jka::Archive& archive = *archives[resolved.archive].archive;
    std::optional<jka::Entry> entry = archive.FindFile(resolved.memberPath);
    if (!entry) return fail(kFileMissing);
    if (entry->size > budget.maxBytes) return fail(OverBudgetText(entry->size, budget));
    if (!archive.HasValidData(*entry)) return fail("damaged in its archive");
    return true;
}

std::optional<std::vector<FolderEntry>> ListGameFolder(std::string_view gamePath) {
    Resolved resolved = Resolve(gamePath, true);
    if (resolved.kind == Resolved::kMissing) return std::nullopt;
    std::vector<FolderEntry> listing;
    if (resolved.kind == Resolved::kInArchive) {
        auto members = archives[resolved.archive].archive->List(resolved.memberPath);
        if (!members) return std::nullopt;
        for (const jka::ListedEntry& member : *members) {
            listing.push_back({member.name, member.entry.IsDirectory(),
                               member.entry.IsDirectory() ? 0 : member.entry.size,
                               member.entry.created, member.entry.accessed, member.entry.written});
        }
        return listing;
    }
    listing.push_back(LooseEntry(".", resolved.loosePath));
    listing.push_back(LooseEntry("..", resolved.loosePath + "/.."));
    std::vector<std::string> names;
    for (const auto& [lower, variants] : ListFolder(resolved.loosePath)) {
        names.insert(names.end(), variants.begin(), variants.end());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        listing.push_back(LooseEntry(name, resolved.loosePath + "/" + name));
    }
    return listing;
}

}  // namespace gamefiles
