// Training, played in skyduel-sim through the real title, battle frames and loaders: restored
// positions play on as they did, recordings play back exactly, frame step shows one new frame
// per press, the drawn body box is where the hit tests look, and no side is ever knocked out.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "replay/scenario.h"
#include "runner.h"
#include "support/game_fixture.h"
#include "training/dummy.h"
#include "training/observe.h"
#include "training/recordings.h"

namespace {

namespace fs = std::filesystem;

struct TraceFrame {
    std::string line;  // without its frame number and its count of draws
    int fieldClock = 0;
    int fightBegun = 0;
    std::string input[2];
    int hp[2] = {};
    int hurtState[2] = {};
};

// The value after "name": in a trace line (the first one from `from`).
std::string Field(const std::string& line, const std::string& name, size_t from = 0) {
    const size_t at = line.find("\"" + name + "\":", from);
    if (at == std::string::npos) return "";
    const size_t start = at + name.size() + 3;
    size_t end = start;
    int depth = 0;
    while (end < line.size()) {
        const char c = line[end];
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
        ++end;
    }
    return line.substr(start, end - start);
}

TraceFrame ParseTraceLine(const std::string& line) {
    TraceFrame t;
    t.fieldClock = std::stoi(Field(line, "fieldClock"));
    t.fightBegun = std::stoi(Field(line, "fightBegun"));
    const std::string input = Field(line, "input");
    const size_t split = input.find("],[");
    t.input[0] = input.substr(2, split - 2);
    t.input[1] = input.substr(split + 3, input.size() - split - 5);
    const size_t second = line.find("\"character\"", line.find("\"character\"") + 1);
    for (int side = 0; side < 2; ++side) {
        const size_t from = side == 0 ? line.find("\"f\":") : second;
        t.hp[side] = std::stoi(Field(line, "hp", from));
        t.hurtState[side] = std::stoi(Field(line, "hurtState", from));
    }
    // The frame number leads the line and the random draws close it: both count presented
    // frames, not the battle's state.
    const size_t afterFrame = line.find(',');
    const size_t draws = line.rfind(",\"draws\"");
    t.line = line.substr(afterFrame, draws - afterFrame);
    return t;
}

class Training : public GameTest {
  protected:
    std::map<int, TraceFrame> Run(const std::string& text) {
        replay::Scenario scenario;
        auto error = replay::ParseScenario("trace battle\n" + text, scenario);
        EXPECT_FALSE(error.has_value()) << error->message;
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out, &summary_), 0);
        std::map<int, TraceFrame> trace;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("{\"frame\":", 0) != 0 ||
                line.find("\"fieldClock\"") == std::string::npos)
                continue;
            trace[std::stoi(line.substr(9))] = ParseTraceLine(line);
        }
        return trace;
    }
    static int FightStart(const std::map<int, TraceFrame>& trace) {
        for (const auto& [frame, t] : trace) {
            if (t.fightBegun) return frame;
        }
        return 0;
    }
    sim::RunSummary summary_;
};

TEST_F(Training, ARestoredPositionPlaysTheSameFramesWithTheSameInputs) {
    // The computer drives the dummy, drawing random numbers; the player walks, jumps and fires
    // the same way after the save and after each restore. "save 400" keeps the position shown
    // by then, frame 399; "restore 700" shows it again on 700, so 701 plays as 400 did; and
    // once more from 1000, after a different game in between.
    const auto trace =
        Run("seed 5\ntraining field=3 p0=2 p1=5 dummy=cpu2\nframes 1300\n"
            "training save 400\ntraining restore 700\ntraining restore 1000\n"
            "key 410-440 Right\nkey 450-452 Z\nkey 470 C\n"
            "key 711-741 Right\nkey 751-753 Z\nkey 771 C\n"
            "key 850-870 Left\n"
            "key 1011-1041 Right\nkey 1051-1053 Z\nkey 1071 C\n");
    ASSERT_GT(FightStart(trace), 0);
    ASSERT_LT(FightStart(trace), 399);
    for (int k = 0; k < 150; ++k) {
        ASSERT_EQ(trace.at(700 + k).line, trace.at(399 + k).line) << "frame " << 700 + k;
    }
    for (int k = 0; k + 1000 <= 1300; ++k) {
        ASSERT_EQ(trace.at(1000 + k).line, trace.at(399 + k).line) << "frame " << 1000 + k;
    }
    // The position played on: it is not a still picture compared with itself, and what was
    // played in between went its own way.
    EXPECT_NE(trace.at(399).line, trace.at(420).line);
    EXPECT_NE(trace.at(880).line, trace.at(579).line);
}

