/*
 * Opens a masked archive and serves lookups and reads from it. Open settles the key by the
 * header's magic, then loads and unmasks the table block once; lookups work on that copy, and only
 * member data is read from the source later. A path is walked directory by directory through
 * FindIn to an Entry, which ReadStored or ReadWhole turns into bytes. Table positions are byte
 * offsets, not indices, and are tested with Fits before a pointer is made from them.
 */
#include "archive/jka_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace jka {
namespace {

class MemoryBytes final : public ByteSource {
  public:
    explicit MemoryBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, uint8_t* out, size_t count) const override {
        // Subtracting after the first test cannot wrap, while offset + count could: with 100
        // bytes, offset 90 and count 20, the remaining 10 refuse the read.
        if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
        // An empty vector's data() may be null, which memcpy does not formally accept even for
        // zero bytes.
        if (count > 0) std::memcpy(out, bytes_.data() + offset, count);
        return true;
    }

  private:
    std::vector<uint8_t> bytes_;
};

// Owns the descriptor, so nobody else may close it. pread takes its own offset, so reads neither
// depend on the file position nor move it. The size is the one given at construction and is not
// refreshed.
class FileBytes final : public ByteSource {
  public:
    FileBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileBytes() override { close(fd_); }
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, uint8_t* out, size_t count) const override {
        if (offset > size_ || count > size_ - offset) return false;
        while (count > 0) {
            ssize_t got = pread(fd_, out, count, static_cast<off_t>(offset));
            // A signal that arrives before any byte was read is no failure, so the same read is
            // tried again. A partial read instead advances all three variables and the loop
            // fetches the rest.
            if (got < 0 && errno == EINTR) continue;
            // Short: the file shrank after it was opened.
            if (got <= 0) return false;
            out += got;
            offset += static_cast<uint64_t>(got);
            count -= static_cast<size_t>(got);
        }
        return true;
    }

  private:
    int fd_;
    uint64_t size_;
};

// Whether `count` bytes at `offset` lie inside a region of `limit` bytes, without overflow.
bool Fits(uint64_t offset, uint64_t count, uint64_t limit) {
    return offset <= limit && count <= limit - offset;
}

// The most one packed byte can unpack to: a 4-byte code copies at most 8195 bytes.
constexpr uint64_t kMaxUnpackRatio = 2049;

}  // namespace

std::unique_ptr<ByteSource> MemorySource(std::vector<uint8_t> bytes) {
    return std::make_unique<MemoryBytes>(std::move(bytes));
}

std::unique_ptr<ByteSource> FileSource(int fd, uint64_t size) {
    return std::make_unique<FileBytes>(fd, size);
}

