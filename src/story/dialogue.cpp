/*
 * Stages the story scenes around the battles, with the place, the actors in it, and the speaker's
 * portrait and lines, all chosen by character number and step number. The actors have no record of
 * their own: they borrow the fighters' x and y, which last from call to call, so a motion starts
 * from wherever the previous step, a hold or an after-battle placement left them. Within a frame
 * the sky and ground must come first because they fill the whole screen, then the dialogue, then
 * the dark overlay if the scene is to fade. Colours come from the shared storyColours, and
 * pictures from image slots that must already hold the scene's images.
 */
#include "story/dialogue.h"

#include <cstdint>

#include "fighters/state.h"
#include "platform/platform.h"
#include "scenery/look.h"
#include "scenery/painted_story.h"
#include "shell/assets.h"
#include "story/driver.h"
#include "story/scenario_text.h"
#include "story/scripts.h"

namespace {

constexpr int kTextX = 250;
// Multiplied by a line number that starts at 1, so the first line is at y 25 and the fifth at y
// 125.
constexpr int kLineSpacing = 25;
// Must match the default size the rest of the text uses, since DrawLines puts this value back
// after its one large line.
constexpr int kTextSize = 25;
constexpr int kLargeTextSize = 50;

// Returns a reference, so assigning to X1() moves fighters[0] itself; whatever else writes that
// fighter's position moves the actor too.
int16_t& X1() {
    return fighters[0].x;
}
int16_t& X2() {
    return fighters[1].x;
}
int16_t& Y2() {
    return fighters[1].y;
}

// Both ends count, so neighbouring ranges must not share a number: 8 to 39 is followed by 40 to
// 51.
bool In(int step, int first, int last) {
    return step >= first && step <= last;
}

// "by d while beyond v": moves toward the limit and stops once it is reached or passed.
void MoveUpTo(int16_t& value, int by, int limit) {
    // The test comes before the move, so a value can pass the limit by up to by - 1: from -34 in
    // fours toward 200 it reaches 198, then stops at 202.
    if (value < limit) value = static_cast<int16_t>(value + by);
}
void MoveDownTo(int16_t& value, int by, int limit) {
    if (value > limit) value = static_cast<int16_t>(value - by);
}

void FillScreen(uint32_t colour) {
    DrawRect(0, 0, 801, 601, colour, true);
}
void Strip(uint32_t colour) {
    DrawRect(0, 590, 801, 601, colour, true);
}

// --- motions ------------------------------------------------------------------------------

void MoveToshiroActors(int step) {
    // Starts the walk-in: from 800 to 200 at 8 a call takes 75 calls, shared among steps 8 to 39.
    if (step == 7) X2() = 800;
    if (In(step, 8, 39)) MoveDownTo(X2(), 8, 200);
    if (In(step, 40, 51)) MoveUpTo(X1(), 1, 600);
    // From the -34 set at hold step 57 this ends at 202, and step 61 then puts the actor on 200.
    if (step == 60 && X1() <= 200) X1() = static_cast<int16_t>(X1() + 4);
    if (step == 61) X1() = 200;
    if (In(step, 76, 77)) ++Y2();  // the beaten opponent sinks
    // The limit is 399, so 400 still moves once more: from 800 the actor stops at 396, and step 82
    // sets it to 400.
    if (step == 81) MoveDownTo(X2(), 4, 399);
    if (step == 82) X2() = 400;
    if (In(step, 91, 94)) ++Y2();
}

void MoveSakueActors(int step) {
    if (step == 7) X2() = 800;
    if (step == 16) MoveDownTo(X2(), 5, 300);
    // A gliding step is followed by one that sets the end position outright, so the next scene
    // starts right however many calls the glide was given.
    if (step == 17) X2() = 300;
    if (step == 40) {
        // From hold step 38's x -36 and y 600, x needs 74 calls to reach 260 but y only 25 to
        // reach 550, so the opponent is up well before the walk ends.
        MoveUpTo(X1(), 4, 260);
        MoveDownTo(Y2(), 2, 550);
    }
    if (In(step, 41, 42)) {
        X1() = 260;
        Y2() = 550;
    }
    if (In(step, 55, 56)) ++Y2();
    if (step == 60) MoveUpTo(X1(), 4, 200);
    // 202, not 200, is where the fours from -34 come to rest, so the actor does not jump back
    // here.
    if (step == 61) X1() = 202;
    if (step == 62) MoveDownTo(Y2(), 2, 400);
    if (In(step, 63, 64)) Y2() = 400;
    if (In(step, 65, 68)) {
        // Both have 150 to go, x from 450 and y from 400, so at 1 a call the opponent moves on a
        // diagonal and arrives on both axes together.
        MoveUpTo(X2(), 1, 600);
        MoveUpTo(Y2(), 1, 550);
    }
    if (In(step, 69, 70)) {
        X2() = 600;
        Y2() = 550;
    }
    if (In(step, 76, 77)) ++Y2();
    if (In(step, 80, 81)) MoveUpTo(X1(), 4, 100);
    if (step == 82) X1() = 100;
    if (In(step, 91, 94)) ++Y2();
}

void MoveKurosukeActors(int step) {
    // No actors are drawn at step 16, so this jump to the left edge is not seen.
    if (step == 16) X1() = -40;
    if (In(step, 17, 20)) MoveUpTo(X1(), 8, 400);
    if (In(step, 21, 22)) X2() = 400;
    if (step == 34) X2() = static_cast<int16_t>(X2() + 8);  // the opponent runs off
    // Step 34 adds 8 a call with no limit; this ends the run at 800.
    if (In(step, 35, 36)) X2() = 800;
    if (step == 45) MoveDownTo(X2(), 4, 500);
    if (In(step, 46, 50)) X2() = 500;
    if (In(step, 55, 56)) ++Y2();
    if (step == 60) MoveUpTo(X1(), 4, 200);
    if (step == 61) X1() = 200;
    if (step == 80) MoveUpTo(X1(), 3, 110);
    if (step == 81) {
        X1() = 120;
        MoveDownTo(X2(), 4, 500);
    }
    if (step == 82) X2() = 500;
    if (In(step, 91, 94)) ++Y2();
}

// --- actors drawn ---------------------------------------------------------------------------

void DrawToshiroActors(int step) {
    if (In(step, 8, 39)) {
        DrawImageSlot(6, 100, 520);
        // Slots 7 and 8 hang on the one X2, 50 apart, so they move as a pair.
        DrawImageSlot(7, X2() + 50, 520);
        DrawImageSlot(8, X2(), 520);
    } else if (In(step, 40, 54)) {
        DrawImageSlot(6, X1(), 520);
        DrawImageSlotMirrored(7, X1() - 25, 520);
    } else if (In(step, 55, 59)) {
        DrawImageSlot(6, X1(), 520);
        DrawImageSlotMirrored(7, X1() - 60, 520);
    } else if (In(step, 60, 79)) {
        DrawImageSlot(6, X1(), 520);
        DrawImageSlot(7, 450, Y2());
    } else if (In(step, 80, 99)) {
        // From step 80 the first actor stands at a fixed place and X1 is no longer read; only the
        // opponent moves.
        DrawImageSlot(6, 200, 550);
        DrawImageSlot(7, X2(), Y2());
    }
}

// Steps outside the ranges draw nobody. Hold steps 38, 57 and 78 fall in those gaps, so the new
// positions SetHoldActors gives there are not seen as a jump; widening a range would show it.
void DrawSakueActors(int step) {
    if (In(step, 8, 37)) {
        DrawImageSlotMirrored(6, 100, 550);
        DrawImageSlot(7, X2(), 550);
    } else if (In(step, 40, 56)) {
        DrawImageSlotMirrored(6, X1(), 550);
        DrawImageSlot(7, 334, Y2());
    } else if (In(step, 60, 77)) {
        DrawImageSlotMirrored(6, X1(), 550);
        DrawImageSlot(7, X2(), Y2());
    } else if (In(step, 80, 95)) {
        DrawImageSlotMirrored(6, X1(), 550);
        DrawImageSlot(7, 666, Y2());
    }
}

void DrawKurosukeActors(int step) {
    if (In(step, 8, 15)) {
        DrawImageSlotMirrored(7, 100, 520);
        DrawImageSlot(6, 400, 520);
        DrawImageSlot(8, 450, 520);
    } else if (In(step, 17, 36)) {
        DrawImageSlotMirrored(6, X1(), 520);
        DrawImageSlotMirrored(8, X1() - 50, 520);
        // Up to step 33 the opponent stands at 500 whatever X2 holds; from step 34 it follows X2
        // as it runs off.
        DrawImageSlot(9, step <= 33 ? 500 : X2(), 520);
    } else if (In(step, 40, 56)) {
        DrawImageSlotMirrored(6, 200, 520);
        DrawImageSlot(7, X2(), Y2());
    } else if (In(step, 60, 77)) {
        DrawImageSlotMirrored(6, X1(), 497);
        DrawImageSlot(7, 450, 497);
    } else if (In(step, 80, 95)) {
        DrawImageSlotMirrored(6, X1(), 517);
        DrawImageSlot(7, X2(), Y2());
    }
}

// --- sky and ground -------------------------------------------------------------------------

// The colour of the sky over the base colour at a step, or the base colour itself.
uint32_t SkyColour(int character, int step) {
    const StoryColours& c = storyColours;
    // The higher bound has to be tested first: the other way round, step 120 would get the sky
    // colour instead of the dark.
    if (step >= 116) return c.dark;
    if (step >= 100) return c.sky;
    switch (character) {
        case 1:
            if (In(step, 40, 59)) return c.orange;
            if (In(step, 60, 79)) return c.grey;
            return c.sky;
        case 2:
            if (In(step, 80, 95)) return c.white;
            return c.sky;
        default:
            if (In(step, 16, 36)) return c.sky;
            if (In(step, 40, 56)) return c.orange;
            if (In(step, 60, 77)) return c.dark;
            return c.grey;
    }
}

// Equal to what SkyColour falls back to for characters 1 to 3, so a step without a colour of its
// own needs only one fill.
uint32_t BaseColour(int character) {
    return character == 3 ? storyColours.grey : storyColours.sky;
}

// A step that no range covers gets no ground, only the sky already filled in.
void DrawGround(int character, int step) {
    const StoryColours& c = storyColours;
    switch (character) {
        case 1:
            if (In(step, 0, 7)) DrawImageSlot(4, 0, 525);
            if (In(step, 8, 79)) DrawImageSlot(5, 0, 525);
            if (In(step, 80, 99)) Strip(c.red);
            break;
        case 2:
            if (In(step, 0, 7)) DrawImageSlot(4, 0, 525);
            if (In(step, 8, 37) || In(step, 40, 56)) Strip(c.red);
            if (In(step, 60, 77)) {
                // A gap between the two pieces of ground shows the sky below.
                DrawRect(0, 590, 301, 601, c.red, true);
                DrawRect(500, 590, 801, 601, c.red, true);
            }
            if (In(step, 80, 95)) Strip(c.white);
            break;
        default:
            if (step == 16) DrawImageSlot(10, 0, 525);
            if (In(step, 17, 36)) DrawImageSlot(4, 0, 525);
            if (In(step, 40, 56)) DrawImageSlot(5, 0, 525);
            if (In(step, 60, 77)) {
                DrawImageSlot(4, 0, 450);
                // Goes on after slot 4, so it covers that picture wherever the two overlap.
                DrawImageSlot(5, 0, 0);
            }
            if (In(step, 80, 95)) DrawImageSlot(4, 0, 525);
            break;
    }
}

// --- the speech -----------------------------------------------------------------------------

void DrawPortrait(const Speech& speech) {
    const int slot = speech.portraitSlot;
    switch (speech.drawing) {
        case PortraitDrawing::None:
            break;
        case PortraitDrawing::Plain:
            DrawImageSlot(slot, 25, 11);
            break;
        case PortraitDrawing::Mirrored:
            DrawImageSlotMirrored(slot, 25, 11);
            break;
        case PortraitDrawing::Plain10:
            DrawImageSlot(slot, 25, 10);
            break;
        case PortraitDrawing::Mirrored10:
            DrawImageSlotMirrored(slot, 25, 10);
            break;
        case PortraitDrawing::BossBox:
            DrawImageSlotStretched(slot, 25, 11, 228, 210);
            break;
    }
}

void DrawLines(const Speech& speech, int character, int step) {
    const ShownLines shown = LinesAt(speech, step);
    const char* section = SpeechSection(speech, character);
    for (int line = 1; line <= shown.count; ++line) {
        const int form = line == shown.count ? shown.form : 0;
        const char* text = ScenarioLine(section, speech.textId, line, form);
        // Toshiro's first scene ends its opening speech with one line twice the size.
        const bool large = character == 1 && step == 12 && line == 5;
        // The default font size outlasts this call, so it is put back right after the line;
        // otherwise later text would be large too.
        if (large) SetDefaultFontSize(kLargeTextSize);
        DrawText(kTextX, kLineSpacing * line, text, storyColours.dark, 0);
        if (large) SetDefaultFontSize(kTextSize);
    }
}

}  // namespace

