/*
 * Turns a character and a story step into what the dialogue box shows. Each story is one constant
 * table of speeches: a caller finds the row that covers the step, then passes that row and the
 * same step on to learn how many lines are visible and which text section holds the words. The
 * closing scene is spliced into the three tables by a macro, so its steps and line counts are the
 * same in each story. Nothing here changes at run time.
 */
#include "story/scripts.h"

#include <array>

namespace {

using D = PortraitDrawing;

// Portrait slots: 1 is always the protagonist; the others are per scene (see the scene table in
// story/scenes.cpp): in scenes 2 to 4 the one other speaker is in slot 3.
constexpr int8_t kNone = -1;
constexpr int8_t kHero = 1;
// Rows of the first scene write their slots as bare numbers instead, because several speakers
// share that scene: Kurosuke's uses slots 2, 3 and 5.
constexpr int8_t kOther = 3;
constexpr int8_t kBossPicture = 7;

// The fifteen boss steps 121 to 135 keep the fourth line shown while the shots fly.
#define FLIGHT_STEPS "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"

// Scene 5 is the same in every story; the boss's words are shared, the protagonist's are not.
#define FINAL_SCENE                                                                             \
    {100, 103, kHero, D::Plain, "1 2 3 4", "", 100}, {105, 105, kHero, D::Plain, "1", "", 105}, \
        {117, 117, kHero, D::Plain, "1", "", 117},                                              \
        {118, 138, kBossPicture, D::BossBox, "1 2 3 " FLIGHT_STEPS " 5 6 7", "boss", 118},      \
        {139, 139, kHero, D::Plain, "1", "", 139},                                              \
        {141, 141, kBossPicture, D::BossBox, "1", "boss", 141},                                 \
        {142, 147, kBossPicture, D::BossBox, "2 3 4 5' 5'' 5", "boss", 141}, {                  \
        153, 154, kHero, D::Plain, "1 2", "", 153                                               \
    }

// Toshiro's scene 1: kup in slot 2, yup in slot 3.
constexpr Speech kToshiro[] = {
    {0, 7, kNone, D::None, "1 2' 2'' 2 3 4 5 6", "heaven", 0},
    {8, 12, 3, D::Mirrored, "1 2 3 4 5", "", 8},  // line 5 in the large size
    {13, 15, kHero, D::Plain, "1 2 3", "", 13},
    {16, 20, 3, D::Mirrored, "1 2 3' 3 4", "", 16},
    {21, 22, kNone, D::None, "1 2", "", 21},
    {23, 25, kHero, D::Plain, "1 2 3", "", 23},
    {26, 28, 2, D::Mirrored, "1 2 3", "", 26},
    {29, 32, kHero, D::Plain, "1 2 3 4", "", 29},
    {34, 34, 2, D::Mirrored, "1", "", 34},
    {35, 36, kHero, D::Plain, "1 1", "", 35},
    {40, 42, kOther, D::Plain, "1 2 3", "", 40},
    {43, 46, kHero, D::Plain, "1 2 3 4", "", 43},
    {47, 50, kOther, D::Plain, "1 2 3 4", "", 47},
    {51, 51, kHero, D::Plain, "1", "", 51},
    {52, 53, kOther, D::Plain, "1 2", "", 52},
    {55, 56, kOther, D::Plain, "1 1", "", 55},
    {60, 61, kHero, D::Plain, "1 2", "", 60},
    {62, 62, kOther, D::Mirrored, "1", "", 62},
    {63, 64, kHero, D::Plain, "1 2", "", 63},
    {65, 68, kOther, D::Mirrored, "1 2 3 4", "", 65},
    {69, 69, kHero, D::Plain, "1", "", 69},
    {70, 73, kOther, D::Mirrored, "1' 1 2 3", "", 70},
    {74, 74, kHero, D::Plain, "1", "", 74},
    {76, 77, kOther, D::Mirrored, "1 1", "", 76},
    {80, 81, kHero, D::Plain, "1 2", "", 80},
    {82, 82, kOther, D::Mirrored, "1", "", 82},
    {83, 84, kHero, D::Plain, "1 2", "", 83},
    {85, 86, kOther, D::Mirrored, "1 2", "", 85},
    {87, 87, kHero, D::Plain, "1", "", 87},
    {89, 91, kOther, D::Mirrored, "1 2 3", "", 89},
    {92, 95, kHero, D::Plain, "1 2 3 3", "", 92},
    FINAL_SCENE,
};

// Sakue's scene 1: gup in slot 2, the bird in slot 3.
constexpr Speech kSakue[] = {
    {0, 7, kNone, D::None, "1 2' 2'' 2 3 4 5 6", "heaven", 0},
    {8, 10, kHero, D::Plain, "1 2 3", "", 8},
    {11, 14, 3, D::Plain, "1 2 3 4", "", 11},
    {15, 16, kHero, D::Plain, "1 2", "", 15},
    {17, 17, 2, D::Mirrored, "1", "", 17},
    {18, 19, kHero, D::Plain, "1 2", "", 18},
    {20, 20, 2, D::Mirrored, "1", "", 20},
    {21, 24, kHero, D::Plain, "1 2 3 4", "", 21},
    {25, 27, 2, D::Mirrored, "1' 1 2", "", 25},
    {28, 30, kHero, D::Plain, "1 2 3", "", 28},
    {31, 31, 2, D::Mirrored, "1", "", 31},
    {32, 32, kHero, D::Plain, "1", "", 32},
    {34, 35, 2, D::Mirrored, "1' 1", "", 34},
    {36, 37, kHero, D::Plain, "1 1", "", 36},
    {40, 42, kHero, D::Plain, "1 2 3", "", 40},
    {43, 43, kOther, D::Mirrored, "1", "", 43},
    {44, 46, kHero, D::Plain, "1 2 3", "", 44},
    {47, 47, kOther, D::Mirrored, "1", "", 47},
    {48, 49, kHero, D::Plain, "1 2", "", 48},
    {50, 50, kOther, D::Mirrored, "1", "", 50},
    {51, 53, kHero, D::Plain, "1 2 3", "", 51},
    {55, 56, kOther, D::Mirrored, "1 1", "", 55},
    {60, 61, kHero, D::Plain, "1 2", "", 60},
    {62, 62, kOther, D::Mirrored, "1", "", 62},
    {63, 64, kHero, D::Plain, "1 2", "", 63},
    {65, 68, kOther, D::Mirrored, "1 2 3 4", "", 65},
    {69, 70, kHero, D::Plain, "1 2", "", 69},
    {71, 74, kOther, D::Mirrored, "1' 1 2 3", "", 71},
    {76, 77, kOther, D::Plain, "1 1", "", 76},
    {80, 81, kHero, D::Plain, "1 2", "", 80},
    {82, 82, kOther, D::Plain, "1", "", 82},
    {83, 84, kHero, D::Plain, "1 2", "", 83},
    {85, 86, kOther, D::Plain, "1 2", "", 85},
    {87, 87, kHero, D::Plain, "1", "", 87},
    {89, 91, kOther, D::Plain, "1 2 3", "", 89},
    {92, 95, kHero, D::Plain, "1 2 3 3", "", 92},
    FINAL_SCENE,
};

// Kurosuke's scene 1: yup in slot 2, eup in slot 3, gup in slot 5.
constexpr Speech kKurosuke[] = {
    {0, 7, kNone, D::None, "1 2' 2'' 2 3 4 5 6", "hell", 0},
    {8, 9, kHero, D::Mirrored, "1 2", "", 8},
    {10, 11, 3, D::Plain, "1 2", "", 10},
    {12, 12, kHero, D::Mirrored, "1", "", 12},
    {13, 13, 2, D::Mirrored, "1", "", 13},
    {14, 15, 3, D::Plain, "1 2", "", 14},
    {16, 16, kNone, D::None, "1", "", 16},
    {17, 20, 2, D::Plain, "1' 1 2 3", "", 17},
    {21, 22, 5, D::Mirrored10, "1 2", "", 21},
    {23, 23, 2, D::Plain, "1", "", 23},
    {24, 25, 5, D::Mirrored10, "1 2", "", 24},
    {26, 28, kHero, D::Plain, "1 2 3", "", 26},
    {29, 32, 5, D::Mirrored10, "1 2 3 4", "", 29},
    {34, 34, 5, D::Plain10, "1", "", 34},
    {35, 36, kHero, D::Plain, "1 1", "", 35},
    {40, 44, kHero, D::Plain, "1 2 3 4 5", "", 40},
    {45, 45, kOther, D::Plain, "1", "", 45},
    {46, 50, kHero, D::Plain, "1 2 3 4 5", "", 46},
    {51, 51, kOther, D::Plain, "1", "", 51},
    {52, 53, kHero, D::Plain, "1 2", "", 52},
    {55, 56, kOther, D::Plain, "1 1", "", 55},
    {60, 61, kHero, D::Plain, "1 2", "", 60},
    {62, 62, kOther, D::Mirrored, "1", "", 62},
    {63, 64, kHero, D::Plain, "1 2", "", 63},
    {65, 67, kOther, D::Mirrored, "1 2 3", "", 65},
    {68, 69, kHero, D::Plain, "1 2", "", 68},
    {70, 73, kOther, D::Mirrored, "1 2 3 4", "", 70},
    {74, 74, kHero, D::Plain, "1", "", 74},
    {76, 77, kOther, D::Mirrored, "1 1", "", 76},
    {80, 81, kHero, D::Plain, "1 2", "", 80},
    {82, 82, kOther, D::Mirrored, "1", "", 82},
    {83, 84, kHero, D::Plain, "1' 1", "", 83},
    {85, 86, kOther, D::Mirrored, "1 2", "", 85},
    {87, 87, kHero, D::Plain, "1", "", 87},
    {89, 91, kOther, D::Mirrored, "1 2 3", "", 89},
    {92, 95, kHero, D::Plain, "1 2 3 3", "", 92},
    FINAL_SCENE,
};

#undef FINAL_SCENE
#undef FLIGHT_STEPS

// Indexed by character - 1, so the order must stay the one the character numbers have, and the
// same as in kSections below. The sizes come from the arrays, so a row can be added without
// touching a count.
constexpr std::array<Script, 3> kScripts{{
    {kToshiro, static_cast<int>(std::size(kToshiro))},
    {kSakue, static_cast<int>(std::size(kSakue))},
    {kKurosuke, static_cast<int>(std::size(kKurosuke))},
}};

constexpr std::array<const char*, 3> kSections{"toshiro", "sakue", "kurosuke"};

}  // namespace

