// readme.txt's player guide, as the build writes it beside DATA: every key a player can press
// is named, the second player's included, and the settings line stays its first line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The guide's key tables: "  KEY   what it does", the key column ending at two spaces.
std::map<std::string, std::string> KeysOf(const std::string& guide) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(guide);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("  ") || line.size() < 3 || line[2] == ' ') continue;
        const size_t gap = line.find("  ", 2);
        if (gap == std::string::npos) continue;
        keys[line.substr(2, gap - 2)] = line.substr(line.find_first_not_of(' ', gap));
    }
    return keys;
}

TEST(PlayerGuide, NamesEveryKeyAPlayerCanPress) {
    std::ifstream file(std::string(SKYDUEL_BUILD_DIR) + "/readme.txt");
    ASSERT_TRUE(file) << "readme.txt is not built";
    std::stringstream text;
    text << file.rdbuf();
    const std::string guide = text.str();
    EXPECT_TRUE(guide.starts_with("0,0\n"));
    const std::map<std::string, std::string> keys = KeysOf(guide);
    const std::pair<const char*, const char*> expected[] = {
        {"Arrow keys", "move"}, {"Z", "jump"},       {"X", "boost"},        {"C", "special"},
        {"Left Shift", "fast"}, {"Enter", "pause"},  {"Escape", "title"},   {"Q", "joypads"},
        {"W", "demonstration"}, {"M", "sound"},      {"Alt+Enter", "full"}, {"O", "options"},
        {"F1", "How to play"},  {"I J K L", "move"}, {"F", "jump"},         {"G", "boost"},
        {"H", "special"},       {"T", "button D"},
    };
    for (const auto& [key, what] : expected) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(keys.contains(key)) << guide;
        EXPECT_NE(keys.at(key).find(what), std::string::npos) << keys.at(key);
    }
}

}  // namespace
