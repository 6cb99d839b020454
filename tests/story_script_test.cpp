// The three scripts against their tables, the scenario text that fills them (present, within the
// box at the real font, growing lines that grow), and the text file's reading.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/text_fonts.h"
#include "story/scenario_text.h"
#include "story/scenes.h"
#include "story/scripts.h"
#include "story_fixture.h"

namespace {

using namespace std::string_view_literals;
using D = PortraitDrawing;

// A speech as the script tables write it: steps, the speaker's portrait file ("" narration,
// "black" the boss in the portrait box), drawing and the lines shown at each step.
struct Row {
    // Both ends are inclusive. Steps that fall between two rows show no speech, and the script
    // must return none there either.
    int first, last;
    // File name without folder or extension. It goes unread for rows drawn as D::None, which is
    // why narration can leave it empty.
    const char* speaker;
    D drawing;
    const char* lines;
};

// The boss's speech keeps its fourth line up during the fifteen flight steps 121..135.
#define FLIGHTS "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"
// The rows from step 100 on are the same in all three scripts but for the hero's portrait. The 21
// steps 118..138 need 21 tokens: 3 before FLIGHTS, its 15, and 3 after. The spaces around FLIGHTS
// matter because adjacent literals are joined as they stand.
#define SCENE5(hero)                                                           \
    {100, 103, hero, D::Plain, "1 2 3 4"}, {105, 105, hero, D::Plain, "1"},    \
        {117, 117, hero, D::Plain, "1"},                                       \
        {118, 138, "black", D::BossBox, "1 2 3 " FLIGHTS " 5 6 7"},            \
        {139, 139, hero, D::Plain, "1"}, {141, 141, "black", D::BossBox, "1"}, \
        {142, 147, "black", D::BossBox, "2 3 4 5' 5'' 5"}, {                   \
        153, 154, hero, D::Plain, "1 2"                                        \
    }

// Steps 33, 54, 75 and 88 are battles and have no row. A row such as 35..36 with "1 1" keeps its
// line up through the scene's fade-out step.
const std::vector<Row> kToshiroRows = {
    {0, 7, "", D::None, "1 2' 2'' 2 3 4 5 6"},
    {8, 12, "yup", D::Mirrored, "1 2 3 4 5"},
    {13, 15, "gup", D::Plain, "1 2 3"},
    {16, 20, "yup", D::Mirrored, "1 2 3' 3 4"},
    {21, 22, "", D::None, "1 2"},
    {23, 25, "gup", D::Plain, "1 2 3"},
    {26, 28, "kup", D::Mirrored, "1 2 3"},
    {29, 32, "gup", D::Plain, "1 2 3 4"},
    {34, 34, "kup", D::Mirrored, "1"},
    {35, 36, "gup", D::Plain, "1 1"},
    {40, 42, "bup", D::Plain, "1 2 3"},
    {43, 46, "gup", D::Plain, "1 2 3 4"},
    {47, 50, "bup", D::Plain, "1 2 3 4"},
    {51, 51, "gup", D::Plain, "1"},
    {52, 53, "bup", D::Plain, "1 2"},
    {55, 56, "bup", D::Plain, "1 1"},
    {60, 61, "gup", D::Plain, "1 2"},
    {62, 62, "jup", D::Mirrored, "1"},
    {63, 64, "gup", D::Plain, "1 2"},
    {65, 68, "jup", D::Mirrored, "1 2 3 4"},
    {69, 69, "gup", D::Plain, "1"},
    {70, 73, "jup", D::Mirrored, "1' 1 2 3"},
    {74, 74, "gup", D::Plain, "1"},
    {76, 77, "jup", D::Mirrored, "1 1"},
    {80, 81, "gup", D::Plain, "1 2"},
    {82, 82, "rup", D::Mirrored, "1"},
    {83, 84, "gup", D::Plain, "1 2"},
    {85, 86, "rup", D::Mirrored, "1 2"},
    {87, 87, "gup", D::Plain, "1"},
    {89, 91, "rup", D::Mirrored, "1 2 3"},
    {92, 95, "gup", D::Plain, "1 2 3 3"},
    SCENE5("gup"),
};

// Two rows in succession may share a speaker, as 71..74 and 76..77 do around the battle at 75.
// They stay separate because line numbers restart with each speech and the drawing may change,
// here from mirrored to plain.
const std::vector<Row> kSakueRows = {
    {0, 7, "", D::None, "1 2' 2'' 2 3 4 5 6"},
    {8, 10, "bup", D::Plain, "1 2 3"},
    {11, 14, "bird", D::Plain, "1 2 3 4"},
    {15, 16, "bup", D::Plain, "1 2"},
    {17, 17, "gup", D::Mirrored, "1"},
    {18, 19, "bup", D::Plain, "1 2"},
    {20, 20, "gup", D::Mirrored, "1"},
    {21, 24, "bup", D::Plain, "1 2 3 4"},
    {25, 27, "gup", D::Mirrored, "1' 1 2"},
    {28, 30, "bup", D::Plain, "1 2 3"},
    {31, 31, "gup", D::Mirrored, "1"},
    {32, 32, "bup", D::Plain, "1"},
    {34, 35, "gup", D::Mirrored, "1' 1"},
    {36, 37, "bup", D::Plain, "1 1"},
    {40, 42, "bup", D::Plain, "1 2 3"},
    {43, 43, "kup", D::Mirrored, "1"},
    {44, 46, "bup", D::Plain, "1 2 3"},
    {47, 47, "kup", D::Mirrored, "1"},
    {48, 49, "bup", D::Plain, "1 2"},
    {50, 50, "kup", D::Mirrored, "1"},
    {51, 53, "bup", D::Plain, "1 2 3"},
    {55, 56, "kup", D::Mirrored, "1 1"},
    {60, 61, "bup", D::Plain, "1 2"},
    {62, 62, "jup", D::Mirrored, "1"},
    {63, 64, "bup", D::Plain, "1 2"},
    {65, 68, "jup", D::Mirrored, "1 2 3 4"},
    {69, 70, "bup", D::Plain, "1 2"},
    {71, 74, "jup", D::Mirrored, "1' 1 2 3"},
    {76, 77, "jup", D::Plain, "1 1"},
    {80, 81, "bup", D::Plain, "1 2"},
    {82, 82, "rup", D::Plain, "1"},
    {83, 84, "bup", D::Plain, "1 2"},
    {85, 86, "rup", D::Plain, "1 2"},
    {87, 87, "bup", D::Plain, "1"},
    {89, 91, "rup", D::Plain, "1 2 3"},
    {92, 95, "bup", D::Plain, "1 2 3 3"},
    SCENE5("bup"),
};

// The speaker "gup" is mirrored up to the battle at step 33 and plain from step 34. The pictures
// are also loaded differently for that stretch, see LoadPicturesOfStep.
const std::vector<Row> kKurosukeRows = {
    {0, 7, "", D::None, "1 2' 2'' 2 3 4 5 6"},
    {8, 9, "kup", D::Mirrored, "1 2"},
    {10, 11, "eup", D::Plain, "1 2"},
    {12, 12, "kup", D::Mirrored, "1"},
    {13, 13, "yup", D::Mirrored, "1"},
    {14, 15, "eup", D::Plain, "1 2"},
    {16, 16, "", D::None, "1"},
    {17, 20, "yup", D::Plain, "1' 1 2 3"},
    {21, 22, "gup", D::Mirrored10, "1 2"},
    {23, 23, "yup", D::Plain, "1"},
    {24, 25, "gup", D::Mirrored10, "1 2"},
    {26, 28, "kup", D::Plain, "1 2 3"},
    {29, 32, "gup", D::Mirrored10, "1 2 3 4"},
    {34, 34, "gup", D::Plain10, "1"},
    {35, 36, "kup", D::Plain, "1 1"},
    {40, 44, "kup", D::Plain, "1 2 3 4 5"},
    {45, 45, "rup", D::Plain, "1"},
    {46, 50, "kup", D::Plain, "1 2 3 4 5"},
    {51, 51, "rup", D::Plain, "1"},
    {52, 53, "kup", D::Plain, "1 2"},
    {55, 56, "rup", D::Plain, "1 1"},
    {60, 61, "kup", D::Plain, "1 2"},
    {62, 62, "bup", D::Mirrored, "1"},
    {63, 64, "kup", D::Plain, "1 2"},
    {65, 67, "bup", D::Mirrored, "1 2 3"},
    {68, 69, "kup", D::Plain, "1 2"},
    {70, 73, "bup", D::Mirrored, "1 2 3 4"},
    {74, 74, "kup", D::Plain, "1"},
    {76, 77, "bup", D::Mirrored, "1 1"},
    {80, 81, "kup", D::Plain, "1 2"},
    {82, 82, "jup", D::Mirrored, "1"},
    {83, 84, "kup", D::Plain, "1' 1"},
    {85, 86, "jup", D::Mirrored, "1 2"},
    {87, 87, "kup", D::Plain, "1"},
    {89, 91, "jup", D::Mirrored, "1 2 3"},
    {92, 95, "kup", D::Plain, "1 2 3 3"},
    SCENE5("kup"),
};

// Any character other than 1 or 2 gets the third table, so callers must stay within 1..3.
const std::vector<Row>& RowsOf(int character) {
    return character == 1 ? kToshiroRows : character == 2 ? kSakueRows : kKurosukeRows;
}

// Returns null for a step in a gap or past the last row. The pointer refers to a constant table
// and stays valid for the whole run.
const Row* RowAt(int character, int step) {
    for (const Row& row : RowsOf(character)) {
        if (step >= row.first && step <= row.last) return &row;
    }
    return nullptr;
}

// The table's "3''" at a step: 3 lines, the third in its second short form.
std::pair<int, int> TableLinesAt(const Row& row, int step) {
    std::vector<std::string> tokens;
    std::string token;
    // The loop has no condition of its own: the terminating zero must first close the last token,
    // and only then end the loop.
    for (const char* p = row.lines;; ++p) {
        if (*p == ' ' || *p == '\0') {
            tokens.push_back(token);
            token.clear();
            if (*p == '\0') break;
        } else {
            token += *p;
        }
    }
    // Tokens are indexed from the row's first step. at() throws if the row has fewer tokens than
    // steps, so a mistyped table fails the test instead of reading out of bounds.
    const std::string& t = tokens.at(static_cast<size_t>(step - row.first));
    const size_t marks = t.find('\'');
    const int count = std::stoi(t.substr(0, marks));
    // For "2''" the first mark is at index 1 of 3 characters, giving {2, 2}. Without a mark,
    // substr takes the whole token and the form is 0, the full line.
    return {count, marks == std::string::npos ? 0 : static_cast<int>(t.size() - marks)};
}

// Loads the pictures the driver has at a step, as the scene change or the last battle left them.
void LoadPicturesOfStep(int character, int step) {
    // Past the final battle at step 140 the pictures are those reloaded after battle 5.
    if (step > 140) {
        ReloadAfterBattle(character, 5);
    } else if (character == 3 && step > 33 && step < 40) {
        // Steps 34..39 follow this character's first battle, whose reload is used in place of the
        // scene's own load.
        ReloadAfterBattle(3, 1);
    } else {
        LoadSceneAssets(character, SceneOfStep(step));
    }
}

TEST_F(StoryTest, ScriptsMatchTheirTablesStepByStep) {
    for (int character = 1; character <= 3; ++character) {
        // Every speech of the tables is one speech of the script.
        EXPECT_EQ(ScriptOf(character).count, static_cast<int>(RowsOf(character).size()));
        // Step 155 lies one past the last row, so a script that runs on too long is caught as
        // well.
        for (int step = 0; step <= 155; ++step) {
            SCOPED_TRACE(::testing::Message() << "character " << character << " step " << step);
            const Row* row = RowAt(character, step);
            const Speech* speech = FindSpeech(character, step);
            // Speech and row must be present or absent together. A fatal assertion is needed
            // because both pointers are dereferenced below.
            ASSERT_EQ(speech != nullptr, row != nullptr);
            if (!row) continue;
            // The last step needs no check of its own: a speech that ended early or late would
            // disagree with the table at a neighbouring step.
            EXPECT_EQ(speech->first, row->first);
            EXPECT_EQ(speech->drawing, row->drawing);
            const ShownLines shown = LinesAt(*speech, step);
            EXPECT_EQ(std::make_pair(shown.count, shown.form), TableLinesAt(*row, step));
            // Narration has no portrait, so its slot is not looked up.
            if (row->drawing == D::None) continue;
            LoadPicturesOfStep(character, step);
            // Follows the speech's slot to the loaded handle and on to its path, so a right slot
            // filled with the wrong picture fails too.
            EXPECT_EQ(headless::ImagePath(imageHandles[speech->portraitSlot]),
                      std::string("DATA\\") + row->speaker + ".png");
        }
    }
}

// Measures text by rendering it through the SDL font code and reading the width of the surface, so
// the limits hold for real glyphs. Both sizes are opened once and reused for every line.
class TextWidth {
  public:
    TextWidth() {
        sdlrender::FontSpec normal;
        normal.size = 25;
        sdlrender::FontSpec large;
        large.size = 50;
        normal_ = fonts_.Open(normal);
        large_ = fonts_.Open(large);
    }
    // Must be checked before Of: the handles start at -1, and a negative one means that no font
    // was opened.
    bool Ready() const { return normal_ >= 0 && large_ >= 0; }
    // The width is read before the surface is freed here. Text that yields no surface measures 0.
    int Of(const std::string& text, bool large) {
        SDL_Surface* surface = fonts_.Render(large ? large_ : normal_, text, 0xffffff, 0, false);
        if (!surface) return 0;
        const int width = surface->w;
        SDL_FreeSurface(surface);
        return width;
    }