// A character outside 1 to 3 gets an empty script, not an error: with a count of 0 the search in
// FindSpeech never starts and the null pointer is not read.
Script ScriptOf(int character) {
    if (character < 1 || character > 3) return {nullptr, 0};
    return kScripts[character - 1];
}

// Scans the script from its start and returns a pointer into the constant table, which stays valid
// for the whole run. The ranges within a script do not overlap, so at most one row fits. For
// Toshiro, step 10 finds the row 8 to 12, while step 33 lies between 29 to 32 and 34 and gives
// nullptr.
const Speech* FindSpeech(int character, int step) {
    const Script script = ScriptOf(character);
    for (int i = 0; i < script.count; ++i) {
        const Speech& speech = script.speeches[i];
        if (step >= speech.first && step <= speech.last) return &speech;
    }
    return nullptr;
}

// Expects a step inside the speech, as FindSpeech matched it. In the opening speech step 1 reads
// "2'" as count 2, form 1, step 2 reads "2''" as form 2, and step 3 reads "2" as the full line. In
// the boss's speech from 118, step 136 skips 18 tokens (1 2 3 and the fifteen 4s) and lands on 5.
ShownLines LinesAt(const Speech& speech, int step) {
    // Walk to the step's token: tokens are separated by single spaces.
    const char* p = speech.lines;
    // The step's distance from the first one is the number of tokens to pass. The test on *p stops
    // the walk at the end of the string, so a list with too few tokens yields 0 lines instead of a
    // read past its end.
    for (int skip = step - speech.first; skip > 0 && *p; --skip) {
        while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    ShownLines shown{0, 0};
    while (*p >= '0' && *p <= '9') shown.count = shown.count * 10 + (*p++ - '0');
    // The apostrophes follow directly after the number, so counting them gives the form; a token
    // without them keeps form 0.
    while (*p == '\'') {
        ++shown.form;
        ++p;
    }
    return shown;
}

// Gives an empty name for a character outside 1 to 3, matching the empty script such a character
// has.
const char* CharacterSection(int character) {
    if (character < 1 || character > 3) return "";
    return kSections[character - 1];
}

// An empty section means the protagonist's section even when someone else speaks: Toshiro's step 8
// shows the portrait in slot 3, yet its words are under "toshiro". A named section such as "boss"
// wins over the character, which is how the three stories share the boss's words.
const char* SpeechSection(const Speech& speech, int character) {
    return speech.section[0] != '\0' ? speech.section : CharacterSection(character);
}
