// The roll's timeline: where its platform records are, the fade level, what it draws with which
// font, its end, and the credits text the game ships with.
#include <fstream>
#include <set>
#include <sstream>

#include "staff_roll_support.h"

namespace {

struct RecordAt {
    int frame, record, x, top, width;
};

// Worked out from the timeline: slides move 2 per frame from the frame after their positions
// row (or from their own first frame), a cleared record keeps its x.
constexpr RecordAt kRecords[] = {
    {50, 7, 0, 0, 0},         // title fading in: not a platform yet
    {100, 7, 225, 260, 350},  // title standing
    {200, 7, 225, 0, 0},      // title fading out
    {261, 7, 878, 240, 80},   // planning heading: drawn at 880, then moved
    {400, 7, 600, 240, 80},
    {400, 8, 130, 290, 60},  // passing each other
    {560, 7, 358, 240, 80},
    {560, 8, 372, 290, 60},  // still
    {700, 7, 182, 240, 80},
    {700, 8, 548, 290, 60},  // sliding on
    {900, 7, -148, 150, 60},
    {900, 8, 820, 360, 195},   // graphics entries
    {900, 9, 0, 0, 0},         // graphics heading fading in
    {1000, 9, 280, 265, 240},  // graphics heading standing
    {1160, 7, 372, 150, 60},
    {1160, 8, 300, 360, 195},  // slide and still share 1160
    {1300, 7, 472, 150, 60},
    {1300, 8, 200, 360, 195},
    {1500, 9, 280, 0, 0},  // graphics heading fading out
    {1700, 7, 120, 265, 40},
    {1700, 8, 640, 265, 40},  // the two halves of the cast heading
    {1822, 7, 360, 265, 80},
    {1822, 8, -150, 0, 0},
    {1822, 9, 830, 0, 0},
    {1900, 8, 6, 95, 120},
    {1900, 9, 674, 445, 120},  // cast 1 and 2
    {2100, 8, 342, 95, 120},
    {2100, 9, 338, 445, 120},
    {2200, 8, 342, 0, 0},
    {2200, 9, 338, 0, 0},  // fading: not platforms
    {2300, 8, 370, 165, 60},
    {2300, 9, 355, 375, 90},  // cast 3 and 4, still
    {2400, 8, 500, 165, 60},
    {2400, 9, 225, 375, 90},
    {2555, 8, 802, 165, 60},
    {2555, 9, -85, 375, 90},  // cast 3 stopped at 2551
    {2700, 8, 12, 165, 270},
    {2700, 9, 608, 375, 90},  // cast 5 and 6
    {2900, 8, 268, 165, 270},
    {2900, 9, 352, 375, 90},
    {2950, 8, 268, 0, 0},
    {2950, 9, 352, 0, 0},
    {3100, 7, 360, 265, 80},
    {3100, 8, 105, 235, 210},
    {3100, 9, 485, 305, 210},
    {3200, 7, 360, 0, 0},  // cast heading fading out
    {3300, 7, -180, 0, 0},
    {3300, 9, 803, 0, 0},  // music heading fading in
    {3400, 7, -72, 255, 180},
    {3400, 9, 340, 170, 120},  // music 1
    {3600, 7, 312, 255, 180},
    {3800, 7, 546, 255, 180},
    {4000, 7, 790, 255, 255},
    {4300, 7, 270, 255, 255},
    {4500, 7, -28, 255, 255},
    {4800, 7, -49, 255, 90},
    {5050, 7, 357, 255, 90},
    {5200, 7, 569, 255, 90},
    {5500, 7, 630, 255, 765},
    {5900, 7, 10, 255, 765},
    {6000, 7, -190, 255, 765},
    {6400, 7, -188, 255, 60},
    {6700, 7, 372, 255, 60},
    {7000, 7, 830, 255, 60},
    {7300, 7, 569, 255, 90},
    {7450, 7, 353, 255, 90},
    {7600, 7, 151, 255, 90},
    {7650, 9, 340, 0, 0},  // music heading fading out
    {7900, 7, 100, 245, 120},
    {7900, 8, 490, 295, 300},  // sound effects
    {8050, 7, 342, 245, 120},
    {8050, 8, 248, 295, 300},
    {8200, 7, 558, 245, 120},
    {8200, 8, 32, 295, 300},
    {8350, 7, 804, 245, 120},
    {8350, 8, -268, 295, 300},
    {8500, 7, 576, 245, 280},
    {8500, 8, 54, 295, 60},  // programming
    {8700, 7, 258, 245, 280},
    {8700, 8, 372, 295, 60},
    {8900, 7, -42, 245, 280},
    {8900, 8, 672, 295, 60},
    {9000, 7, -242, 245, 280},
    {9000, 9, 340, 0, 0},  // debug heading fading in
    {9100, 7, -284, 245, 280},
    {9100, 9, 320, 170, 160},  // debug 1 fading in
    {9150, 7, 340, 270, 120},
    {9250, 7, 340, 0, 0},
    {9300, 7, 155, 270, 90},
    {9400, 7, 155, 0, 0},
    {9430, 7, 555, 270, 90},
    {9560, 7, 325, 300, 150},
    {9700, 7, 370, 330, 60},
    {9732, 7, 370, 0, 0},  // debug 5's last opaque frame is its first fading one
    {9850, 7, 325, 360, 150},
    {9980, 7, 385, 390, 30},
    {10100, 7, 340, 420, 120},
    {10150, 7, 340, 0, 0},
    {10150, 9, 320, 0, 0},
    {10400, 9, 220, 245, 360},  // thanks heading
    {10600, 7, 568, 295, 540},
    {10850, 7, 128, 295, 540},
    {11000, 7, -50, 295, 540},
    {11300, 7, -224, 295, 330},
    {11600, 7, 238, 295, 330},
    {11800, 7, 594, 295, 330},
    {11850, 9, 220, 0, 0},
    {11950, 7, 806, 295, 330},  // "Produced" fading in
    {12000, 7, 160, 265, 160},
    {12000, 8, 804, 295, 60},
    {12100, 8, 320, 265, 80},
    {12100, 9, 220, 0, 0},
    {12200, 9, 400, 265, 240},
    {12300, 7, 160, 0, 0},
    {12300, 8, 320, 0, 0},
    {12300, 9, 400, 0, 0},
};

TEST_F(StaffRollTest, PlatformRecordsFollowTheTimeline) {
    for (const RecordAt& want : kRecords) {
        RollTo(want.frame);
        const Platform& p = platforms[want.record];
        SCOPED_TRACE("frame " + std::to_string(want.frame) + " record " +
                     std::to_string(want.record));
        EXPECT_EQ(p.x, want.x);
        EXPECT_EQ(p.topY, want.top);
        EXPECT_EQ(p.drawY, want.top);
        EXPECT_EQ(p.width, want.width);
        // The texts never become visible boxes.
        EXPECT_EQ(p.height, 0);
        EXPECT_EQ(p.kind, 0);
    }
}

struct LevelAt {
    int frame, level;
};

constexpr LevelAt kLevels[] = {
    {84, 252},    {175, 252},   {260, -3},    {934, 252},   {1561, -3},  {1822, 252},
    {2244, -3},   {2560, 252},  {3004, -3},   {3006, 252},  {3259, -3},  {3260, 0},
    {3345, 255},  {7697, 0},    {9051, 255},  {9053, 0},    {9138, 255}, {9274, 252},
    {9409, -3},   {9410, 252},  {10224, -3},  {10309, 252}, {11906, -3}, {11991, 255},
    {12076, 255}, {12161, 255}, {12245, 255}, {12246, 254}, {12500, 0},  {12600, -100},
};

TEST_F(StaffRollTest, FadeLevelFollowsTheTimeline) {
    for (const LevelAt& want : kLevels) {
        RollTo(want.frame);
        EXPECT_EQ(staffRollAlpha, want.level) << "frame " << want.frame;
    }
}

struct Drawn {
    headless::CallKind kind;
    int font;  // -1 for the default font
    std::string text;
    int x, y;
    int mode, level;
};

void ExpectDrawn(const std::vector<headless::Call>& calls, const std::vector<Drawn>& want) {
    std::vector<Drawn> got;
    for (const headless::Call& c : calls) {
        if (IsText(c)) got.push_back({c.kind, c.handle, c.text, c.x, c.y, c.mode, c.level});
    }
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("text " + want[i].text);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].font, want[i].font);
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        EXPECT_EQ(got[i].mode, want[i].mode);
        if (want[i].mode == kBlendAlpha) {
            EXPECT_EQ(got[i].level, want[i].level);
        }
    }
    for (const headless::Call& c : calls) {
        if (IsText(c)) {
            EXPECT_EQ(c.color, MakeColor(255, 255, 255));
        }
    }
}

