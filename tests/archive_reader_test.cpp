// Reading archives: a small archive laid out by hand, archives from the packer, and damaged or
// hostile archives that must fail cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/jka_reader.h"
#include "archive/jka_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Path = std::vector<std::string>;

// Builds the string from the byte range, not from a C string, so zero bytes and values above 0x7F
// survive and whole members can be compared with ==.
std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A version 0 archive (40-byte file entries), unmasked, laid out by hand:
//   root: "Hi.txt" = "hello", folder "Sub" holding "a.b" = "xyz"
//   0    header            24 bytes
//   24   data              "hello" (data offset 0), "xyz" (data offset 5)
//   32   table block       248 bytes:
//          0   names       ""  (12 bytes), "Hi.txt" at 12 (20 bytes: 2 units),
//                          "Sub" at 32 (12 bytes), "a.b" at 44 (12 bytes)
//          56  file table  root at 0, Hi.txt at 40, Sub at 80, a.b at 120
//          216 directories root at 0, Sub at 16
struct HandMade {
    // File offsets of the block and its two inner tables: 32, 88 and 248. The methods below take
    // offsets relative to these, as the archive's own fields do.
    static constexpr uint32_t kTable = 32;
    static constexpr uint32_t kFileTable = kTable + 56;
    static constexpr uint32_t kDirectoryTable = kTable + 216;
    Bytes bytes = Bytes(280, 0);

    // The sizes must agree: 24 header + 8 data + 248 table = 280 bytes, with four 40-byte file
    // entries running from 56 to 216 and two 16-byte directories from 216 to 248. The table block
    // therefore ends exactly at the last byte, which the bounds tests below rely on.
    HandMade() {
        uint8_t* p = bytes.data();
        // Header fields in order: magic, version, table block size, data start, table block
        // offset, then the file table and directory table offsets counted from the start of the
        // block.
        jka::Put16(p, 0x5844);
        jka::Put16(p + 2, 0);
        jka::Put32(p + 4, 248);
        jka::Put32(p + 8, 24);
        jka::Put32(p + 12, 32);
        jka::Put32(p + 16, 56);
        jka::Put32(p + 20, 216);
        std::copy_n("helloxyz", 8, p + 24);
        // Each check value is the sum of the upper-case name's character codes, written out by
        // hand so that it does not depend on the code under test. For "HI.TXT" it comes to 447.
        Name(0, 1, 0, "", "");
        Name(12, 2, 72 + 73 + 46 + 84 + 88 + 84, "HI.TXT", "Hi.txt");
        Name(32, 1, 83 + 85 + 66, "SUB", "Sub");
        Name(44, 1, 65 + 46 + 66, "A.B", "a.b");
        // Attribute 0x10 marks a folder and 0x20 a plain file. For a folder the data field holds
        // the offset of its directory record: Sub's 16 points at the second Directory call below.
        File(0, 0, 0x10, 0, 0);
        File(40, 12, 0x20, 0, 5);
        File(80, 32, 0x10, 16, 0);
        File(120, 44, 0x20, 5, 3);
        // The root has no parent, marked by 0xFFFFFFFF. Its two children are the consecutive file
        // entries at 40 and 80; Sub's single child is the entry at 120.
        Directory(0, 0, 0xFFFFFFFF, 2, 40);
        Directory(16, 80, 0, 1, 120);
    }
    // A record is two 16-bit fields followed by the upper-case and the stored spelling, each
    // padded with zeros to units * 4 bytes. One unit gives 4 + 4 + 4 = 12 bytes, two give 4 + 8 +
    // 8 = 20. The name must fit its units, as nothing here checks it.
    void Name(uint32_t at, uint16_t units, uint16_t check, std::string_view upper,
              std::string_view name) {
        uint8_t* p = bytes.data() + kTable + at;
        jka::Put16(p, units);
        jka::Put16(p + 2, check);
        std::copy(upper.begin(), upper.end(), p + 4);
        std::copy(name.begin(), name.end(), p + 4 + units * 4);
    }
    // Bytes 8 to 31 of the entry are left untouched, so they stay zero. Calling this again on the
    // same offset replaces the entry, which is how the tests damage or duplicate members.
    void File(uint32_t at, uint32_t name, uint32_t attributes, uint32_t data, uint32_t size) {
        uint8_t* p = bytes.data() + kFileTable + at;
        jka::Put32(p, name);
        jka::Put32(p + 4, attributes);
        jka::Put32(p + 32, data);
        jka::Put32(p + 36, size);
    }
    // `self` is the folder's own entry in the file table and `first` its first child there, while
    // `parent` is an offset in the directory table.
    void Directory(uint32_t at, uint32_t self, uint32_t parent, uint32_t count, uint32_t first) {
        uint8_t* p = bytes.data() + kDirectoryTable + at;
        jka::Put32(p, self);
        jka::Put32(p + 4, parent);
        jka::Put32(p + 8, count);
        jka::Put32(p + 12, first);
    }
    // Masks a copy, so `bytes` stays plain and a test can go on editing fields and mask again.
    Bytes Masked(const jka::Key& key) const {
        Bytes masked = bytes;
        jka::Mask(masked.data(), masked.size(), 0, key);
        return masked;
    }
};

