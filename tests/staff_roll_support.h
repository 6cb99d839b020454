// Field 9 with the staff roll: the roll run frame by frame as the battle loop runs it, with or
// without the fighter steps of each frame.
#pragma once

#include <string>

#include "battle_support.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "story/scenario_text.h"
#include "story/staff_roll.h"

class StaffRollTest : public FighterTest {
  protected:
    static constexpr int kLarge = 11, kMedium = 12, kSmall = 13;

    void SetUp() override {
        FighterTest::SetUp();
        UseField(9);
        fontLarge = kLarge;
        fontMedium = kMedium;
        fontSmall = kSmall;
        ParseScenarioText(kCredits);
        // Both fighters stand on the ground, out of the roll's way.
        Stand(Place(0, 1, 100), 560);
        Stand(Place(1, 2, 666), 560);
    }

    static Fighter& Stand(Fighter& f, int surface) {
        f.floorY = static_cast<int16_t>(surface);
        f.y = static_cast<int16_t>(surface - 40);
        return f;
    }

    // The roll alone, up to and including the frame.
    void RollTo(int frame) {
        while (fieldClock < frame) {
            ++fieldClock;
            DrawStaffRoll();
        }
    }
    // Battle frames: the fighter steps, the clock, then the roll.
    void BattleFrame() {
        Frame();
        ++fieldClock;
        DrawStaffRoll();
    }
    // Runs one roll frame with the call log on and returns what it drew.
    const std::vector<headless::Call>& LoggedRollFrame() {
        headless::ClearCallLog();
        headless::EnableCallLog(true);
        RollTo(fieldClock + 1);
        headless::EnableCallLog(false);
        return headless::CallLog();
    }

    static constexpr const char* kCredits =
        "[credits]\n"
        "graphics GFX\n"
        "graphics.note gfx note\n"
        "titlepicture PHOTO\n"
        "titlepicture.note photo note\n"
        "cast1 C1\ncast2 C2\ncast3 C3\ncast4 C4\n"
        "debug1 D1\ndebug2 D2\ndebug8 D8\n"
        "maker MAKER\n";
};

inline bool IsText(const headless::Call& call) {
    return call.kind == headless::CallKind::Text || call.kind == headless::CallKind::TextWithFont;
}