TEST_F(Training, ResetGoesBackToTheFightsFirstFrame) {
    // The count-down ends in the frame FightStart finds; the fight's first frame, the first
    // that reads the controls, is the one after it.
    const auto trace =
        Run("training field=1 p0=1 p1=3 dummy=walk\nframes 700\ntraining reset 600\n");
    const int first = FightStart(trace) + 1;
    ASSERT_GT(first, 1);
    EXPECT_EQ(trace.at(600).line, trace.at(first).line);
    EXPECT_EQ(trace.at(650).line, trace.at(first + 50).line);
    EXPECT_NE(trace.at(650).line, trace.at(600).line);
}

// The controls record of a side as the trace prints it: up, down, right, left, D, A, B, C.
std::string Record(bool right, bool left, bool jump, bool special) {
    return std::string("0,0,") + (right ? "1" : "0") + "," + (left ? "1" : "0") + ",0," +
           (jump ? "1" : "0") + ",0," + (special ? "1" : "0");
}

TEST_F(Training, ARecordedSlotPlaysBackExactlyAndLoops) {
    // With dummy=record the first player drives the dummy from the fight's first frame; the
    // recording stops on 500 and the dummy then plays it back from 500 on, looping.
    const auto trace =
        Run("training field=1 p0=1 p1=3 dummy=record\nframes 1300\n"
            "key 280-300 Right\nkey 300-303 Z\nkey 320-330 Left\nkey 340-341 C\n"
            "training stop 500\n");
    // The fight's first frame reads controls: the one after the count-down ends.
    const int first = FightStart(trace) + 1;
    ASSERT_GT(first, 1);
    ASSERT_LT(first, 280);
    const auto held = [](int frame) {
        return Record(frame >= 280 && frame <= 300, frame >= 320 && frame <= 330,
                      frame >= 300 && frame <= 303, frame >= 340 && frame <= 341);
    };
    const int length = 500 - first;
    for (int frame = first; frame < 500; ++frame) {
        ASSERT_EQ(trace.at(frame).input[1], held(frame)) << frame;
        ASSERT_EQ(trace.at(frame).input[0], Record(false, false, false, false)) << frame;
    }
    for (int frame = 500; frame <= 1300; ++frame) {
        const int recorded = first + (frame - 500) % length;
        ASSERT_EQ(trace.at(frame).input[1], held(recorded)) << frame;
    }
}