// The source is taken over even when opening fails: it is destroyed with the call, which closes
// the descriptor of a FileSource. It moves into the archive only after the last check.
std::unique_ptr<Archive> Archive::Open(std::unique_ptr<ByteSource> source, const Key& key,
                                       std::string* why) {
    auto fail = [why](std::string reason) -> std::unique_ptr<Archive> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (!source) return fail("cannot be opened");
    uint8_t masked[kHeaderSize];
    if (!source->ReadAt(0, masked, kHeaderSize)) {
        return fail("cut short: " + gamefiles::SizeText(source->Size()) +
                    ", less than an archive's header");
    }

    uint8_t header[kHeaderSize];
    Key used = key;
    // Mask works in place, so the masked bytes are kept apart: the second attempt must start from
    // what the file holds, not from bytes already XORed with the first key.
    std::memcpy(header, masked, kHeaderSize);
    Mask(header, kHeaderSize, 0, used);
    if (Get16(header) != kMagic) {
        used = SecondKey();
        std::memcpy(header, masked, kHeaderSize);
        Mask(header, kHeaderSize, 0, used);
    }
    if (Get16(header) != kMagic) return fail("not an archive of this game");
    if (Get16(header + 2) > kNewestVersion) {
        return fail("archive version " + std::to_string(Get16(header + 2)) + ", newer than " +
                    std::to_string(kNewestVersion));
    }

    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<Archive> archive(new Archive);
    archive->key_ = used;
    archive->version_ = Get16(header + 2);
    archive->entrySize_ = FileEntrySize(archive->version_);
    const uint64_t tableSize = Get32(header + 4);
    archive->dataStart_ = Get32(header + 8);
    const uint64_t tableOffset = Get32(header + 12);
    archive->fileTable_ = Get32(header + 16);
    archive->directoryTable_ = Get32(header + 20);

    const uint64_t fileSize = source->Size();
    if (!Fits(tableOffset, tableSize, fileSize) || archive->dataStart_ > fileSize) {
        return fail("cut short: its table or data lies past the end of its " +
                    gamefiles::SizeText(fileSize));
    }
    // The table is read whole: a header claiming a huge one (in a sparse file, say) must not
    // cost its size in memory.
    if (tableSize > gamefiles::kMaxArchiveTableBytes) {
        return fail("its table claims " + gamefiles::SizeText(tableSize) + ", over the " +
                    gamefiles::SizeText(gamefiles::kMaxArchiveTableBytes) +
                    " limit for an archive's table");
    }
    // The root directory must be there, or nothing in the archive can be found.
    if (archive->fileTable_ > tableSize ||
        !Fits(archive->directoryTable_, kDirectoryEntrySize, tableSize)) {
        return fail("damaged: its tables lie outside their block");
    }

    archive->table_.resize(tableSize);
    if (!source->ReadAt(tableOffset, archive->table_.data(), tableSize)) {
        return fail("its table cannot be read");
    }
    // The key position follows the table's place in the file, not in the buffer: a table at offset
    // 100 starts with key[4], since 100 % 12 is 4.
    Mask(archive->table_.data(), tableSize, tableOffset, used);
    archive->source_ = std::move(source);
    return archive;
}

// The offset counts bytes from the start of the directory table, with the root at 0. In the
// result, parent is the same kind of offset, while self and first are byte offsets into the file
// table.
std::optional<Archive::Directory> Archive::DirectoryAt(uint32_t offset) const {
    if (!Fits(directoryTable_ + offset, kDirectoryEntrySize, table_.size())) return std::nullopt;
    const uint8_t* p = table_.data() + directoryTable_ + offset;
    return Directory{Get32(p), Get32(p + 4), Get32(p + 8), Get32(p + 12)};
}

// The offset is 64-bit because callers add a position in the run to first, and with damaged values
// that sum can pass 32 bits.
std::optional<Entry> Archive::EntryAt(uint64_t offset) const {
    if (!Fits(fileTable_ + offset, entrySize_, table_.size())) return std::nullopt;
    const uint8_t* p = table_.data() + fileTable_ + offset;
    Entry entry;
    entry.nameOffset = Get32(p);
    entry.attributes = Get32(p + 4);
    entry.created = Get64(p + 8);
    entry.accessed = Get64(p + 16);
    entry.written = Get64(p + 24);
    entry.dataOffset = Get32(p + 32);
    entry.size = Get32(p + 36);
    // Before version 2 an entry ends after 40 bytes, so the next four would not belong to it; such
    // members count as stored.
    entry.packedSize = version_ >= 2 ? Get32(p + 40) : kStoredUncompressed;
    return entry;
}

// A name record holds 2 bytes of units, 2 of check, units * 4 upper-case bytes and as many in
// stored case: 20 bytes for 2 units. The returned pointers lead into table_, which stays unchanged
// after Open, so they last as long as the archive.
std::optional<Archive::StoredName> Archive::NameAt(uint32_t offset) const {
    if (!Fits(offset, 4, table_.size())) return std::nullopt;
    const uint8_t* p = table_.data() + offset;
    uint32_t units = Get16(p);
    if (!Fits(uint64_t{offset} + 4, uint64_t{units} * 8, table_.size())) return std::nullopt;
    return StoredName{units, Get16(p + 2), p + 4, p + 4 + units * 4};
}

