// The file layer's bounds: only regular files are read, never more than the reader's budget,
// checked on the size the system or the archive's table gives before a byte is read or
// unpacked; and an archive that is there but cannot be read is told once, with the reason,
// while the folder beside it serves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive/files.h"
#include "archive/jka_writer.h"
#include "support/game_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr gamefiles::FileBudget kTestBudget{"tests", 100};
constexpr uint64_t kGiB = uint64_t(1) << 30;

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    gamefiles::ForgetCachedFolders();
}

jka::PackNode Root(std::vector<std::pair<std::string, Bytes>> files) {
    jka::PackNode root;
    root.isDirectory = true;
    for (auto& [name, data] : files) {
        jka::PackNode file;
        file.name = name;
        file.data = std::move(data);
        root.children.push_back(std::move(file));
    }
    return root;
}

// What reading the game path with the test budget gives: its size, or the reason it was not read.
std::string Outcome(std::string_view gamePath) {
    Bytes bytes;
    std::string why;
    std::string existsWhy;
    const bool exists = gamefiles::GameFileExists(gamePath, kTestBudget, &existsWhy);
    if (!gamefiles::ReadGameFile(gamePath, bytes, kTestBudget, &why)) {
        // Looking without reading says the same.
        EXPECT_FALSE(exists);
        EXPECT_EQ(existsWhy, why);
        return why;
    }
    EXPECT_TRUE(exists);
    return std::to_string(bytes.size()) + " read";
}

// Archives are looked for under the extension the game sets before its loads.
class LoadBudgets : public ::testing::Test {
  protected:
    void SetUp() override { gamefiles::SetArchiveExtension("jka"); }
};

TEST_F(LoadBudgets, SizesAreToldInTheirLargestWholeUnit) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 bytes"},        {840, "840 bytes"},        {1024, "1 KiB"},
        {1536, "1.5 KiB"},     {2 << 20, "2 MiB"},        {100 * kGiB, "100 GiB"},
        {kGiB + 1, "1.0 GiB"}, {3 * kGiB / 2, "1.5 GiB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(gamefiles::SizeText(bytes), text) << bytes;
}

