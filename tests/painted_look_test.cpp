// The painted look with the real pictures of build/DATA: on every field the ledges cover exactly
// the boxes the classic look fills, frame by frame through whole battles on the fields whose
// platforms move, scroll, re-place and darken; the classic look loads and draws none of it; the
// story draws its places and, for a narration, the place's vignette.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "archive/files.h"
#include "battle/selection.h"
#include "battle/session.h"
#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "scenery/look.h"
#include "scenery/painted_fields.h"
#include "scenery/painted_pictures.h"
#include "shell/globals.h"
#include "story/dialogue.h"
#include "story/scenario_text.h"
#include "support/game_fixture.h"

namespace {

using Box = std::tuple<int, int, int, int>;  // x1, y1, x2, y2 (right and bottom left out)

// A picture's size from its PNG header (the file the game loaded).
std::pair<int, int> PictureSize(const std::string& gamePath) {
    static std::map<std::string, std::pair<int, int>> sizes;
    auto found = sizes.find(gamePath);
    if (found != sizes.end()) return found->second;
    std::string name = gamePath.substr(gamePath.find('\\') + 1);
    std::ifstream in(std::string(SKYDUEL_BUILD_DIR) + "/DATA/" + name, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto be32 = [&](int at) {
        return int(header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]);
    };
    return sizes[gamePath] = {be32(16), be32(20)};
}

bool IsLedge(const std::string& path) {
    return path.rfind("DATA\\Ledge", 0) == 0;
}

// The boxes the classic look fills for the platforms as they stand: every platform of a box
// kind (0 red, 1 ice, 155..255 grey) with a size.
std::vector<Box> ClassicBoxes(const Platform (&table)[kPlatformCount]) {
    std::vector<Box> boxes;
    for (const Platform& p : table) {
        const bool box = p.kind == 0 || p.kind == 1 || (p.kind >= 155 && p.kind <= 255);
        if (!box || p.width <= 0 || p.height <= 0) continue;
        boxes.emplace_back(p.x, p.drawY, p.x + p.width, p.drawY + p.height);
    }
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

class PaintedLookTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        gamefiles::SetBaseFolder(SKYDUEL_BUILD_DIR);
        gamefiles::ForgetCachedFolders();
        SetLook(Look::Painted);
    }
    void TearDown() override {
        ReleasePaintedField();
        SetLook(Look::Classic);
        GameTest::TearDown();
    }

    struct Watch {
        int frames = 0;
        int framesWithMovedPlatforms = 0;
        int framesWithBackdrop = 0;
        std::vector<std::string> faults;
    };

    // One battle of the computer against itself on `field`, every frame checked: its ledges
    // are the boxes of the platforms as the frame drew them (the table the frame before left),
    // no box is filled the classic way, and the frame starts with the field's backdrop.
    Watch Battle(int field, int frames) {
        gameState = kStateStory;  // one battle, no selection
        difficulty = 2;
        joypadCount = 1000;  // the computer plays both sides
        FillFighterRecord(0, 1 + field % 5);
        FillFighterRecord(1, 1 + (field + 2) % 5);
        fighters[0].hp = fighters[1].hp = 2000;  // nobody wins before the cycles are seen
        fieldType = fieldTag = int16_t(field);
        Watch watch;
        // Frame 1 draws the table the set-up installs; every later frame the one the frame
        // before left (the gimmicks and the staff roll move platforms after the drawing).
        Platform before[kPlatformCount];
        const FieldLayout& layout = FieldLayoutOf(field);
        std::copy(layout.platforms.begin(), layout.platforms.end(), before);
        headless::EnableCallLog(true);
        headless::SetFrameHook([&](int frame) {
            CheckFrame(frame, field, before, watch);
            const bool moved =
                !std::equal(std::begin(before), std::end(before), std::begin(platforms),
                            [](const Platform& a, const Platform& b) {
                                return a.x == b.x && a.drawY == b.drawY && a.kind == b.kind;
                            });
            if (moved) ++watch.framesWithMovedPlatforms;
            std::copy(std::begin(platforms), std::end(platforms), before);
            headless::ClearCallLog();
        });
        headless::SetFrameLimit(frames);
        InitPlatform();
        RunBattleSession();
        return watch;
    }

    static void CheckFrame(int frame, int field, const Platform (&drawn)[kPlatformCount],
                           Watch& watch) {
        ++watch.frames;
        std::vector<Box> ledges;
        const std::vector<Box> expected = ClassicBoxes(drawn);
        bool first = true;
        for (const headless::Call& call : headless::CallLog()) {
            if (call.frame != frame) continue;
            const std::string path = headless::ImagePath(call.handle);
            if (first && (call.kind == headless::CallKind::DrawImage ||
                          call.kind == headless::CallKind::DrawRect)) {
                if (path == "DATA\\PaintedField" + std::to_string(field + 1) + ".png" &&
                    call.x == 0 && call.y == 0) {
                    ++watch.framesWithBackdrop;
                }
                first = false;
            }
            if (call.kind == headless::CallKind::DrawImage && IsLedge(path)) {
                const auto [w, h] = PictureSize(path);
                ledges.emplace_back(call.x, call.y, call.x + w, call.y + h);
            } else if (call.kind == headless::CallKind::DrawStretched && IsLedge(path)) {
                ledges.emplace_back(call.x, call.y, call.x2, call.y2);
            } else if (call.kind == headless::CallKind::DrawRect && call.mode == kBlendNone &&
                       std::binary_search(expected.begin(), expected.end(),
                                          Box{call.x, call.y, call.x2, call.y2})) {
                watch.faults.push_back("frame " + std::to_string(frame) +
                                       ": a platform filled the classic way");
            }
        }
        std::sort(ledges.begin(), ledges.end());
        if (ledges != expected && watch.faults.size() < 5) {
            watch.faults.push_back("frame " + std::to_string(frame) + ": " +
                                   std::to_string(ledges.size()) + " ledges for " +
                                   std::to_string(expected.size()) + " boxes");
        }
    }
};