// Returns the first match in stored order, so a later duplicate is not found. Entries of the wrong
// kind or with an unreadable name are passed over rather than failing the lookup.
std::optional<Entry> Archive::FindIn(uint32_t directoryOffset, std::string_view name,
                                     bool wantDirectory) const {
    std::optional<Directory> directory = DirectoryAt(directoryOffset);
    if (!directory) return std::nullopt;
    const NameForm wanted = MakeNameForm(name);
    if (wanted.units > 0xFFFF) return std::nullopt;
    // The whole run of entries must lie in the table: a huge count cannot make the scan run
    // past it.
    if (!Fits(fileTable_ + directory->first, uint64_t{directory->count} * entrySize_,
              table_.size())) {
        return std::nullopt;
    }
    for (uint32_t i = 0; i < directory->count; ++i) {
        std::optional<Entry> entry = EntryAt(uint64_t{directory->first} + uint64_t{i} * entrySize_);
        if (!entry || entry->IsDirectory() != wantDirectory) continue;
        std::optional<StoredName> stored = NameAt(entry->nameOffset);
        // Equal units also make the memcmp below valid, since both upper-case fields are then
        // units * 4 bytes long. The sum is only a quick filter: "AB" and "BA" both give 131.
        if (!stored || stored->units != wanted.units || stored->check != wanted.check) continue;
        if (std::memcmp(stored->upper, wanted.upper.data(), wanted.upper.size()) == 0) {
            return entry;
        }
    }
    return std::nullopt;
}

// The loop is bounded by the path, so damaged directories that point at each other cannot keep it
// going.
std::optional<uint32_t> Archive::WalkDirectories(const std::vector<std::string>& path,
                                                 size_t steps) const {
    uint32_t current = 0;
    for (size_t i = 0; i < steps; ++i) {
        const std::string& part = path[i];
        if (part == ".") continue;
        if (part == "..") {
            std::optional<Directory> directory = DirectoryAt(current);
            if (!directory || directory->parent == kNoParent) return std::nullopt;
            current = directory->parent;
            continue;
        }
        std::optional<Entry> child = FindIn(current, part, true);
        if (!child) return std::nullopt;
        // For a directory entry, dataOffset is a byte offset into the directory table, not a place
        // in the file data.
        current = child->dataOffset;
    }
    // The last offset taken from the table is still unchecked. Testing it here lets FindDirectory
    // and List dereference DirectoryAt on the result.
    if (!DirectoryAt(current)) return std::nullopt;
    return current;
}

std::optional<Entry> Archive::FindFile(const std::vector<std::string>& path) const {
    // Without this test, path.size() - 1 would wrap around for an empty path.
    if (path.empty()) return std::nullopt;
    std::optional<uint32_t> directory = WalkDirectories(path, path.size() - 1);
    if (!directory) return std::nullopt;
    const std::string& last = path.back();
    if (last == "." || last == "..") return std::nullopt;
    return FindIn(*directory, last, false);
}

std::optional<Entry> Archive::FindDirectory(const std::vector<std::string>& path) const {
    std::optional<uint32_t> offset = WalkDirectories(path, path.size());
    if (!offset) return std::nullopt;
    std::optional<Directory> directory = DirectoryAt(*offset);
    return EntryAt(directory->self);
}