TEST_F(Training, FrameStepShowsOneNewFramePerPress) {
    struct Case {
        const char* input;
        std::vector<int> steps;  // the frames that show a new battle frame
        const char* why;
    };
    const Case cases[] = {
        {"training step 400\ntraining step 410\ntraining step 411\ntraining go 430\n",
         {400, 410, 411},
         "the simulator's directive"},
        {"key 400 5\nkey 410-415 6\nkey 420 6\nkey 430 5\n",
         {410, 420},
         "the keys: 5 freezes, 6 steps on going down, 5 runs again"},
        {"joypads 1\npad 1 400 8\npad 1 410 9\npad 1 420-425 9\npad 1 430 8\n",
         {410, 420},
         "joypad 1's triggers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto trace =
            Run(std::string("training field=3 p0=2 p1=5 dummy=cpu1\nframes 460\n") + c.input);
        ASSERT_LT(FightStart(trace), 390);
        int clock = trace.at(399).fieldClock;
        for (int frame = 400; frame < 430; ++frame) {
            const bool step = std::find(c.steps.begin(), c.steps.end(), frame) != c.steps.end();
            const TraceFrame& now = trace.at(frame);
            if (step) {
                EXPECT_EQ(now.fieldClock, clock + 1) << frame;
                clock = now.fieldClock;
            } else {
                EXPECT_EQ(now.line, trace.at(frame - 1).line) << frame;
            }
        }
        EXPECT_EQ(trace.at(440).fieldClock, trace.at(439).fieldClock + 1);
    }
}

TEST_F(Training, SlowMotionShowsEachFrameTwiceOrFourTimes) {
    for (int speed : {2, 4}) {
        SCOPED_TRACE(speed);
        const auto trace = Run("training field=3 p0=2 p1=5 dummy=cpu2\nframes 500\ntraining slow" +
                               std::to_string(speed) + " 400\n");
        const int clock = trace.at(399).fieldClock;
        for (int frame = 400; frame < 480; ++frame) {
            EXPECT_EQ(trace.at(frame).fieldClock, clock + (frame - 400 + 1) / speed) << frame;
        }
    }
}

TEST_F(Training, RefillsNeverLetASideReachZeroHitPoints) {
    // The computer at its strongest against a player who does nothing, on the plain ground
    // and on the field of spikes; both ways of refilling.
    for (const char* line :
         {"field=3 p0=2 p1=4 dummy=cpu3 hp=knockout", "field=5 p0=3 p1=4 dummy=cpu3 hp=knockout",
          "field=5 p0=2 p1=1 dummy=cpu3 hp=refill"}) {
        SCOPED_TRACE(line);
        const auto trace = Run(std::string("training ") + line + "\nframes 8000\n");
        ASSERT_EQ(int(trace.size()), 8000);
        int refilled = 0;
        int hits = 0;
        for (const auto& [frame, t] : trace) {
            ASSERT_GT(t.hp[0], 0) << frame;
            ASSERT_GT(t.hp[1], 0) << frame;
            const TraceFrame* before = frame > 1 ? &trace.at(frame - 1) : nullptr;
            if (before && t.hp[0] > before->hp[0]) ++refilled;
            if (before && t.hurtState[0] == 1 && before->hurtState[0] == 0) ++hits;
        }
        // The player was hit often enough that hit points had to come back.
        EXPECT_GT(hits, 10);
        EXPECT_GT(refilled, 0);
    }
}

TEST_F(Training, TheTimerStaysOff) {
    const auto trace = Run("training field=2 p0=4 p1=2 dummy=jump\nframes 900\n");
    for (const auto& [frame, t] : trace) {
        ASSERT_NE(t.line.find("\"roundTimer\":15000"), std::string::npos) << frame;
    }
}

bool DecodeRgb(const fs::path& path, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    return image.width == 800 && image.height == 600 &&
           png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST_F(Training, TheDrawnBodyBoxIsWhereTheHitTestsLook) {
    // Side 0 starts at x 100 and stands on field 3's ground, topY 537: y = 537 - 40 = 497. Its
    // body box is x 100..133 by y 497..536 (right and bottom edges exclusive at 134 and 537);
    // the outline is drawn in side 0's box colour, cyan.
    const fs::path shot = folder.Path() / "overlay.png";
    Run("training field=3 p0=2 p1=5 dummy=still\ntraining overlay on\nframes 60\nscreenshot 60 " +
        shot.string() + "\n");
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeRgb(shot, rgb));
    const auto cyan = [&](int x, int y) {
        const uint8_t* p = &rgb[size_t(y * 800 + x) * 3];
        return p[0] == 0 && p[1] == 255 && p[2] == 255;
    };
    for (int x = 100; x <= 133; ++x) {
        EXPECT_TRUE(cyan(x, 497)) << x;
        EXPECT_TRUE(cyan(x, 536)) << x;
    }
    for (int y = 497; y <= 536; ++y) {
        EXPECT_TRUE(cyan(100, y)) << y;
        EXPECT_TRUE(cyan(133, y)) << y;
        EXPECT_FALSE(cyan(99, y)) << y;
        EXPECT_FALSE(cyan(134, y)) << y;
    }
    EXPECT_FALSE(cyan(116, 496));
    EXPECT_FALSE(cyan(116, 537));
}

TEST_F(Training, TheTitleOpensTheSelectionAndTheSelectionStartsTraining) {
    // T on the title, then the versus selection: side 0's first row twice and the field shown
    // first (0); training runs until Escape, and the title starts again.
    replay::Scenario scenario;
    ASSERT_FALSE(
        replay::ParseScenario("trace screens\nframes 900\nkey 20 T\nkey 60 Z\nkey 70 Z\n"
                              "key 600 Escape\n",
                              scenario));
    std::ostringstream out;
    ASSERT_EQ(sim::RunScenario(scenario, out, &summary_), 0);
    std::vector<std::string> screens;
    for (const auto& change : summary_.screens) screens.push_back(change.screen);
    // The last is the frame limit closing the window.
    EXPECT_EQ(screens,
              (std::vector<std::string>{"title", "versus-select", "battle", "title", "title"}));
    EXPECT_EQ(summary_.screens[3].frame, 600);
    ASSERT_EQ(summary_.battles.size(), 1u);
    EXPECT_EQ(summary_.battles[0].field, 0);
    EXPECT_EQ(summary_.battles[0].character[0], 1);
    EXPECT_EQ(summary_.battles[0].character[1], 1);
    EXPECT_EQ(summary_.battles[0].endedFrame, 0);
}

// --- the recordings' files -------------------------------------------------------------------

class TrainingFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skyduel-training-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(int slot, const std::string& text) {
        fs::create_directories(dir_);
        std::ofstream(training::SlotFilePath(dir_.string(), slot), std::ios::binary) << text;
    }
    fs::path dir_;
};