// Moves by a fixed amount per call, not by elapsed time, so it should run once per frame: a second
// call in the same frame would double the speed. A character other than 1 to 3 moves nobody.
void MoveActors(int character, int step) {
    switch (character) {
        case 1:
            MoveToshiroActors(step);
            break;
        case 2:
            MoveSakueActors(step);
            break;
        case 3:
            MoveKurosukeActors(step);
            break;
        default:
            break;
    }
}

// Places the actors for the scene that follows a hold step, and writes only the coordinates that
// scene needs; the others keep their values.
void SetHoldActors(int character, int holdStep) {
    // Character and step in one number: character 2 at hold step 38 gives 2038. The step must stay
    // below 1000 or the keys would run together.
    switch (character * 1000 + holdStep) {
        case 1057:
            X1() = -34, Y2() = 520;
            break;
        case 1078:
            X2() = 800, Y2() = 550;
            break;
        case 2038:
            Y2() = 600, X1() = -36;
            break;
        case 2057:
            Y2() = 600, X1() = -34, X2() = 450;
            break;
        case 2078:
            Y2() = 550, X1() = -40;
            break;
        case 3037:
            Y2() = 520, X2() = 800;
            break;
        case 3057:
            X1() = -36;
            break;
        case 3078:
            Y2() = 517, X1() = -40, X2() = 800;
            break;
        default:
            break;
    }
}

