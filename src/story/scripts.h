// The three story scripts as data: every speech with its steps, its speaker's portrait and how it
// is drawn, and how many lines show at each of its steps.
#pragma once

#include <cstdint>

// How a speech's portrait is drawn over the dialogue box.
enum class PortraitDrawing : uint8_t {
    None,        // narration: no portrait
    Plain,       // unflipped at (25, 11)
    Mirrored,    // flipped left-right at (25, 11)
    Plain10,     // unflipped at (25, 10)
    Mirrored10,  // flipped at (25, 10)
    BossBox,     // the boss's picture stretched into the portrait box
};

struct Speech {
    int16_t first;  // first and last step the speech covers
    int16_t last;
    int8_t portraitSlot;  // image slot of the speaker's portrait in this scene; -1 narration
    PortraitDrawing drawing;
    // Visible lines at each step, one token per step: "2" shows lines 1 and 2; "2'" and "2''"
    // show line 2 in its first and second short form (a growing line).
    const char* lines;
    const char* section;  // where its words are in the scenario text ("" = the protagonist's)
    int16_t textId;       // key of its words: usually its first step
};

// What one step of a speech shows: lines 1..count, line `count` in form `form` (0 the full
// line, 1 and 2 the short forms of a growing line).
struct ShownLines {
    int count;
    int form;
};

// The speech that covers the step in the character's script (1 Toshiro, 2 Sakue, 3 Kurosuke),
// or nullptr for a step that shows no speech.
const Speech* FindSpeech(int character, int step);
ShownLines LinesAt(const Speech& speech, int step);
// The scenario-text section of a speech's words in the character's story.
const char* SpeechSection(const Speech& speech, int character);
// The text section of the character's own words: "toshiro", "sakue" or "kurosuke".
const char* CharacterSection(int character);

// Every speech of a script, in step order (for checks over the whole script).
struct Script {
    const Speech* speeches;
    int count;
};
Script ScriptOf(int character);