constexpr auto kFont = headless::CallKind::TextWithFont;
constexpr auto kDefault = headless::CallKind::Text;

TEST_F(StaffRollTest, TitleFadesInWithTheLargeFont) {
    ExpectDrawn(LoggedRollFrame(), {{kFont, kLarge, "スタッフロール", 225, 260, kBlendAlpha, 3}});
    // Blending is switched off again after the text.
    EXPECT_EQ(headless::CallLog().back().kind, headless::CallKind::Blend);
    EXPECT_EQ(headless::CallLog().back().x, kBlendNone);
}

TEST_F(StaffRollTest, EntriesAndNotesComeFromTheCreditsText) {
    RollTo(1199);
    ExpectDrawn(LoggedRollFrame(), {
                                       {kFont, kMedium, "グラフィック", 280, 265, kBlendNone, 0},
                                       {kDefault, -1, "GFX", 372, 150, kBlendNone, 0},
                                       {kFont, kSmall, "gfx note", 182, 190, kBlendNone, 0},
                                       {kDefault, -1, "PHOTO", 300, 360, kBlendNone, 0},
                                       {kFont, kSmall, "photo note", 318, 400, kBlendNone, 0},
                                   });
}

TEST_F(StaffRollTest, SlideAndStillSharingAFrameDrawTwice) {
    // Frame 1160 ends entry 2's slide (drawn at 370, moved to 372) and starts its stand (372).
    RollTo(1159);
    const auto& calls = LoggedRollFrame();
    std::vector<int> xs;
    for (const auto& c : calls) {
        if (c.text == "GFX") xs.push_back(c.x);
    }
    EXPECT_EQ(xs, (std::vector<int>{370, 372}));
}

