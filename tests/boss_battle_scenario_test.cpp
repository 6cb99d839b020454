// The boss in a whole battle run by skyduel-sim: it bobs and closes in on its first pattern's
// start during the count-down, holds its height once the fight begins, and starts the spiral in
// the frame it reaches the middle.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "replay/scenario.h"
#include "runner.h"
#include "support/game_fixture.h"

namespace {

class BossBattleRun : public GameTest {
  protected:
    // The boss object of each traced frame, by frame number.
    std::map<int, std::string> BossByFrame(const std::string& text) {
        replay::Scenario scenario;
        auto error = replay::ParseScenario(text, scenario);
        EXPECT_FALSE(error.has_value());
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out), 0);
        std::map<int, std::string> boss;
        std::istringstream lines(out.str());
        std::string line;
        while (std::getline(lines, line)) {
            const auto frameAt = line.find("\"frame\":");
            const auto bossAt = line.find("\"boss\":{");
            if (frameAt == std::string::npos || bossAt == std::string::npos) continue;
            const int frame = std::stoi(line.substr(frameAt + 8));
            boss[frame] = line.substr(bossAt + 7, line.find('}', bossAt) - bossAt - 6);
        }
        return boss;
    }
};

TEST_F(BossBattleRun, ClosesInDuringTheCountDownAndStartsTheSpiralInTheMiddle) {
    // Every draw 0: the first pattern is 1. The boss starts with its left edge at 280 (centre
    // x 420) and bobs: top = trunc(sin(2n degrees) * 20 + 240) on frame n, then the approach
    // takes 4 off each axis toward (400, 300). The fight begins at the end of frame 211
    // (spin 62: top 257 - 4); from then on only the approach moves it, and on frame 229 its
    // centre (400, 325) is inside the window: the spiral starts about (260, 185) at radius 1,
    // 92 degrees, which puts it at (trunc(260 - 0.035), trunc(185 - 0.999)).
    auto boss = BossByFrame(
        "random 0\nbattle p1=6 difficulty=2 p0=1 cpu=none\ntrace battle\n"
        "frames 229\n");
    const std::string approaching =
        "\"pattern\":1,\"step\":0,\"counter\":0,\"subCount\":0,"
        "\"angle\":0,\"vecX\":[0,0],\"vecY\":[0,0],";
    EXPECT_EQ(boss[1], "{\"left\":276,\"top\":236," + approaching + "\"spin\":2}");
    EXPECT_EQ(boss[2], "{\"left\":272,\"top\":237," + approaching + "\"spin\":4}");
    EXPECT_EQ(boss[45], "{\"left\":260,\"top\":256," + approaching + "\"spin\":90}");
    EXPECT_EQ(boss[211], "{\"left\":260,\"top\":253," + approaching + "\"spin\":62}");
    EXPECT_EQ(boss[212], "{\"left\":260,\"top\":249," + approaching + "\"spin\":64}");
    EXPECT_EQ(boss[228], "{\"left\":260,\"top\":185," + approaching + "\"spin\":96}");
    EXPECT_EQ(boss[229],
              "{\"left\":259,\"top\":184,\"pattern\":1,\"step\":1,\"counter\":1,\"subCount\":0,"
              "\"angle\":92,\"vecX\":[260,0],\"vecY\":[185,0],\"spin\":98}");
}

}  // namespace