TEST_F(PaintedLookTest, LedgesCoverExactlyThePlatformBoxesFrameByFrame) {
    // Scrolling (1), rising and sliding (3), bars and re-placed platforms (5), drifting and
    // darkening (8), swinging (10): through a whole cycle of each after the count-down (211
    // frames). The others stand still: a few frames of the fight show them all.
    const struct {
        int field, frames;
        bool moving;
    } cases[] = {{1, 2300, true}, {3, 600, true},  {5, 2300, true}, {8, 1100, true},
                 {10, 700, true}, {0, 260, false}, {2, 260, false}, {4, 260, false},
                 {6, 260, false}, {7, 260, false}, {9, 2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field);
        SetUp();
        const Watch watch = Battle(c.field, c.frames);
        EXPECT_EQ(watch.frames, c.frames);
        EXPECT_EQ(watch.framesWithBackdrop, c.frames);
        if (c.moving) {
            EXPECT_GT(watch.framesWithMovedPlatforms, c.frames / 4);
        }
        for (const std::string& fault : watch.faults) ADD_FAILURE() << fault;
        TearDown();
    }
}

TEST_F(PaintedLookTest, TheClassicLookLoadsAndDrawsNoneOfIt) {
    SetLook(Look::Classic);
    gameState = kStateStory;
    difficulty = 2;
    joypadCount = 1000;  // the computer plays both sides
    FillFighterRecord(0, 1);
    FillFighterRecord(1, 2);
    fieldType = fieldTag = 3;
    headless::EnableCallLog(true);
    headless::SetFrameLimit(5);
    InitPlatform();
    RunBattleSession();
    EXPECT_EQ(scenery::HeldPaintedPictures(), 0);
    int boxes = 0;
    for (const headless::Call& call : headless::CallLog()) {
        const std::string path = headless::ImagePath(call.handle);
        EXPECT_TRUE(path.find("Ledge") == std::string::npos &&
                    path.find("Painted") == std::string::npos)
            << path;
        if (call.frame == 1 && call.kind == headless::CallKind::DrawRect &&
            call.color == MakeColor(255, 0, 0) && call.x2 > call.x) {
            ++boxes;
        }
    }
    EXPECT_EQ(boxes, 14);  // field 3's fourteen red bars (the ground is a picture)
}

TEST_F(PaintedLookTest, StoryPlacesAndTheNarrationsVignette) {
    LoadScenarioText();
    headless::EnableCallLog(true);
    InitPlatform();
    const struct {
        int character, step;
        const char* place;
        bool narration;
    } cases[] = {
        {1, 0, "DATA\\SceneHeaven.png", true},   // the prologue
        {1, 8, "DATA\\SceneMeadow.png", false},  // Yuzu speaks
        {1, 21, "DATA\\SceneMeadow.png", true},  // "The hooded boy steps forward"
        {2, 70, "DATA\\SceneSplit.png", false},      {3, 0, "DATA\\SceneHell.png", true},
        {3, 16, "DATA\\SceneHeaven.png", true},  // "Up the chimney, through the grey clouds"
        {3, 40, "DATA\\SceneHellMeadow.png", false}, {3, 60, "DATA\\SceneSeal.png", false},
        {3, 105, "DATA\\SceneRift.png", false},      {3, 120, "DATA\\SceneDark.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << ", step " << c.step);
        headless::ClearCallLog();
        DrawSkyAndGround(c.character, c.step);
        DrawDialogue(c.character, c.step);
        std::vector<std::string> drawn;
        for (const headless::Call& call : headless::CallLog()) {
            if (call.kind == headless::CallKind::DrawImage)
                drawn.push_back(headless::ImagePath(call.handle) + "@" + std::to_string(call.x) +
                                "," + std::to_string(call.y));
        }
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front(), std::string(c.place) + "@0,0");
        std::string vignette = c.place;
        vignette.replace(vignette.find("Scene"), 5, "Vignette");
        const bool shown =
            std::find(drawn.begin(), drawn.end(), vignette + "@25,11") != drawn.end();
        EXPECT_EQ(shown, c.narration);
    }
    // Between the scenes (Sakue's hold step 38) there is no place: the classic drawing stands.
    headless::ClearCallLog();
    DrawSkyAndGround(2, 38);
    ASSERT_FALSE(headless::CallLog().empty());
    EXPECT_EQ(headless::CallLog().front().kind, headless::CallKind::DrawRect);
}

}  // namespace