// Sets the actors' positions again after a battle, since they share x and y with the fighters.
// Many values are where the motions before it ended, so a changed end position there may need the
// same change here.
void SetActorsAfterBattle(int character, int battleNumber) {
    // Character, then battle: character 2 after battle 3 gives 23, whose 202, 600 and 550 are the
    // ends reached at steps 61, 69 and 70.
    switch (character * 10 + battleNumber) {
        case 11:
            X1() = -34, X2() = 200;
            break;
        case 12:
            X1() = 600;
            break;
        case 13:
            X1() = 200, Y2() = 520;
            break;
        case 14:
            X2() = 400, Y2() = 550;
            break;
        case 21:
            X2() = 200;
            break;
        case 22:
            X1() = 260, Y2() = 550;
            break;
        case 23:
            X1() = 202, X2() = 600, Y2() = 550;
            break;
        case 24:
            X1() = 100;
            break;
        case 31:
            X1() = 400, X2() = 450;
            break;
        case 32:
            X1() = 200, X2() = 500, Y2() = 520;
            break;
        case 33:
            X1() = 200;
            break;
        case 34:
            X2() = 500, Y2() = 517;
            break;
        default:
            break;
    }
}

void DrawSkyAndGround(int character, int step) {
    // When the painted look draws no place for this step, the flat colours below take over.
    if (PaintedLook() && DrawPaintedStoryPlace(character, step)) return;
    FillScreen(BaseColour(character));
    const uint32_t sky = SkyColour(character, step);
    // Character 1 at step 45 gets the sky colour, then orange over it; at step 8 both are the same
    // and the second fill is skipped.
    if (sky != BaseColour(character)) FillScreen(sky);
    if (step < 100) DrawGround(character, step);
}

