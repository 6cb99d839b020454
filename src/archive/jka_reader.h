// Reading a .jka archive. Every offset, size, count and name length taken from the file is
// checked against the bytes that are really there before it is used: a damaged or hostile
// archive fails to open or makes the lookup or read fail, and never reads outside its buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/jka_format.h"
#include "archive/load_budgets.h"

namespace jka {

// Where an archive's bytes come from: a file for the game, memory for tests and fuzzing.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly `count` bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, uint8_t* out, size_t count) const = 0;
};
std::unique_ptr<ByteSource> MemorySource(std::vector<uint8_t> bytes);
// Reads an open file of `size` bytes; the source closes `fd` when it goes.
std::unique_ptr<ByteSource> FileSource(int fd, uint64_t size);

// A file table entry, as stored.
struct Entry {
    uint32_t attributes = 0;
    uint64_t created = 0;
    uint64_t accessed = 0;
    uint64_t written = 0;
    uint32_t dataOffset = 0;
    uint32_t size = 0;
    uint32_t packedSize = kStoredUncompressed;
    uint32_t nameOffset = 0;

    bool IsDirectory() const { return (attributes & kDirectoryAttribute) != 0; }
    bool IsPacked() const { return packedSize != kStoredUncompressed; }
};

struct ListedEntry {
    std::string name;
    Entry entry;
};

class Archive {
  public:
    // Reads the header with `key`, or with the second fixed key when the magic does not show,
    // and the table block. Null (and `why` says why, for a player) when neither key gives the
    // magic, the version is above 3, the header's offsets and sizes do not fit the file, or
    // the table block is over gamefiles::kMaxArchiveTableBytes.
    static std::unique_ptr<Archive> Open(std::unique_ptr<ByteSource> source,
                                         const Key& key = DefaultKey(), std::string* why = nullptr);

    uint16_t Version() const { return version_; }

    // Walks a member path from the root: "." stays, ".." goes to the parent (failing at the
    // root), any other component is looked up among the current directory's entries,
    // directories only for the steps and files only for the last component.
    std::optional<Entry> FindFile(const std::vector<std::string>& path) const;
    // An empty path is the root.
    std::optional<Entry> FindDirectory(const std::vector<std::string>& path) const;
    // "." and ".." first, then the directory's entries in their stored order.
    std::optional<std::vector<ListedEntry>> List(const std::vector<std::string>& path) const;
    // The name with its stored letter case.
    std::optional<std::string> NameOf(const Entry& entry) const;

    // Whether a file entry's data lies inside the archive and its sizes are consistent: a
    // packed member's stream can neither unpack to more than 2049 bytes a byte nor take more
    // than twice the bytes it unpacks to.
    bool HasValidData(const Entry& entry) const;
    // Reads `count` bytes of a stored (unpacked) member from `position`, unmasked.
    bool ReadStored(const Entry& entry, uint64_t position, uint8_t* out, size_t count) const;
    // The whole member, unpacked when it is packed; false without reading anything when it is
    // larger than `maxSize`.
    bool ReadWhole(const Entry& entry, std::vector<uint8_t>& out,
                   uint64_t maxSize = gamefiles::kAnyGameFile.maxBytes) const;

  private:
    struct Directory {
        uint32_t self;
        uint32_t parent;
        uint32_t count;
        uint32_t first;
    };
    struct StoredName {
        uint32_t units;
        uint16_t check;
        const uint8_t* upper;
        const uint8_t* name;
    };

    Archive() = default;
    std::optional<Directory> DirectoryAt(uint32_t offset) const;
    std::optional<Entry> EntryAt(uint64_t offset) const;
    std::optional<StoredName> NameAt(uint32_t offset) const;
    // The offset (in the directory table) of the directory the path leads to.
    std::optional<uint32_t> WalkDirectories(const std::vector<std::string>& path,
                                            size_t steps) const;
    std::optional<Entry> FindIn(uint32_t directoryOffset, std::string_view name,
                                bool wantDirectory) const;

    std::unique_ptr<ByteSource> source_;
    Key key_{};
    uint16_t version_ = 0;
    size_t entrySize_ = 0;
    uint64_t dataStart_ = 0;
    uint64_t fileTable_ = 0;
    uint64_t directoryTable_ = 0;
    std::vector<uint8_t> table_;  // the table block, unmasked
};

}  // namespace jka