const jka::Key kTestKey = jka::KeyFromText("A");

// Returns null when the archive is refused, so callers can test the pointer directly.
std::unique_ptr<jka::Archive> OpenBytes(const Bytes& bytes, const jka::Key& key = kTestKey) {
    return jka::Archive::Open(jka::MemorySource(bytes), key);
}

// The member's whole data, or "<missing>" / "<unreadable>".
std::string Read(const jka::Archive& archive, const Path& path) {
    // The two failures stay apart: a path that leads to no file gives "<missing>", while a file
    // that was found but whose data cannot be fetched gives "<unreadable>".
    std::optional<jka::Entry> entry = archive.FindFile(path);
    if (!entry) return "<missing>";
    Bytes out;
    if (!archive.ReadWhole(*entry, out)) return "<unreadable>";
    return Text(out);
}

TEST(ArchiveReader, HandMadeArchiveLookups) {
    HandMade made;
    auto archive = OpenBytes(made.Masked(kTestKey));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->Version(), 0);
    struct Case {
        Path path;
        std::string expected;
    } cases[] = {
        {{"Hi.txt"}, "hello"},
        {{"HI.TXT"}, "hello"},
        {{"hi.txt"}, "hello"},
        {{"sub", "A.B"}, "xyz"},
        {{".", "Sub", ".", "a.b"}, "xyz"},
        {{"Sub", "..", "Hi.txt"}, "hello"},
        {{"..", "Hi.txt"}, "<missing>"},   // ".." fails at the root
        {{"Sub"}, "<missing>"},            // a folder is not a file
        {{"Hi.txt", "a.b"}, "<missing>"},  // a file is not a folder
        {{"a.b"}, "<missing>"},            // not in the root
        {{"Hi.tx"}, "<missing>"},
        {{"Hi.txt2"}, "<missing>"},
        {{}, "<missing>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(*archive, c.path), c.expected) << ::testing::PrintToString(c.path);
    }
    // The name comes back in its stored spelling, not in the one used for the lookup.
    EXPECT_EQ(archive->NameOf(*archive->FindFile({"HI.TXT"})), "Hi.txt");
}

TEST(ArchiveReader, StoredReadsUnmaskByFileOffset) {
    HandMade made;
    auto archive = OpenBytes(made.Masked(kTestKey));
    ASSERT_TRUE(archive);
    std::optional<jka::Entry> entry = archive->FindFile({"Sub", "a.b"});
    ASSERT_TRUE(entry);
    uint8_t two[2];
    // Reads from inside the member: "xyz" has data offset 5, so position 1 is file offset 24 + 5 +
    // 1 = 30. The right letters come out only if the mask is applied from that offset and not from
    // the start of the read.
    ASSERT_TRUE(archive->ReadStored(*entry, 1, two, 2));
    EXPECT_EQ(std::string(two, two + 2), "yz");
    // Position 2 plus 2 bytes is 4, past the member's 3, so the read is refused and not shortened.
    EXPECT_FALSE(archive->ReadStored(*entry, 2, two, 2));  // past the member's end
}