// Draws over what DrawSkyAndGround left, back to front: slot 0, the actors, then the portrait and
// the words.
void DrawDialogue(int character, int step) {
    DrawImageSlot(0, 25, 10);
    switch (character) {
        case 1:
            DrawToshiroActors(step);
            break;
        case 2:
            DrawSakueActors(step);
            break;
        case 3:
            DrawKurosukeActors(step);
            break;
        default:
            break;
    }
    const Speech* speech = FindSpeech(character, step);
    // A step without a speech still shows slot 0 and the actors.
    if (!speech) return;
    // A narration has no speaker: the painted look shows the place there instead.
    if (speech->drawing == PortraitDrawing::None && PaintedLook()) {
        DrawPaintedVignette(character, step);
    }
    DrawPortrait(*speech);
    DrawLines(*speech, character, step);
}

// Darkens what is already drawn, so it comes after the scene. The blend mode stays set until
// changed, hence the reset, without which later drawing would be blended too.
void DrawDarkOverlay(int level) {
    SetBlendMode(kBlendAlpha, level);
    FillScreen(storyColours.dark);
    SetBlendMode(kBlendNone, 0);
}

// Relies on no blend mode being in force, as DrawDarkOverlay leaves it, to hide the scene
// completely.
void DrawDarkScreen() {
    FillScreen(storyColours.dark);
}
