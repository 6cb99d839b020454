// The staff roll's timeline: which text does what in which frames, where it is drawn, and which
// platform record it writes. Everything the roll does is a function of the frame number.
#pragma once

#include <cstdint>
#include <span>

// How a text behaves in the frames of a row.
enum class RollAct : uint8_t {
    FadeIn,       // the level rises by 3, the text is drawn at it
    FadeOut,      // the level falls by 3, the text is drawn at it
    FadeAlong,    // drawn at the level as it is (a second text fading with the first)
    CrossFadeIn,  // drawn at 252 - level: shows up while the other text fades out
    FinalFade,    // the level falls by 1, the text is drawn at it
    Opaque,       // drawn without blending
    Still,        // drawn without blending at its record's x
    SlideLeft,    // drawn at its record's x, which then moves 2 to the left
    SlideRight,   // drawn at its record's x, which then moves 2 to the right
};

enum class RollFont : uint8_t { Large, Medium, Entry };

// One text of the roll: a heading written here, or an entry (and its note) from the credits
// section of the game's text file.
struct RollText {
    const char* heading;  // nullptr: the text is the entry `key`
    const char* key;
    const char* noteKey;  // nullptr: no note
    RollFont font;        // Entry: the default font
    int16_t noteDx;       // the note is drawn at (x + noteDx, y + 40)
};

// What a row writes into a platform record each frame.
enum class RecordWrite : uint8_t {
    None,
    Clear,    // both y fields and the width 0; x stays
    Place,    // x (the row's x), both y fields and the width
    Surface,  // both y fields and the width; x is the one the record has
};

constexpr int16_t kKeep = INT16_MIN;  // a value a row or positions row leaves as it is
constexpr int8_t kNoRecord = -1;

struct RollRow {
    int16_t first, last;  // frames, inclusive
    RollAct act;
    int8_t text;     // index into RollTexts()
    int8_t xRecord;  // drawn at this record's x + x (and slides move it); kNoRecord: at x
    int16_t x, y;
    RecordWrite write;
    int8_t record;
    int16_t top, width;
    int16_t startLevel;  // the level set on the row's first frame before it runs, or kKeep
};

// A positions row: set before any text of its frame runs.
struct RollPositions {
    int16_t frame;
    int16_t x7, x8, x9;  // record x values, or kKeep
    int16_t level;       // or kKeep
    bool clear8And9;
};

std::span<const RollText> RollTexts();
// In the order they run within a frame: where two rows share a frame, the earlier one runs first.
std::span<const RollRow> RollRows();
std::span<const RollPositions> RollPositionRows();

// The section of the game's text file that holds the credit entries and notes.
inline constexpr const char* kCreditsSection = "credits";