TEST_F(TrainingFiles, ASavedSlotLoadsAtTheNextStart) {
    training::Recording take(30, 0);
    take.insert(take.end(), 12, training::ControlBits(0x04 | 0x20));  // right + jump
    take.push_back(0x80);                                             // special
    std::string error;
    ASSERT_TRUE(training::SaveRecording(dir_.string(), 2, take, error)) << error;
    training::RecordingSlots slots;
    std::string report;
    training::LoadRecordings(dir_.string(), slots, report);
    EXPECT_EQ(report, "");
    EXPECT_EQ(slots[2], take);
    EXPECT_TRUE(slots[0].empty());
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    // The file reads as a player would write it.
    std::ifstream in(training::SlotFilePath(dir_.string(), 2));
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("hold = none 30\nhold = right+jump 12\nhold = special 1\n"),
              std::string::npos);
}

TEST_F(TrainingFiles, AFileThatCannotBeReadLeavesItsSlotEmpty) {
    struct Case {
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"[recording]\nhold = right 601\n", "longer than ten seconds in one line"},
        {"[recording]\nhold = right 300\nhold = left 300\nhold = up 1\n", "ten seconds passed"},
        {"[recording]\nhold = right 0\n", "a run of no frames"},
        {"[recording]\nhold = right -5\n", "a negative count"},
        {"[recording]\nhold = sideways 5\n", "a control the game has not"},
        {"[recording]\nhold = right+ 5\n", "a trailing +"},
        {"[recording]\nhold = right 99999999999999999999\n", "a count too large to hold"},
        {"hold = right 5\n", "outside the section"},
        {"[recording]\nspeed = 5\n", "not a hold line"},
        {"[recording]\nhold = " + std::string(400, 'x') + " 1\n", "a line too long"},
        {std::string("[recording]\nhold = right\0 5\n", 27), "a zero byte"},
        {std::string(training::kMaxRecordingFileBytes + 10, '#'), "a file too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Write(0, c.text);
        Write(1, "[recording]\nhold = jump 4\n");
        training::RecordingSlots slots;
        slots[0] = {1, 2, 3};
        std::string report;
        training::LoadRecordings(dir_.string(), slots, report);
        EXPECT_TRUE(slots[0].empty());
        EXPECT_NE(report.find("slot1.ini"), std::string::npos) << report;
        EXPECT_EQ(slots[1], training::Recording(4, 0x20));
    }
}