TEST(ArchiveReader, SecondKeyOpensWhenTheFirstDoesNot) {
    HandMade made;
    // The archive is masked with the second key but opened with another, so it can open only by
    // falling back. Key "B" below is neither of the two and must fail.
    auto archive = OpenBytes(made.Masked(jka::SecondKey()), kTestKey);
    ASSERT_TRUE(archive);
    EXPECT_EQ(Read(*archive, {"Hi.txt"}), "hello");
    EXPECT_FALSE(OpenBytes(made.Masked(jka::KeyFromText("B")), kTestKey));
}

TEST(ArchiveReader, MatchNeedsUnitsCheckAndUpperName) {
    {
        HandMade made;  // a wrong check sum hides the name
        // The name record of Hi.txt starts at 12 in the table and its check is 2 bytes in. The
        // correct sum is 447, so 448 is off by one while both spellings still match.
        jka::Put16(made.bytes.data() + HandMade::kTable + 12 + 2, 448);
        EXPECT_EQ(Read(*OpenBytes(made.Masked(kTestKey)), {"Hi.txt"}), "<missing>");
    }
    {
        HandMade made;  // only the upper-case form counts, not the stored name
        // Skips the 4 bytes of fields and the 8-byte upper-case form to overwrite the stored
        // spelling alone.
        std::copy_n("Xx.txt", 6, made.bytes.data() + HandMade::kTable + 12 + 4 + 8);
        EXPECT_EQ(Read(*OpenBytes(made.Masked(kTestKey)), {"hi.txt"}), "hello");
    }
    {
        HandMade made;  // two entries with one name: the first is taken
        // Turns Sub's entry into a second file named Hi.txt with the data "xyz". Swapping the two
        // entries' data afterwards shows that position in the run decides.
        made.File(80, 12, 0x20, 5, 3);
        EXPECT_EQ(Read(*OpenBytes(made.Masked(kTestKey)), {"Hi.txt"}), "hello");
        made.File(40, 12, 0x20, 5, 3);
        made.File(80, 12, 0x20, 0, 5);
        EXPECT_EQ(Read(*OpenBytes(made.Masked(kTestKey)), {"Hi.txt"}), "xyz");
    }
}

TEST(ArchiveReader, HeaderVersionsAndBounds) {
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        // True for the magic and the version, which are 16 bits wide; a 32-bit write there would
        // also overwrite the neighbouring field.
        bool field16;
        bool opens;
    };
    // Most refused values are just out of range: a table block of 249 bytes from 32 ends at 281 in
    // a file of 280, and a root directory at 240 needs 256 of 248 bytes. The wrapping offset is
    // different: 0xFFFFFFF0 + 248 is 232 in 32 bits, which would pass a careless check.
    const Case cases[] = {
        {"version 3 is read", 2, 3, true, true},
        {"version 4 is refused", 2, 4, true, false},
        {"wrong magic", 0, 0x5845, true, false},
        {"table block past the end", 4, 249, false, false},
        {"table offset wraps around", 12, 0xFFFFFFF0, false, false},
        {"data start past the end", 8, 281, false, false},
        {"file table past the block", 16, 249, false, false},
        {"no room for the root directory", 20, 240, false, false},
    };
    for (const Case& c : cases) {
        HandMade made;
        if (c.field16) {
            jka::Put16(made.bytes.data() + c.at, static_cast<uint16_t>(c.value));
        } else {
            jka::Put32(made.bytes.data() + c.at, c.value);
        }
        EXPECT_EQ(OpenBytes(made.Masked(kTestKey)) != nullptr, c.opens) << c.what;
    }
    // Tries each shorter length from 0 to 279. The table block reaches the last byte, so losing
    // even one byte must make opening fail.
    for (size_t length = 0; length < HandMade().bytes.size(); ++length) {
        Bytes cut = HandMade().Masked(kTestKey);
        cut.resize(length);
        EXPECT_FALSE(OpenBytes(cut)) << length;
    }
}

