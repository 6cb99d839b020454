// The archive under the file layer: DATA.jka standing in for the folder DATA, the walk that
// finds it, the extension setting, file handles and their limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive/files.h"
#include "archive/jka_writer.h"
#include "platform/sdl/render_canvas.h"
#include "support/game_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes B(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

jka::PackNode File(const std::string& name, std::string_view content) {
    jka::PackNode node;
    node.name = name;
    node.data = B(content);
    return node;
}

// With an empty name this serves as an archive's root: its children then lie directly below the
// archive's own name, as in DATA\title.png.
jka::PackNode Folder(const std::string& name, std::vector<jka::PackNode> children) {
    jka::PackNode node;
    node.name = name;
    node.isDirectory = true;
    node.children = std::move(children);
    return node;
}

// Replaces a file that is already there. The temporary stream closes at the end of its statement,
// so the bytes are on disk before the file layer forgets its folder listings; with the old
// listings it could miss the new file.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    gamefiles::ForgetCachedFolders();
}

// Packs `root`'s children into an archive file below the game folder.
void AddArchive(GameFolder& folder, const std::string& relative, const jka::PackNode& root,
                jka::PackOptions options = {}) {
    std::optional<Bytes> bytes = jka::BuildArchive(root, options, nullptr);
    // A failed ASSERT returns from this helper only, so the calling test runs on without the
    // archive.
    ASSERT_TRUE(bytes);
    WriteBytes(folder.Path() / relative, *bytes);
}

// Takes a single file or a whole folder tree. The cached listings have to go as well, or later
// lookups could still count on what was removed.
void Remove(GameFolder& folder, const std::string& relative) {
    fs::remove_all(folder.Path() / relative);
    gamefiles::ForgetCachedFolders();
}