  private:
    sdlrender::TextFonts fonts_;
    int normal_ = -1;
    int large_ = -1;
};

// Every line form any step shows has words, ends inside the dialogue box at the real font, and
// a short form is the beginning of the longer forms of its line.
// The box (comment.png, 750 wide at x 25) has a 20-pixel rim on its right.
constexpr int kTextRight = 25 + 750 - 20;
// Parses the text straight from the source tree, so no game folder is needed. Lines are visited as
// the steps show them, and one that stays up over several steps is checked at each.
TEST(StoryText, EveryLineShownHasWordsThatFitAndGrowingLinesGrow) {
    ParseScenarioText(ReadSourceFile("assets/text/scenario.txt"));
    TextWidth width;
    ASSERT_TRUE(width.Ready()) << "the default face cannot be opened";
    for (int character = 1; character <= 3; ++character) {
        for (int step = 0; step <= 155; ++step) {
            const Speech* speech = FindSpeech(character, step);
            if (!speech) continue;
            const ShownLines shown = LinesAt(*speech, step);
            const char* section = SpeechSection(*speech, character);
            for (int line = 1; line <= shown.count; ++line) {
                SCOPED_TRACE(::testing::Message() << section << " " << speech->textId << "." << line
                                                  << " at step " << step);
                const int form = line == shown.count ? shown.form : 0;
                const std::string text = ScenarioLine(section, speech->textId, line, form);
                EXPECT_FALSE(text.empty());
                // This single line is measured at size 50, all others at 25.
                const bool large = character == 1 && step == 12 && line == 5;
                // Text starts at x 250 and must end by 755, which leaves 505 pixels for a line.
                EXPECT_LE(250 + width.Of(text, large), kTextRight) << text;
                if (form == 0) continue;
                // Each short form begins the longer forms of its line.
                std::vector<std::string> longer{ScenarioLine(section, speech->textId, line, 0)};
                // Form 1 is followed by form 2 and the whole line, form 2 by the whole line alone.
                if (form == 1) longer.push_back(ScenarioLine(section, speech->textId, line, 2));
                for (const std::string& grown : longer) {
                    // A line with a single short form, such as "1' 1", has no form 2, and that
                    // lookup reads as empty.
                    if (grown.empty()) continue;
                    // Sizes are in bytes and must differ strictly, so a step that adds nothing to
                    // the line fails.
                    EXPECT_GT(grown.size(), text.size());
                    EXPECT_EQ(grown.compare(0, text.size(), text), 0) << grown;
                }
            }
        }
    }
}

// The literal ends in sv to keep its length: as a plain C string it would stop at the nul byte in
// 0.5. It mixes a byte order mark, both kinds of line ending and a section that is opened twice.
TEST(StoryText, ReadsSectionsKeysAndShortForms) {
    ParseScenarioText(
        "\xEF\xBB\xBF# a comment\r\n"
        "0.1 before any section\r\n"
        "[heaven]\r\n"
        "0.1   - Heaven -  \r\n"
        "0.2' Above\r\n"
        "0.2'' Above the\r\n"
        "0.2 Above the clouds\r\n"
        "\r\n"
        "[credits]\n"
        "title.1 Made by us\n"
        "[heaven]\n"
        "0.3 \xC3\xA9t\xC3\xA9 \xE5\xA4\xA9\n"
        "0.4 broken \xC3(\n"
        "0.5 nul\0byte\n"
        "0.6"sv);
    // Spaces around the text are dropped, those inside it are kept.
    EXPECT_STREQ(ScenarioLine("heaven", 0, 1, 0), "- Heaven -");
    EXPECT_STREQ(ScenarioLine("heaven", 0, 2, 1), "Above");
    EXPECT_STREQ(ScenarioLine("heaven", 0, 2, 2), "Above the");
    EXPECT_STREQ(ScenarioLine("heaven", 0, 2, 0), "Above the clouds");
    // Comes from the second [heaven] block, which adds to the first one: 0.1 and 0.2 can still be
    // read.
    EXPECT_STREQ(ScenarioLine("heaven", 0, 3, 0), "\xC3\xA9t\xC3\xA9 \xE5\xA4\xA9");
    EXPECT_STREQ(ScenarioText("credits", "title.1"), "Made by us");
    // A line ahead of the first section header is not stored under the empty section name.
    EXPECT_STREQ(ScenarioText("", "0.1"), "");
    // Lines that are not text read as empty: the rest of the file is still read.
    EXPECT_STREQ(ScenarioLine("heaven", 0, 4, 0), "");
    // The key 0.6 has neither text nor a line ending after it.
    EXPECT_STREQ(ScenarioLine("heaven", 0, 6, 0), "");
    EXPECT_STREQ(ScenarioLine("hell", 0, 1, 0), "");
}

TEST(StoryText, MissingTruncatedOrGarbledFilesLeaveLinesEmpty) {
    const std::string real = ReadSourceFile("assets/text/scenario.txt");
    // ReadSourceFile gives an empty string when the file cannot be opened, and the cut cases below
    // would then prove nothing.
    ASSERT_FALSE(real.empty());
    std::string garbage(8192, '\0');
    // A fixed seed makes the garbage the same on every run. The unsigned arithmetic wraps, and
    // bits 16 to 23 of each value become the next byte.
    uint32_t seed = 12345;
    for (char& c : garbage) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    struct Case {
        const char* name;
        std::string contents;
        bool openingKept;  // the prologue's first line survives
    };
    // The order matters: "garbage" comes after cases that loaded the opening line and expects it
    // to be gone, so a load must replace the earlier text. The cut inside a character leaves two
    // bytes of a three-byte UTF-8 sequence.
    const Case cases[] = {
        {"missing", "", false},
        {"cut in half", real.substr(0, real.size() / 2), true},
        {"cut inside a character", real.substr(0, real.find("\xE2")) + "\xE2\x80", true},
        {"garbage", garbage, false},
        {"garbage after the text", real + garbage, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, which must be filled before the load and outlive it.
        GameFolder folder;
        // Empty contents stand for no file at all, not for an empty one.
        if (!c.contents.empty()) folder.Add("DATA/scenario.txt", c.contents);
        LoadScenarioText();
        EXPECT_STREQ(ScenarioLine("heaven", 0, 1, 0), c.openingKept ? "- Heaven -" : "");
        const char* last = ScenarioLine("boss", 141, 5, 0);  // the file's last line
        ASSERT_NE(last, nullptr);
        // Contents shorter than the real file must have lost its last line. Where garbage follows
        // the full text, that line's value is left open and only the pointer is checked.
        if (c.contents.size() < real.size()) {
            EXPECT_STREQ(last, "");
        }
    }
}

}  // namespace