TEST_F(TrainingFiles, OnlyARegularFileIsRead) {
    fs::create_directories(dir_ / "slot1.ini");
    training::RecordingSlots slots;
    std::string report;
    training::LoadRecordings(dir_.string(), slots, report);
    EXPECT_TRUE(slots[0].empty());
    EXPECT_NE(report.find("not a regular file"), std::string::npos) << report;
}

}  // namespace

namespace {

// --- the dummy's playback ----------------------------------------------------------------------

TEST(TrainingDummy, RandomPlaybackPlaysWholeFilledSlotsOnly) {
    // Slot 1 holds 7 frames of "right", slot 3 holds 11 frames of "jump"; slots 2 and 4 are
    // empty. Each recording played runs whole from its first frame, and both are chosen.
    training::RecordingSlots slots;
    slots[0] = training::Recording(7, 0x04);
    slots[2] = training::Recording(11, 0x20);
    training::DummyPlan plan;
    plan.mode = training::DummyMode::Playback;
    plan.order = training::PlaybackOrder::RandomSlot;
    training::DummyClock clock;
    std::vector<training::ControlBits> played;
    for (int frame = 0; frame < 3000; ++frame) {
        played.push_back(training::BitsOf(training::NextDummyInput(plan, slots, clock)));
    }
    int runs[2] = {0, 0};
    for (size_t i = 0; i < played.size();) {
        const training::ControlBits bits = played[i];
        ASSERT_TRUE(bits == 0x04 || bits == 0x20) << i;
        const size_t length = bits == 0x04 ? 7 : 11;
        if (i + length > played.size()) break;
        for (size_t k = 0; k < length; ++k) ASSERT_EQ(played[i + k], bits) << i + k;
        // Two plays of the same slot in a row count as two runs.
        ++runs[bits == 0x04 ? 0 : 1];
        i += length;
    }
    EXPECT_GT(runs[0], 20);
    EXPECT_GT(runs[1], 20);
}

TEST(TrainingDummy, TheStillAndWalkingDummies) {
    struct Case {
        training::DummyMode mode;
        int dummyX;
        training::ControlBits expected;  // side 0 stands at x 300
    };
    const Case cases[] = {
        {training::DummyMode::Still, 600, 0},
        {training::DummyMode::WalkToward, 600, 0x08},  // left, toward x 300
        {training::DummyMode::WalkToward, 100, 0x04},  // right
        {training::DummyMode::WalkAway, 600, 0x04},
        {training::DummyMode::WalkAway, 100, 0x08},
    };
    for (const Case& c : cases) {
        fighters[0].x = 300;
        fighters[1].x = int16_t(c.dummyX);
        training::DummyPlan plan;
        plan.mode = c.mode;
        training::DummyClock clock;
        training::RecordingSlots slots;
        EXPECT_EQ(training::BitsOf(training::NextDummyInput(plan, slots, clock)), c.expected)
            << int(c.mode) << " at " << c.dummyX;
    }
    // Jumping: stands for 86 frames, then holds jump for 4, every 90 frames.
    training::DummyPlan plan;
    plan.mode = training::DummyMode::Jump;
    training::DummyClock clock;
    training::RecordingSlots slots;
    for (int frame = 0; frame < 180; ++frame) {
        const bool jump = frame % 90 >= 86;
        EXPECT_EQ(training::NextDummyInput(plan, slots, clock).buttonA, jump ? 1 : 0) << frame;
    }
}

}  // namespace