// The file's content, or "<missing>".
std::string Read(std::string_view gamePath) {
    // An empty file gives "", so it can be told from a failed read. A read refused for lack of a
    // free handle also ends as "<missing>".
    Bytes bytes;
    if (!gamefiles::ReadGameFile(gamePath, bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

// The archive extension is a setting of the whole process, unlike the game folder, which is new
// for each test. It is set on both sides of a test so that ExtensionSetting cannot affect the
// others.
class ArchiveFiles : public ::testing::Test {
  protected:
    void SetUp() override { gamefiles::SetArchiveExtension("jka"); }
    void TearDown() override { gamefiles::SetArchiveExtension("jka"); }
    GameFolder folder;
};

TEST_F(ArchiveFiles, ArchiveReplacesTheLooseFolderWhole) {
    folder.Add("DATA/title.png", "loose title");
    folder.Add("DATA/only-loose.png", "loose only");
    // The stored name is in capitals while the lookups below use other letter cases, so a match
    // has to ignore case on both sides.
    AddArchive(folder, "DATA.jka", Folder("", {File("TITLE.PNG", "archived title")}));

    EXPECT_EQ(Read("DATA\\title.png"), "archived title");
    EXPECT_EQ(Read("data/Title.Png"), "archived title");
    EXPECT_TRUE(gamefiles::GameFileExists("DATA\\title.png"));
    // Not in the archive: missing, although the loose folder has it.
    EXPECT_EQ(Read("DATA\\only-loose.png"), "<missing>");
    EXPECT_FALSE(gamefiles::GameFileExists("DATA\\only-loose.png"));
    EXPECT_EQ(gamefiles::OpenFile("DATA\\only-loose.png"), -1);

    // The choice between archive and folder is not permanent: once the archive is gone, the same
    // paths reach the loose files.
    Remove(folder, "DATA.jka");
    EXPECT_EQ(Read("DATA\\title.png"), "loose title");
    EXPECT_EQ(Read("DATA\\only-loose.png"), "loose only");
}

TEST_F(ArchiveFiles, FileThatIsNoArchiveCountsAsAbsent) {
    folder.Add("DATA/title.png", "loose");
    Bytes version4 = *jka::BuildArchive(Folder("", {File("title.png", "v4")}), {}, nullptr);
    // Masking twice with the same key and offset restores the bytes. The first call uncovers the
    // archive so that the version at offset 2 can be overwritten, and the second covers it again;
    // the version is then the only thing wrong with it.
    jka::Mask(version4.data(), version4.size(), 0, jka::DefaultKey());
    jka::Put16(version4.data() + 2, 4);
    jka::Mask(version4.data(), version4.size(), 0, jka::DefaultKey());
    // Well formed, but masked with a key the file layer is not told about.
    Bytes otherKey = *jka::BuildArchive(Folder("", {File("title.png", "other key")}),
                                        {jka::KeyFromText("not ours")}, nullptr);
    Bytes truncated = *jka::BuildArchive(Folder("", {File("title.png", "cut")}), {}, nullptr);
    // Starts like a real archive, so its first bytes alone are not enough to accept it.
    truncated.resize(20);
    const Bytes cases[] = {B("this is not an archive at all"), version4, otherKey, truncated,
                           Bytes{}};
    for (const Bytes& bytes : cases) {
        // Each case overwrites the one before under the same name. The loose title must show
        // through every time, which means a bad archive neither hides the folder nor makes the
        // read fail.
        WriteBytes(folder.Path() / "DATA.jka", bytes);
        EXPECT_EQ(Read("DATA\\title.png"), "loose") << bytes.size();
    }
}

TEST_F(ArchiveFiles, WalkTakesTheFirstArchiveOnThePath) {
    folder.Add("DATA/other.bin", "loose other");
    folder.Add("DATA/sub/y.bin", "loose y");
    // This archive stands in for DATA/sub alone; DATA itself is still a loose folder. The capitals
    // in its extension check that the extension is matched in any letter case too.
    AddArchive(folder, "DATA/sub.JKA", Folder("", {File("x.bin", "inner x")}));
    EXPECT_EQ(Read("DATA\\SUB\\x.bin"), "inner x");
    EXPECT_EQ(Read("DATA\\sub\\y.bin"), "<missing>");
    EXPECT_EQ(Read("DATA\\other.bin"), "loose other");
    // The archive file itself is still an ordinary file of the folder above it.
    EXPECT_TRUE(gamefiles::GameFileExists("DATA\\sub.jka"));

    // Now the walk meets an archive already at DATA and stops there. The rest of the path is
    // looked up inside it, so DATA/sub.JKA on disk is no longer reached, neither as an archive nor
    // as a plain file.
    AddArchive(folder, "data.jka",
               Folder("", {Folder("Sub", {File("x.bin", "outer x")}), File("other.bin", "o")}));
    EXPECT_EQ(Read("DATA\\sub\\x.bin"), "outer x");
    EXPECT_EQ(Read("DATA\\other.bin"), "o");
    EXPECT_EQ(Read("DATA\\sub.jka"), "<missing>");
}

TEST_F(ArchiveFiles, PathsAreNormalisedBeforeTheLookup) {
    AddArchive(folder, "DATA.jka",
               Folder("", {File("title.png", "T"), Folder("story", {File("a.txt", "A")})}));
    // ".." removes the name before it and "." and doubled separators vanish, all before any
    // archive is looked for. DATA\story\..\title.png becomes DATA\title.png. A leading ".." has
    // nothing to remove and would leave the game folder, so it finds nothing; the last two name
    // folders, which cannot be read as files.
    const std::pair<const char*, const char*> cases[] = {
        {"DATA\\story\\..\\title.png", "T"}, {".\\DATA\\.\\title.png", "T"},
        {"DATA//story\\\\a.txt", "A"},       {"DATA\\story\\..\\story\\A.TXT", "A"},
        {"DATA\\..\\DATA\\title.png", "T"},  {"..\\DATA\\title.png", "<missing>"},
        {"DATA\\story", "<missing>"},        {"DATA", "<missing>"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(Read(path), expected) << path;
}

TEST_F(ArchiveFiles, ExtensionSetting) {
    // 63 characters is the longest extension accepted. One more is not cut down to fit but gives
    // the default, as an empty text does.
    const std::string longest(63, 'e');
    const std::string tooLong(64, 'e');
    const std::pair<std::string, std::string> cases[] = {
        {"jka", "jka"},
        {"", "DXA"},
        {longest, longest},
        {tooLong, "DXA"},
        {std::string(300, 'x'), "DXA"},
    };
    // The order matters: the 64-character text follows an accepted one, so the result shows that a
    // refused text brings back the default and does not leave the previous setting in place.
    for (const auto& [text, expected] : cases) {
        gamefiles::SetArchiveExtension(text);
        EXPECT_EQ(gamefiles::ArchiveExtension(), expected) << text.size();
    }

    // Three archives compete for the same folder name, each with its own content, so the text read
    // tells which extension was used.
    AddArchive(folder, "DATA.jka", Folder("", {File("a.txt", "from jka")}));
    AddArchive(folder, "DATA.DXA", Folder("", {File("a.txt", "from dxa")}));
    AddArchive(folder, "DATA." + longest, Folder("", {File("a.txt", "from longest")}));
    const std::pair<std::string, std::string> reads[] = {
        {"jka", "from jka"},
        {tooLong, "from dxa"},
        {"", "from dxa"},
        {longest, "from longest"},
    };
    for (const auto& [text, expected] : reads) {
        // A new extension has to work on the next read, with no call to forget the cached folders.
        gamefiles::SetArchiveExtension(text);
        EXPECT_EQ(Read("DATA\\a.txt"), expected) << text.size();
    }
}

// The same 1000 bytes as a packed member, a stored member and a loose file.
TEST_F(ArchiveFiles, HandlesReadSeekAndClampAlike) {
    std::string content;
    // The digit at offset n is n % 10, which makes the position of every read below easy to check.
    for (int i = 0; i < 100; ++i) content += "0123456789";
    AddArchive(folder, "PACKED.jka", Folder("", {File("f.bin", content)}));
    jka::PackOptions store;
    store.compress = false;
    AddArchive(folder, "STORED.jka", Folder("", {File("f.bin", content)}), store);
    folder.Add("LOOSE/f.bin", content);

    for (const char* path : {"PACKED\\f.bin", "STORED\\f.bin", "LOOSE\\f.bin"}) {
        SCOPED_TRACE(path);
        char buffer[16] = {};
        const int handle = gamefiles::OpenFile(path);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(gamefiles::FileSize(handle), 1000);
        EXPECT_EQ(gamefiles::ReadFile(handle, buffer, 4), 4);
        EXPECT_EQ(std::string(buffer, 4), "0123");
        EXPECT_EQ(gamefiles::TellFile(handle), 4);
        // Counted from the 4 bytes already read: 4 + 10 = 14, so the next three digits are 4, 5
        // and 6.
        EXPECT_EQ(gamefiles::SeekFile(handle, 10, gamefiles::kSeekCurrent), 0);
        EXPECT_EQ(gamefiles::ReadFile(handle, buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), "456");
        // 1000 - 3 = 997, where the digits 7, 8 and 9 are left.
        gamefiles::SeekFile(handle, -3, gamefiles::kSeekEnd);
        EXPECT_EQ(gamefiles::TellFile(handle), 997);
        // Being near the end is not enough; the flag turns to 1 once the position reaches 1000.
        EXPECT_EQ(gamefiles::AtEndOfFile(handle), 0);
        // Reads stop at the end of the file.
        EXPECT_EQ(gamefiles::ReadFile(handle, buffer, 10), 3);
        EXPECT_EQ(std::string(buffer, 3), "789");
        EXPECT_EQ(gamefiles::AtEndOfFile(handle), 1);
        // At the end a read gives 0 bytes, not the -1 of a bad handle.
        EXPECT_EQ(gamefiles::ReadFile(handle, buffer, 10), 0);
        // Seeks stop at either end.
        gamefiles::SeekFile(handle, -5, gamefiles::kSeekSet);
        EXPECT_EQ(gamefiles::TellFile(handle), 0);
        gamefiles::SeekFile(handle, 5000, gamefiles::kSeekSet);
        EXPECT_EQ(gamefiles::TellFile(handle), 1000);
        // The extreme offsets check the clamping itself. 1000 + INT64_MAX does not fit in 64 bits,
        // so a plain sum could wrap to a negative position and land at the start instead of the
        // end.
        gamefiles::SeekFile(handle, INT64_MIN, gamefiles::kSeekCurrent);
        EXPECT_EQ(gamefiles::TellFile(handle), 0);
        gamefiles::SeekFile(handle, INT64_MAX, gamefiles::kSeekEnd);
        EXPECT_EQ(gamefiles::TellFile(handle), 1000);
        EXPECT_EQ(gamefiles::CloseFile(handle), 0);
        // A closed handle is refused from then on, both for a second close and for a read.
        EXPECT_EQ(gamefiles::CloseFile(handle), -1);
        EXPECT_EQ(gamefiles::ReadFile(handle, buffer, 1), -1);
    }
}

TEST_F(ArchiveFiles, AtMost512FilesOpenAtOnce) {
    // The refused opens below are expected, so the log is kept quiet until the end of the test.
    gamefiles::SetLogOutput(false);
    AddArchive(folder, "DATA.jka", Folder("", {File("a.txt", "a")}));
    folder.Add("LOOSE/b.txt", "b");
    std::vector<int> handles;
    for (int i = 0; i < gamefiles::kMaxOpenFiles; ++i) {
        // Alternates between the archive and the disk, because both kinds draw on the same 512
        // handles.
        handles.push_back(gamefiles::OpenFile(i % 2 ? "DATA\\a.txt" : "LOOSE\\b.txt"));
        ASSERT_GE(handles.back(), 0) << i;
    }
    EXPECT_EQ(gamefiles::OpenFile("DATA\\a.txt"), -1);
    EXPECT_EQ(gamefiles::OpenFile("LOOSE\\b.txt"), -1);
    // Reading a whole file by name needs a free handle as well, so it fails while all are taken.
    EXPECT_EQ(Read("DATA\\a.txt"), "<missing>");
    // A handle from the middle of the run, to show that any freed place can be used again and not
    // just the last.
    gamefiles::CloseFile(handles[7]);
    handles[7] = gamefiles::OpenFile("DATA\\a.txt");
    EXPECT_GE(handles[7], 0);
    for (int handle : handles) gamefiles::CloseFile(handle);
    EXPECT_EQ(gamefiles::OpenFileCount(), 0);
    EXPECT_EQ(Read("DATA\\a.txt"), "a");
    gamefiles::SetLogOutput(true);
}

// "A7": appended rather than written "A" + std::to_string(i), which GCC 12 at -O3 takes for an
// overlapping copy (a false -Wrestrict).
std::string Numbered(int i) {
    std::string name = "A";
    name += std::to_string(i);
    return name;
}

TEST_F(ArchiveFiles, IdleArchivesMakeRoomForNewOnes) {
    // One more than can be open at once: the names run from A0 to A512.
    const int count = gamefiles::kMaxOpenArchives + 1;
    for (int i = 0; i < count; ++i) {
        const std::string name = Numbered(i);
        std::optional<Bytes> bytes = jka::BuildArchive(Folder("", {File("f", name)}), {}, nullptr);
        // Written without WriteBytes so that the cached folders are forgotten once after the loop,
        // not 513 times.
        std::ofstream(folder.Path() / (name + ".jka"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
    }
    gamefiles::ForgetCachedFolders();
    // 513 archives one after another: the idle ones are closed to make room.
    for (int i = 0; i < count; ++i) {
        // Each member holds its archive's own name, so a read that reached the wrong archive would
        // show.
        ASSERT_EQ(Read(Numbered(i) + "\\f"), Numbered(i));
    }
    // 512 archives each holding an open member: none can be closed, so a new one cannot open.
    std::vector<int> handles;
    for (int i = 0; i < gamefiles::kMaxOpenArchives; ++i) {
        handles.push_back(gamefiles::OpenFile(Numbered(i) + "\\f"));
        ASSERT_GE(handles.back(), 0) << i;
    }
    // Even asking whether a member exists needs its archive open, and all 512 places are held by
    // archives in use.
    EXPECT_FALSE(gamefiles::GameFileExists("A512\\f"));
    // Closing its only open member leaves A0 idle, so its place can go to A512.
    gamefiles::CloseFile(handles[0]);
    EXPECT_TRUE(gamefiles::GameFileExists("A512\\f"));
    // Starts at 1 because the first handle is closed already.
    for (size_t i = 1; i < handles.size(); ++i) gamefiles::CloseFile(handles[i]);
    // Handles opened before other archives were closed still read their own member.
    const int early = gamefiles::OpenFile("A5\\f");
    // These reads pass through 300 other archives while the member of A5 stays open, and its
    // handle must not come to point at one of them.
    for (int i = 100; i < 400; ++i) Read(Numbered(i) + "\\f");
    char buffer[4] = {};
    // The member is the two bytes "A5", so four asked for give two.
    EXPECT_EQ(gamefiles::ReadFile(early, buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "A5");
    gamefiles::CloseFile(early);
}

TEST_F(ArchiveFiles, FolderListingsFromTheArchiveAndFromDisk) {
    // The names are out of alphabetical order and in mixed case on purpose, so sorting or changing
    // case would show in the listing.
    jka::PackNode tree = Folder("", {File("b.png", "bb"), File("A.wav", "a"), Folder("story", {})});
    AddArchive(folder, "DATA.jka", tree);
    auto listing = gamefiles::ListGameFolder("data");
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    for (const gamefiles::FolderEntry& entry : *listing) names.push_back(entry.name);
    // Stored order, stored case.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "b.png", "A.wav", "story"}));
    // Entries 0 and 1 are "." and "..", so the first stored member is entry 2.
    EXPECT_EQ((*listing)[2].size, 2u);
    EXPECT_TRUE((*listing)[4].isDirectory);
    // An empty folder still gives a listing, while a file's name gives none.
    EXPECT_TRUE(gamefiles::ListGameFolder("DATA\\STORY"));
    EXPECT_FALSE(gamefiles::ListGameFolder("DATA\\b.png"));

    Remove(folder, "DATA.jka");
    folder.Add("DATA/z.txt", "z");
    listing = gamefiles::ListGameFolder("DATA");
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 3u);
    EXPECT_EQ((*listing)[0].name, ".");
    EXPECT_EQ((*listing)[1].name, "..");
    EXPECT_EQ((*listing)[2].name, "z.txt");
}

// A picture packed with the folder it came from gone: the game's decoder gets the same pixels.
TEST_F(ArchiveFiles, PicturePackedFromAFolderLoadsWithTheFolderGone) {
    sdlrender::DecodedImage picture;
    picture.width = 3;
    picture.height = 2;
    // The fourth pixel, 250, 150, 50, is the colour later given to the decoder as transparent; the
    // others must come back unchanged.
    picture.rgba = {255, 0,   0,  255, 0,  255, 0,  255, 0, 0, 255, 255,
                    250, 150, 50, 255, 10, 20,  30, 255, 1, 2, 3,   255};
    ASSERT_TRUE(sdlrender::WritePng((folder.Path() / "DATA" / "title.png").string(), picture));
    // WritePng puts the file on disk without going through the helpers, so the listings have to be
    // dropped here.
    gamefiles::ForgetCachedFolders();
    std::optional<jka::PackNode> tree = jka::ReadFolder((folder.Path() / "DATA").string(), nullptr);
    ASSERT_TRUE(tree);
    Remove(folder, "DATA");
    AddArchive(folder, "DATA.jka", *tree);
    // With no loose folder left, the picture can only come from the archive.
    ASSERT_FALSE(fs::exists(folder.Path() / "DATA"));

    Bytes bytes;
    ASSERT_TRUE(gamefiles::ReadGameFile("DATA\\title.png", bytes));
    sdlrender::DecodedImage decoded;
    ASSERT_TRUE(sdlrender::DecodePng(bytes, true, 250, 150, 50, decoded));
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    std::vector<uint8_t> expected = picture.rgba;
    // The fourth pixel starts at byte 3 * 4 = 12, and its alpha is byte 15.
    expected[15] = 0;  // the transparent colour
    EXPECT_EQ(decoded.rgba, expected);
}

// Every generated asset, packed and read back through the file layer, byte for byte.
TEST_F(ArchiveFiles, GeneratedDataRoundTrips) {
    const fs::path data = fs::path(SKYDUEL_BUILD_DIR) / "DATA";
    // The generated files are not there in every build, so their absence skips the test and does
    // not fail it.
    if (!fs::is_directory(data)) GTEST_SKIP() << "no generated DATA in the build folder";
    std::optional<jka::PackNode> tree = jka::ReadFolder(data.string(), nullptr);
    ASSERT_TRUE(tree);
    AddArchive(folder, "DATA.jka", *tree);
    // Clears DATA in the test's own game folder only. The build folder stays, as the loop below
    // compares against it.
    Remove(folder, "DATA");
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        // Rebuilds the path as the game writes it: sub/x.png on disk becomes DATA\sub\x.png.
        std::string gamePath = "DATA";
        for (const fs::path& part : fs::relative(entry.path(), data))
            gamePath.append("\\").append(part.string());
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes loose((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Bytes archived;
        ASSERT_TRUE(gamefiles::ReadGameFile(gamePath, archived)) << gamePath;
        ASSERT_EQ(archived, loose) << gamePath;
        ++files;
    }
    // An empty DATA folder would pass the loop without comparing anything.
    EXPECT_GT(files, 0);
}

}  // namespace