TEST_F(LoadBudgets, LooseFilesAreReadOnlyWhenRegularAndWithinTheirBudget) {
    GameFolder folder;
    const fs::path data = folder.Path() / "DATA";
    WriteBytes(data / "fits.bin", Bytes(100, 'a'));
    WriteBytes(data / "over.bin", Bytes(101, 'a'));
    WriteBytes(data / "sparse.bin", {});
    fs::resize_file(data / "sparse.bin", 100 * kGiB);
    ASSERT_EQ(mkfifo((data / "fifo.bin").c_str(), 0644), 0);
    fs::create_directories(data / "folder.bin");
    fs::create_symlink("loop.bin", data / "loop.bin");
    fs::create_symlink("nowhere", data / "dangling.bin");
    fs::create_symlink("fits.bin", data / "link.bin");
    gamefiles::ForgetCachedFolders();

    const std::pair<const char*, const char*> cases[] = {
        {"DATA\\fits.bin", "100 read"},
        {"DATA\\link.bin", "100 read"},
        {"DATA\\over.bin", "101 bytes, over the 100 bytes limit for tests"},
        {"DATA\\sparse.bin", "100 GiB, over the 100 bytes limit for tests"},
        // Opening a FIFO for reading would wait for a writer for ever.
        {"DATA\\fifo.bin", "not a regular file but a FIFO"},
        {"DATA\\folder.bin", "not a regular file but a folder"},
        {"DATA\\loop.bin", "too many levels of symbolic links"},
        {"DATA\\dangling.bin", "file missing"},
        {"DATA\\absent.bin", "file missing"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(Outcome(path), expected) << path;
    // The handle interface keeps the same bounds.
    EXPECT_EQ(gamefiles::OpenFile("DATA\\over.bin", kTestBudget), -1);
    const int handle = gamefiles::OpenFile("DATA\\over.bin");
    EXPECT_GE(handle, 0);
    gamefiles::CloseFile(handle);
}

TEST_F(LoadBudgets, ArchiveMembersAreCheckedBeforeTheyAreUnpacked) {
    GameFolder folder;
    jka::PackOptions stored;
    stored.compress = false;
    WriteBytes(
        folder.Path() / "STORED.jka",
        *jka::BuildArchive(Root({{"fits.bin", Bytes(100, 'a')}, {"over.bin", Bytes(101, 'a')}}),
                           stored, nullptr));
    // 50000 zeros pack into a few dozen bytes: the table's size is what counts.
    WriteBytes(
        folder.Path() / "PACKED.jka",
        *jka::BuildArchive(Root({{"fits.bin", Bytes(100, 0)}, {"zeros.bin", Bytes(50000, 0)}}), {},
                           nullptr));
    const std::pair<const char*, const char*> cases[] = {
        {"STORED\\fits.bin", "100 read"},
        {"STORED\\over.bin", "101 bytes, over the 100 bytes limit for tests"},
        {"PACKED\\fits.bin", "100 read"},
        {"PACKED\\zeros.bin", "48.8 KiB, over the 100 bytes limit for tests"},
        {"PACKED\\absent.bin", "file missing"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(Outcome(path), expected) << path;
}

// An archive file that cannot be read: how to make it, and what the line says of it.
struct Unreadable {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
};

TEST_F(LoadBudgets, UnreadableArchiveIsToldOnceAndTheFolderServes) {
    auto bytes = [](Bytes content) {
        return [content](const fs::path& path) { WriteBytes(path, content); };
    };
    const Bytes good = *jka::BuildArchive(Root({{"title.png", {'a'}}}), {}, nullptr);
    // An archive's header as the packer writes it, claiming a table block of `tableSize`.
    auto header = [](uint32_t tableSize) {
        Bytes h(jka::kHeaderSize);
        jka::Put16(&h[0], jka::kMagic);
        jka::Put16(&h[2], jka::kWrittenVersion);
        jka::Put32(&h[4], tableSize);
        jka::Put32(&h[8], uint32_t(jka::kHeaderSize));
        jka::Put32(&h[12], uint32_t(jka::kHeaderSize));
        jka::Mask(h.data(), h.size(), 0, jka::DefaultKey());
        return h;
    };
    Bytes version4 = header(64);
    jka::Mask(version4.data(), 4, 0, jka::DefaultKey());
    jka::Put16(&version4[2], 4);
    jka::Mask(version4.data(), 4, 0, jka::DefaultKey());
    const Unreadable cases[] = {
        {"garbage", bytes(Bytes(3000, 0x5A)), "not an archive of this game"},
        {"shorter than a header", bytes(Bytes(good.begin(), good.begin() + 20)),
         "cut short: 20 bytes, less than an archive's header"},
        {"cut after its header", bytes(Bytes(good.begin(), good.begin() + 30)),
         "cut short: its table or data lies past the end of its 30 bytes"},
        {"a newer version", bytes(version4), "archive version 4, newer than 3"},
        {"a table of 1.5 GiB in a sparse file",
         [&](const fs::path& path) {
             WriteBytes(path, header(uint32_t(3 * kGiB / 2)));
             fs::resize_file(path, 2 * kGiB);
         },
         "its table claims 1.5 GiB, over the 128 KiB limit for an archive's table"},
        {"a FIFO", [](const fs::path& path) { mkfifo(path.c_str(), 0644); },
         "not a regular file but a FIFO"},
        {"a link to itself", [](const fs::path& path) { fs::create_symlink("DATA.jka", path); },
         "too many levels of symbolic links"},
    };
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        WriteBytes(folder.Path() / "DATA" / "title.png", {'l', 'o', 'o', 's', 'e'});
        const fs::path archive = folder.Path() / "DATA.jka";
        c.make(archive);
        gamefiles::ForgetCachedFolders();
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Outcome("DATA\\title.png"), "5 read");
        gamefiles::ForgetCachedFolders();  // looked at afresh: still told only once
        EXPECT_EQ(Outcome("DATA\\title.png"), "5 read");
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told, "skyduel: " + archive.string() + " cannot be read as an archive (" +
                            c.reason + "); the files are looked for in the folder DATA instead\n");
    }
    // A folder of the archive's name is no archive file at all: nothing to tell.
    GameFolder folder;
    WriteBytes(folder.Path() / "DATA" / "title.png", {'l'});
    fs::create_directories(folder.Path() / "DATA.jka");
    gamefiles::ForgetCachedFolders();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Outcome("DATA\\title.png"), "1 read");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
