// Specials in whole battles run by skyduel-sim: the trace shows what a player would see.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>

#include "replay/scenario.h"
#include "runner.h"
#include "support/game_fixture.h"

namespace {

class SpecialsInBattle : public GameTest {
  protected:
    // The battle trace, one line per frame, by frame number.
    std::map<int, std::string> Run(const std::string& text) {
        replay::Scenario scenario;
        auto error = replay::ParseScenario(text, scenario);
        EXPECT_FALSE(error.has_value());
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out), 0);
        std::map<int, std::string> frames;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            frames[std::stoi(line.substr(line.find(':') + 1))] = line;
        }
        return frames;
    }

    // A number field of side `side`'s record ("hp", "boostGauge", ...).
    static int Field(const std::string& line, int side, const std::string& name) {
        size_t at = line.find("\"f\":[");
        for (int s = 0; s <= side; ++s) at = line.find("{\"character\"", at + 1);
        at = line.find("\"" + name + "\":", at);
        return std::stoi(line.substr(at + name.size() + 3));
    }

    // Slot `slot` of side `side`: x, y, dirX, dirY, damage, active, radius.
    static std::array<int, 7> Shot(const std::string& line, int side, int slot) {
        size_t at = line.find("\"f\":[");
        for (int s = 0; s <= side; ++s) at = line.find("\"shots\":[", at + 1);
        at += 9;
        for (int s = 0; s < slot; ++s) at = line.find('[', at + 1);
        std::array<int, 7> shot{};
        std::istringstream values(line.substr(at + 1));
        for (int& value : shot) {
            values >> value;
            values.ignore(1);
        }
        return shot;
    }
};

// Side 1 (character 2) fires its split shot on frame 230; side 0 (character 4) boosts on frames
// 232..240. The boost's first frame turns the shots round, its end turns them back.
TEST_F(SpecialsInBattle, Character4BoostTurnsTheShotsRoundWhileItLasts) {
    auto frames =
        Run("joypads 1\n"
            "battle field=0 p0=4 p1=2 cpu=none\n"
            "frames 245\n"
            "pad 1 230 7\n"
            "key 232-240 X\n"
            "trace battle\n");
    struct Expected {
        int frame, x, y, dirX, dirY;
    };
    // Split shot from (636, 488), 10 across and 7 up a frame.
    for (const Expected& e : {Expected{230, 626, 481, 0, 1}, Expected{231, 616, 474, 0, 1},
                              Expected{232, 606, 467, 1, 0}, Expected{233, 616, 474, 1, 0},
                              Expected{240, 686, 523, 1, 0}, Expected{241, 696, 530, 0, 1},
                              Expected{242, 686, 523, 0, 1}}) {
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        ASSERT_TRUE(frames.count(e.frame));
        const auto shot = Shot(frames[e.frame], 1, 0);
        EXPECT_EQ(shot[0], e.x);
        EXPECT_EQ(shot[1], e.y);
        EXPECT_EQ(shot[2], e.dirX);
        EXPECT_EQ(shot[3], e.dirY);
    }
    EXPECT_EQ(Field(frames[240], 0, "boostGauge"), 230);
    EXPECT_EQ(Field(frames[241], 0, "boostActive"), 0);
}

// Two humans: side 0's crystal reaches side 1 once its opening guard is over and knocks it out.
TEST_F(SpecialsInBattle, CrystalKnocksOutTheOpponent) {
    auto frames =
        Run("joypads 1\n"
            "battle field=0 p0=1 p1=1 cpu=none hp1=4\n"
            "frames 600\n"
            "key 230 C\n"
            "trace battle\n");
    ASSERT_TRUE(frames.count(263));
    EXPECT_EQ(Field(frames[262], 1, "hp"), 4);
    EXPECT_EQ(Shot(frames[263], 0, 0)[0], 644);
    EXPECT_EQ(Field(frames[263], 1, "hp"), 0);
    EXPECT_EQ(Field(frames[264], 1, "hurtState"), 3);
    EXPECT_EQ(Field(frames[264], 0, "hurtState"), 3);
    // The result picture slides across and the story battle returns before the frame limit.
    EXPECT_LT(frames.rbegin()->first, 600);
}

}  // namespace