std::optional<std::vector<ListedEntry>> Archive::List(const std::vector<std::string>& path) const {
    std::optional<uint32_t> offset = WalkDirectories(path, path.size());
    if (!offset) return std::nullopt;
    const Directory directory = *DirectoryAt(*offset);
    if (!Fits(fileTable_ + directory.first, uint64_t{directory.count} * entrySize_,
              table_.size())) {
        return std::nullopt;
    }
    std::vector<ListedEntry> listing;
    // When self leads outside the table, a bare entry with just the directory attribute stands in,
    // so the listing can still begin with ".".
    Entry self = EntryAt(directory.self).value_or(Entry{kDirectoryAttribute});
    // The root lists itself as "..", and so does a directory whose parent cannot be read.
    Entry parent = self;
    if (directory.parent != kNoParent) {
        if (std::optional<Directory> up = DirectoryAt(directory.parent)) {
            parent = EntryAt(up->self).value_or(self);
        }
    }
    listing.push_back({".", self});
    listing.push_back({"..", parent});
    for (uint32_t i = 0; i < directory.count; ++i) {
        // The run was checked as a whole above, so this dereference holds. Unlike in FindIn, one
        // unreadable name fails the entire listing.
        Entry entry = *EntryAt(uint64_t{directory.first} + uint64_t{i} * entrySize_);
        std::optional<std::string> name = NameOf(entry);
        if (!name) return std::nullopt;
        listing.push_back({std::move(*name), entry});
    }
    return listing;
}

std::optional<std::string> Archive::NameOf(const Entry& entry) const {
    std::optional<StoredName> stored = NameAt(entry.nameOffset);
    if (!stored) return std::nullopt;
    // A name that fills its field without a zero byte is taken whole; the search stops at the
    // field's end.
    const size_t field = size_t{stored->units} * 4;
    const void* end = std::memchr(stored->name, 0, field);
    size_t length =
        end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - stored->name) : field;
    return std::string(reinterpret_cast<const char*>(stored->name), length);
}

bool Archive::HasValidData(const Entry& entry) const {
    if (entry.IsDirectory()) return false;
    const uint64_t start = dataStart_ + entry.dataOffset;
    if (!entry.IsPacked()) return Fits(start, entry.size, source_->Size());
    if (entry.packedSize < kPackedHeaderSize) return false;
    const uint64_t stream = uint64_t{entry.packedSize} - kPackedHeaderSize;
    // A doubled escape is the costliest code, two bytes for one; a copy takes at most 6 bytes for
    // 4 or more. The upper ratio is 8195 / 4 rounded up. A stream of 100 bytes may thus stand for
    // 50 to 204900 bytes, and an empty member needs an empty stream.
    if (entry.size > stream * kMaxUnpackRatio || stream > 2 * uint64_t{entry.size}) return false;
    return Fits(start, entry.packedSize, source_->Size());
}

// A count of 0 is accepted even at the member's end. After a failure the buffer may hold part of
// the data, still masked, because a file read can give up midway.
bool Archive::ReadStored(const Entry& entry, uint64_t position, uint8_t* out, size_t count) const {
    if (entry.IsPacked() || !HasValidData(entry) || !Fits(position, count, entry.size)) {
        return false;
    }
    const uint64_t at = dataStart_ + entry.dataOffset + position;
    if (!source_->ReadAt(at, out, count)) return false;
    Mask(out, count, at, key_);
    return true;
}

// The output is emptied first, and it is empty again whenever false is returned.
bool Archive::ReadWhole(const Entry& entry, std::vector<uint8_t>& out, uint64_t maxSize) const {
    out.clear();
    if (entry.size > maxSize || !HasValidData(entry)) return false;
    if (!entry.IsPacked()) {
        out.resize(entry.size);
        if (!ReadStored(entry, 0, out.data(), out.size())) {
            out.clear();
            return false;
        }
        return true;
    }
    const uint64_t at = dataStart_ + entry.dataOffset;
    // This buffer is already bounded: the packed bytes lie within the source and number at most 9
    // + 2 * size, with size no larger than maxSize.
    std::vector<uint8_t> packed(entry.packedSize);
    if (!source_->ReadAt(at, packed.data(), packed.size())) return false;
    Mask(packed.data(), packed.size(), at, key_);
    // The stream is checked before the buffer is made, so a damaged size never costs memory.
    if (!CheckPacked(packed.data(), packed.size(), entry.size)) return false;
    out.resize(entry.size);
    // This pass repeats the checks while writing, and clearing on failure keeps half-written
    // output from the caller.
    if (!Unpack(packed.data(), packed.size(), out.data(), out.size())) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace jka