TEST(ArchiveReader, HostileTablesFailTheLookupOnly) {
    struct Case {
        const char* what;
        // Edits the plain bytes; masking comes afterwards, so the damaged field reaches the reader
        // exactly as written.
        void (*damage)(HandMade&);
        Path path;
    };
    // The header stays valid in these cases, so opening must succeed and the bounds must be
    // checked during the lookup or read. For instance, two entries from 150 end at 230 in the file
    // table, which is 56 + 230 = 286 in a block of 248 bytes.
    const Case cases[] = {
        {"huge entry count",
         [](HandMade& m) { m.Directory(0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 40); },
         {"Hi.txt"}},
        {"entry run past the table",
         [](HandMade& m) { m.Directory(0, 0, 0xFFFFFFFF, 2, 150); },
         {"Hi.txt"}},
        {"name offset past the table",
         [](HandMade& m) { m.File(40, 0xFFFFFFF0, 0x20, 0, 5); },
         {"Hi.txt"}},
        {"name units past the table",
         [](HandMade& m) { jka::Put16(m.bytes.data() + HandMade::kTable + 12, 0xFFFF); },
         {"Hi.txt"}},
        {"directory entry past the table",
         [](HandMade& m) { m.File(80, 32, 0x10, 0xFFFFFFF0, 0); },
         {"Sub", "a.b"}},
        {"parent past the table",
         [](HandMade& m) { m.Directory(16, 80, 0x7FFFFFF0, 1, 120); },
         {"Sub", "..", "Hi.txt"}},
        {"data past the end", [](HandMade& m) { m.File(40, 12, 0x20, 0xFFFFFFFE, 5); }, {"Hi.txt"}},
        {"size past the end", [](HandMade& m) { m.File(40, 12, 0x20, 0, 0xFFFFFFFF); }, {"Hi.txt"}},
    };
    for (const Case& c : cases) {
        HandMade made;
        c.damage(made);
        auto archive = OpenBytes(made.Masked(kTestKey));
        ASSERT_TRUE(archive) << c.what;
        std::string got = Read(*archive, c.path);
        EXPECT_TRUE(got == "<missing>" || got == "<unreadable>") << c.what << ": " << got;
        // The results are ignored on purpose: a damaged folder may list or fail, but walking it
        // must not crash.
        archive->List({});
        archive->List({"Sub"});
    }
    // A folder that is its own parent only loops as far as the path has steps.
    HandMade made;
    // With Sub as its own parent, each ".." stays in Sub, so after three of them "a.b" is still
    // found.
    made.Directory(16, 80, 16, 1, 120);
    auto archive = OpenBytes(made.Masked(kTestKey));
    EXPECT_EQ(Read(*archive, {"Sub", "..", "..", "..", "a.b"}), "xyz");
}

// The three times differ by one, so a mix-up between them shows in the listing test.
jka::PackNode File(const std::string& name, const Bytes& data) {
    jka::PackNode node;
    node.name = name;
    node.data = data;
    node.created = 132000000000000000ull;
    node.accessed = 132000000000000001ull;
    node.written = 132000000000000002ull;
    return node;
}

jka::PackNode Folder(const std::string& name, std::vector<jka::PackNode> children) {
    jka::PackNode node;
    node.name = name;
    node.isDirectory = true;
    node.children = std::move(children);
    return node;
}

// The same seed gives the same bytes, so a test can regenerate the expected content instead of
// keeping it. Such bytes also have no repeats worth packing.
Bytes Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Covers the different storage cases: noise that does not pack, long runs that do, an empty file,
// a one-byte file and a folder within a folder.
jka::PackNode SampleTree() {
    return Folder(
        "",
        {
            File("TITLE.PNG", Noise(3000, 1)),
            File("select.wav", Bytes(5000, 0x80)),
            File("empty.txt", {}),
            Folder("Story", {File("lines.txt", Bytes(400, 'a')), Folder("deep", {File("x", {7})})}),
        });
}