TEST_F(StaffRollTest, CastCrossFadesWhileTheFirstPairFadesOut) {
    RollTo(2159);
    // Level 252 less 3: the leaving pair at 249, the arriving pair at 252 - 249.
    ExpectDrawn(LoggedRollFrame(), {
                                       {kFont, kMedium, "出演", 360, 265, kBlendNone, 0},
                                       {kDefault, -1, "C1", 342, 95, kBlendAlpha, 249},
                                       {kDefault, -1, "C2", 338, 445, kBlendAlpha, 249},
                                       {kDefault, -1, "C3", 372, 165, kBlendAlpha, 3},
                                       {kDefault, -1, "C4", 357, 375, kBlendAlpha, 3},
                                   });
}

TEST_F(StaffRollTest, DebugEntriesHandOverAtTheSharedFrame) {
    // 9274: debug 1 has faded to 0; debug 2 shows at 252 and stands from the same frame.
    RollTo(9273);
    ExpectDrawn(LoggedRollFrame(), {
                                       {kFont, kMedium, "デバッグ", 320, 170, kBlendNone, 0},
                                       {kDefault, -1, "D1", 340, 270, kBlendAlpha, 0},
                                       {kDefault, -1, "D2", 155, 270, kBlendAlpha, 252},
                                       {kDefault, -1, "D2", 155, 270, kBlendNone, 0},
                                   });
    EXPECT_EQ(platforms[7].x, 155);
    EXPECT_EQ(platforms[7].topY, 270);
    EXPECT_EQ(platforms[7].width, 90);
}

