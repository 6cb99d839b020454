#include "story/staff_roll.h"

#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "story/scenario_text.h"
#include "story/staff_roll_timeline.h"

int16_t staffRollAlpha;

namespace {

constexpr int kSlideStep = 2;
constexpr int kFadeStep = 3;
constexpr int kCrossFadeTop = 252;  // a cross-fading text shows at 252 - level
constexpr int kNoteDy = 40;         // notes sit under their entry
// The part of a fighter's body box that stands on a platform.
constexpr int kFeetLeft = 12;
constexpr int kFeetRight = 22;
constexpr int kBodyHeight = 40;

// The credits are read from the game's text file when the first roll starts, unless something
// (a story played earlier) has read it already.
void StartRoll() {
    staffRollAlpha = 0;
    if (*ScenarioText(kCreditsSection, "maker") == '\0') LoadScenarioText();
}

void ApplyPositions(const RollPositions& row) {
    const int16_t xs[3] = {row.x7, row.x8, row.x9};
    for (int i = 0; i < 3; ++i) {
        if (xs[i] != kKeep) platforms[7 + i].x = xs[i];
    }
    if (row.level != kKeep) staffRollAlpha = row.level;
    if (row.clear8And9) {
        for (int record : {8, 9}) {
            platforms[record].drawY = platforms[record].topY = platforms[record].width = 0;
        }
    }
}

int RowX(const RollRow& row) {
    return row.xRecord == kNoRecord ? row.x : platforms[row.xRecord].x + row.x;
}

void DrawRowText(const RollRow& row) {
    const RollText& text = RollTexts()[row.text];
    const uint32_t white = MakeColor(255, 255, 255);
    const int x = RowX(row);
    const char* words = text.heading ? text.heading : ScenarioText(kCreditsSection, text.key);
    switch (text.font) {
        case RollFont::Large:
            DrawTextWithFont(x, row.y, words, white, fontLarge, 0, false);
            break;
        case RollFont::Medium:
            DrawTextWithFont(x, row.y, words, white, fontMedium, 0, false);
            break;
        case RollFont::Entry:
            DrawText(x, row.y, words, white, 0);
            break;
    }
    if (text.noteKey) {
        DrawTextWithFont(x + text.noteDx, row.y + kNoteDy,
                         ScenarioText(kCreditsSection, text.noteKey), white, fontSmall, 0, false);
    }
}

void DrawBlended(const RollRow& row, int level) {
    SetBlendMode(kBlendAlpha, level);
    DrawRowText(row);
    SetBlendMode(kBlendNone, 0);
}

// A fighter standing on the record (feet on its surface and over its span, as the platform step
// saw it this frame) moves with it. The span matters where two texts at one height slide in
// opposite directions: a fighter rides the one under it, not both.
void Carry(const Platform& before, int step) {
    for (Fighter& f : fighters) {
        const bool standing = f.floorY == before.topY && f.y + kBodyHeight == before.topY;
        const bool over =
            before.x <= f.x + kFeetRight && f.x + kFeetLeft <= before.x + before.width;
        if (standing && over) f.x = static_cast<int16_t>(f.x + step);
    }
}

void Slide(const RollRow& row, int step) {
    Platform& record = platforms[row.xRecord];
    const Platform before = record;
    record.x = static_cast<int16_t>(record.x + step);
    Carry(before, step);
}

void WriteRecord(const RollRow& row) {
    if (row.write == RecordWrite::None) return;
    Platform& record = platforms[row.record];
    if (row.write == RecordWrite::Place) record.x = row.x;
    const bool cleared = row.write == RecordWrite::Clear;
    record.drawY = record.topY = cleared ? 0 : row.top;
    record.width = cleared ? 0 : row.width;
}

void RunRow(const RollRow& row) {
    if (row.startLevel != kKeep && fieldClock == row.first) staffRollAlpha = row.startLevel;
    switch (row.act) {
        case RollAct::FadeIn:
            staffRollAlpha = static_cast<int16_t>(staffRollAlpha + kFadeStep);
            DrawBlended(row, staffRollAlpha);
            break;
        case RollAct::FadeOut:
            staffRollAlpha = static_cast<int16_t>(staffRollAlpha - kFadeStep);
            DrawBlended(row, staffRollAlpha);
            break;
        case RollAct::FinalFade:
            staffRollAlpha = static_cast<int16_t>(staffRollAlpha - 1);
            DrawBlended(row, staffRollAlpha);
            break;
        case RollAct::FadeAlong:
            DrawBlended(row, staffRollAlpha);
            break;
        case RollAct::CrossFadeIn:
            DrawBlended(row, kCrossFadeTop - staffRollAlpha);
            break;
        case RollAct::Opaque:
        case RollAct::Still:
            DrawRowText(row);
            break;
        case RollAct::SlideLeft:
        case RollAct::SlideRight:
            DrawRowText(row);
            Slide(row, row.act == RollAct::SlideLeft ? -kSlideStep : kSlideStep);
            break;
    }
    WriteRecord(row);
}

}  // namespace

void DrawStaffRoll() {
    const int16_t frame = fieldClock;
    if (frame == 1) StartRoll();
    for (const RollPositions& row : RollPositionRows()) {
        if (row.frame == frame) ApplyPositions(row);
    }
    for (const RollRow& row : RollRows()) {
        if (row.first <= frame && frame <= row.last) RunRow(row);
    }
}