TEST(ArchiveReader, PackedArchiveRoundTripsInEveryVersion) {
    for (uint16_t version = 0; version <= 3; ++version) {
        jka::PackOptions options;
        options.version = version;
        std::optional<Bytes> bytes = jka::BuildArchive(SampleTree(), options, nullptr);
        ASSERT_TRUE(bytes);
        // No key is passed, so this also checks that the packer's default key is one the reader
        // tries by itself.
        auto archive = jka::Archive::Open(jka::MemorySource(*bytes));
        ASSERT_TRUE(archive) << version;
        EXPECT_EQ(archive->Version(), version);
        EXPECT_EQ(Read(*archive, {"title.png"}), Text(Noise(3000, 1)));
        EXPECT_EQ(Read(*archive, {"SELECT.WAV"}), std::string(5000, '\x80'));
        EXPECT_EQ(Read(*archive, {"Empty.txt"}), "");
        EXPECT_EQ(Read(*archive, {"story", "LINES.txt"}), std::string(400, 'a'));
        EXPECT_EQ(Read(*archive, {"Story", "Deep", "X"}), "\x07");
        // Packing pays for the repeated bytes only, and only where versions can hold it.
        EXPECT_EQ(archive->FindFile({"select.wav"})->IsPacked(), version >= 2);
        EXPECT_FALSE(archive->FindFile({"title.png"})->IsPacked());
    }
}

TEST(ArchiveReader, ListingShowsDotEntriesThenStoredNames) {
    auto archive = jka::Archive::Open(
        jka::MemorySource(*jka::BuildArchive(SampleTree(), jka::PackOptions{}, nullptr)));
    ASSERT_TRUE(archive);
    auto listing = archive->List({"STORY"});
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    for (const jka::ListedEntry& entry : *listing) names.push_back(entry.name);
    // The dot entries come first, then the children in the order the tree gave them, not sorted.
    // The indexes 2 and 3 below depend on this order.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "lines.txt", "deep"}));
    EXPECT_TRUE((*listing)[3].entry.IsDirectory());
    EXPECT_EQ((*listing)[2].entry.size, 400u);
    EXPECT_EQ((*listing)[2].entry.accessed, 132000000000000001ull);
    EXPECT_EQ((*listing)[2].entry.written, 132000000000000002ull);
    EXPECT_FALSE(archive->List({"title.png"}));
}

TEST(ArchiveWriter, RefusesNamesTheGameCouldNotTellApart) {
    std::string error;
    // Lookups ignore letter case and take the first match, so the second of these two files could
    // never be reached.
    EXPECT_FALSE(jka::BuildArchive(Folder("", {File("a.png", {}), File("A.PNG", {})}),
                                   jka::PackOptions{}, &error));
    EXPECT_NE(error.find("letter case"), std::string::npos);
    // A backslash separates folders in game paths, and ".." means the parent folder in a lookup,
    // so neither can serve as a member's name.
    EXPECT_FALSE(jka::BuildArchive(Folder("", {File("a\\b", {})}), jka::PackOptions{}, &error));
    EXPECT_FALSE(jka::BuildArchive(Folder("", {File("..", {})}), jka::PackOptions{}, &error));
}

