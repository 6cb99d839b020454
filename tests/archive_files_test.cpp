// The file layer: the game's backslash paths on this system, any letter case.
#include <gtest/gtest.h>

#include "archive/files.h"
#include "support/game_fixture.h"

namespace {

TEST(GameFiles, FindsNamesInAnyLetterCaseWithEitherSeparator) {
    GameFolder folder;
    folder.Add("DATA/ice.png", "ICE");
    folder.Add("DATA/Character Select!.png", "CS");
    folder.Add("DATA/Sub/kup.png", "K");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(gamefiles::ReadGameFile("DATA\\Ice.png", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ICE");
    EXPECT_TRUE(gamefiles::ReadGameFile("data/ICE.PNG", bytes));
    EXPECT_TRUE(gamefiles::ReadGameFile("DATA\\character select!.png", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "CS");
    EXPECT_TRUE(gamefiles::GameFileExists("DATA\\SUB\\Kup.png"));
}

// This system allows names that differ only in case; the choice between them must not depend
// on the order the folder happens to list them in.
TEST(GameFiles, NamesThatDifferOnlyInCaseResolveTheSameWayEveryTime) {
    GameFolder folder;
    folder.Add("DATA/a.png", "lower");
    folder.Add("DATA/A.PNG", "upper");
    folder.Add("DATA/A.png", "mixed");
    const std::pair<const char*, const char*> cases[] = {
        {"DATA\\a.png", "lower"},  // written exactly so
        {"DATA\\A.PNG", "upper"},
        {"DATA\\A.png", "mixed"},
        {"DATA\\a.PNG", "upper"},  // no exact match: first in byte order, "A.PNG"
    };
    for (const auto& [path, expected] : cases) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(gamefiles::ReadGameFile(path, bytes)) << path;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << path;
    }
}

TEST(GameFiles, MissingOrOutsideNamesAreNotFound) {
    GameFolder folder;
    folder.Add("DATA/title.png", "T");
    folder.Add("secret.txt", "S");
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(gamefiles::ReadGameFile("DATA\\missing.png", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(gamefiles::GameFileExists("DATA"));  // a folder is not a file
    // ".." takes back the folder before it, but never climbs out of the game folder.
    EXPECT_TRUE(gamefiles::GameFileExists("DATA\\..\\secret.txt"));
    EXPECT_FALSE(gamefiles::GameFileExists("..\\secret.txt"));
    EXPECT_FALSE(gamefiles::GameFileExists("DATA\\..\\..\\secret.txt"));
    EXPECT_FALSE(gamefiles::GameFileExists(""));
}

}  // namespace