TEST_F(StaffRollTest, DebugHeadingFadesAtTheLastEntrysLevel) {
    // Debug 8 fades from 252 from frame 10140: 237 at 10144, and the heading with it.
    RollTo(10143);
    ExpectDrawn(LoggedRollFrame(), {
                                       {kDefault, -1, "D8", 340, 420, kBlendAlpha, 237},
                                       {kFont, kMedium, "デバッグ", 320, 170, kBlendAlpha, 237},
                                   });
}

TEST_F(StaffRollTest, LastTextsAreGoneAtFrame12500AndStayGone) {
    RollTo(12499);
    ExpectDrawn(LoggedRollFrame(), {
                                       {kFont, kMedium, "Produced", 160, 265, kBlendAlpha, 0},
                                       {kFont, kMedium, " by ", 320, 265, kBlendAlpha, 0},
                                       {kFont, kMedium, "MAKER", 400, 265, kBlendAlpha, 0},
                                   });
    EXPECT_EQ(staffRollAlpha, 0);
    headless::ClearCallLog();
    headless::EnableCallLog(true);
    RollTo(12600);
    headless::EnableCallLog(false);
    int texts = 0;
    for (const auto& c : headless::CallLog()) {
        if (!IsText(c)) continue;
        ++texts;
        EXPECT_EQ(c.mode, kBlendAlpha);
        EXPECT_EQ(c.level, 0);
    }
    EXPECT_EQ(texts, 3 * 100);
    for (int record = 7; record <= 9; ++record) {
        EXPECT_EQ(platforms[record].topY, 0);
        EXPECT_EQ(platforms[record].width, 0);
    }
}

TEST_F(StaffRollTest, NextRollStartsFromTheTitleAtLevelZero) {
    RollTo(5000);
    fieldClock = 0;  // a new battle on field 9
    InstallFieldLayout();
    ExpectDrawn(LoggedRollFrame(), {{kFont, kLarge, "スタッフロール", 225, 260, kBlendAlpha, 3}});
    EXPECT_EQ(staffRollAlpha, 3);
}

// The credits file the game ships with: the roll reads it by itself when nothing has, and it
// fills every entry and note the roll shows, each with its own words.
TEST_F(StaffRollTest, ShippedCreditsFillEveryText) {
    std::ifstream file(std::string(SKYDUEL_SOURCE_DIR) + "/assets/text/scenario.txt",
                       std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    folder.Add("DATA/scenario.txt", contents.str());
    ParseScenarioText("");

    headless::EnableCallLog(true);
    RollTo(12600);
    headless::EnableCallLog(false);
    const std::set<std::string> kHeadings = {"スタッフロール",
                                             "企画",
                                             "グラフィック",
                                             "出",
                                             "演",
                                             "出演",
                                             "ＢＧＭ",
                                             "効果音",
                                             "プログラム制作",
                                             "デバッグ",
                                             "スペシャルサンクス",
                                             "Produced",
                                             " by "};
    std::set<std::string> headings, credits;
    for (const auto& c : headless::CallLog()) {
        if (!IsText(c)) continue;
        EXPECT_FALSE(c.text.empty()) << "at (" << c.x << ", " << c.y << ")";
        (kHeadings.contains(c.text) ? headings : credits).insert(c.text);
    }
    EXPECT_EQ(headings, kHeadings);
    EXPECT_EQ(credits.size(), 38u);
}

}  // namespace