// Damaged packed members: the archive opens, the member fails to read.
TEST(ArchiveReader, DamagedPackedMemberFails) {
    jka::PackNode tree = Folder("", {File("a", Bytes(4000, 'q'))});
    Bytes bytes = *jka::BuildArchive(tree, jka::PackOptions{}, nullptr);
    const jka::Key key = jka::DefaultKey();
    // Masking is its own inverse: applied to the masked archive it gives the plain bytes, which
    // can then be damaged at known places.
    jka::Mask(bytes.data(), bytes.size(), 0, key);
    // The packed data starts right after the header; its first code follows the 9-byte
    // header and the first literal 'q'.
    ASSERT_EQ(jka::Get32(bytes.data() + 24), 4000u);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"unpacked size disagrees", 24, 0x01},
        {"packed size disagrees", 28, 0x01},
        {"copy reaching before the start", 24 + 9 + 1 + 2, 0xFF},
    };
    for (const Case& c : cases) {
        Bytes damaged = bytes;
        // Flipping bits guarantees a change whatever the byte held: 4000 becomes 4001 with 0x01.
        damaged[c.at] ^= c.value;
        jka::Mask(damaged.data(), damaged.size(), 0, key);
        auto archive = jka::Archive::Open(jka::MemorySource(damaged));
        ASSERT_TRUE(archive) << c.what;
        EXPECT_EQ(Read(*archive, {"a"}), "<unreadable>") << c.what;
    }
}

// A fixed set of mutated archives from a seeded generator: every read path runs over each and
// nothing may crash or read outside its buffers (run it under AddressSanitizer to see the
// latter; the libFuzzer target in tools/jkapack explores further).
TEST(ArchiveReader, MutatedArchivesNeverCrash) {
    jka::PackOptions options;
    Bytes plain = *jka::BuildArchive(SampleTree(), options, nullptr);
    // Mutations are made on the plain bytes so that they hit real field values; the mask is put
    // back before each mutant is opened.
    jka::Mask(plain.data(), plain.size(), 0, options.key);
    const Path paths[] = {
        {"title.png"},          {"select.wav"},
        {"empty.txt"},          {"Story", "lines.txt"},
        {"Story", "deep", "x"}, {"Story", "..", "Story", "deep", "..", "lines.txt"}};
    // Values at the edges of 32-bit arithmetic: zero and small counts, both sides of the sign bit,
    // and numbers that wrap when an offset or size is added.
    const uint32_t interesting[] = {0, 1, 4, 0x10, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF};

    std::mt19937 random(20261215);
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes mutant = plain;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // The modulo needs a mutant that is not empty, which the check at the end of this loop
            // keeps true.
            const size_t at = random() % mutant.size();
            switch (random() % 5) {
                case 0:
                    mutant[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                    break;
                case 1:
                    mutant[at] = static_cast<uint8_t>(random());
                    break;
                case 2:
                    if (at + 4 <= mutant.size()) {
                        // Rounds down to a multiple of 4 so that the value replaces one whole
                        // 32-bit field: position 7 writes bytes 4 to 7.
                        jka::Put32(mutant.data() + (at & ~size_t{3}),
                                   interesting[random() % std::size(interesting)]);
                    }
                    break;
                case 3:
                    mutant.resize(at);
                    break;
                default:
                    mutant.insert(mutant.end(), random() % 64, static_cast<uint8_t>(random()));
                    break;
            }
            // Cutting at position 0 leaves nothing, and the next change would then divide by zero
            // when picking a position.
            if (mutant.empty()) mutant.push_back(0);
        }
        jka::Mask(mutant.data(), mutant.size(), 0, options.key);
        auto archive = jka::Archive::Open(jka::MemorySource(mutant), options.key);
        // Refusing a mutant is a correct result; the count only shows how many got further.
        if (!archive) continue;
        ++opened;
        archive->List({});
        archive->List({"Story"});
        for (const Path& path : paths) {
            std::optional<jka::Entry> entry = archive->FindFile(path);
            if (!entry) continue;
            archive->NameOf(*entry);
            Bytes out;
            // A failed read is acceptable here, but one that reports success must deliver exactly
            // the size in the entry.
            if (archive->ReadWhole(*entry, out)) {
                EXPECT_EQ(out.size(), entry->size);
            }
            uint8_t some[16];
            // Starts in the middle and asks for 16 bytes, which runs past the end of small
            // members. The result is ignored; what matters is that the call stays within `some`.
            archive->ReadStored(*entry, entry->size / 2, some, sizeof some);
        }
    }
    // Most mutants still open, so the table and member paths were really exercised.
    EXPECT_GT(opened, 1500);
}

}  // namespace