namespace {

// --- the readout -------------------------------------------------------------------------------

class TrainingReadout : public GameTest {
  protected:
    // One frame: the state before it as it is now, then `change` makes the frame's changes.
    template <typename Change>
    void Frame(Change change) {
        const training::SideBefore before[2] = {training::SideBeforeFrame(0),
                                                training::SideBeforeFrame(1)};
        change();
        training::NoteFrame(0, before, readout);
    }
    void Hit(int damage) {
        Frame([&] {
            fighters[1].hp = int16_t(fighters[1].hp - damage);
            fighters[1].hurtState = 1;
        });
    }
    void Pass(int frames) {  // frames in which nothing changes
        for (int i = 0; i < frames; ++i) Frame([] {});
    }
    void Free(int frames) {
        for (int i = 0; i < frames; ++i) Frame([] { fighters[1].hurtState = 0; });
    }
    training::SideReadout readout;
};

TEST_F(TrainingReadout, HitsInARowCountUntilTheDummyIsFreeForTwoFrames) {
    fighters[1].hp = 200;
    fighters[1].hurtState = 0;
    Hit(16);
    EXPECT_EQ(readout.lastDamage, 16);
    EXPECT_EQ(readout.combo, 1);
    Pass(79);
    Free(1);  // the stun ends in this frame
    Hit(8);   // and the next hit lands on the frame after: still the same combo
    EXPECT_EQ(readout.lastDamage, 8);
    EXPECT_EQ(readout.combo, 2);
    Pass(79);
    Free(2);
    Hit(4);
    EXPECT_EQ(readout.combo, 1);
    // Hit points lost without a stun (a field's heal undone, a refill) are no hit.
    Free(1);
    Frame([] { fighters[1].hp = int16_t(fighters[1].hp - 5); });
    EXPECT_EQ(readout.lastDamage, 4);
}

TEST_F(TrainingReadout, ASpecialsCostFirstShotAndRecovery) {
    Fighter& f = fighters[0];
    f.power = 330;
    f.special = 0;
    // The second special starts: 320 taken; its shot appears three frames later.
    Frame([&] {
        f.special = 2;
        f.power = 10;
    });
    EXPECT_EQ(readout.special.move, 2);
    EXPECT_EQ(readout.special.cost, 320);
    EXPECT_EQ(readout.special.firstShot, 0);
    Pass(2);
    Frame([&] { setShot(0, 3, 200, 300, 20, 1, 0, 10); });
    EXPECT_EQ(readout.special.firstShot, 4);
    Pass(20);
    EXPECT_EQ(readout.special.recovery, 0);
    Frame([&] {
        clearShot(0, 3);
        f.special = 0;
    });
    EXPECT_EQ(readout.special.recovery, 25);
    Pass(5);
    EXPECT_EQ(readout.special.recovery, 25);
}

}  // namespace

namespace {

class TrainingMenu : public Training {};

TEST_F(TrainingMenu, WorksFromAJoypadAlone) {
    // Start opens the menu; ten times down reaches "Time", right freezes it, Start goes on.
    // Down is pad bit 0, right bit 2, Start bit 13; each acts on its release (the menu's buttons)
    // or as it goes down (Start).
    std::string input = "joypads 1\npad 1 400 13\n";
    for (int i = 0; i < 10; ++i) {
        input += "pad 1 " + std::to_string(404 + 2 * i) + " 0\n";
    }
    input += "pad 1 430 2\npad 1 440 13\n";
    const auto trace = Run("training field=3 p0=2 p1=5 dummy=cpu2\nframes 500\n" + input);
    // From the menu's opening on, time stands: the menu holds it, then the frozen time.
    for (int frame = 401; frame <= 500; ++frame) {
        ASSERT_EQ(trace.at(frame).line, trace.at(399).line) << frame;
    }
    EXPECT_NE(trace.at(399).line, trace.at(380).line);
}

}  // namespace
