/*
 * Turns Enter or Start into single presses and holds a battle until a press, Escape or a closed
 * window ends the pause. PauseButtonPressed keeps its last reading in heldBefore across calls, so
 * the press that opened the pause is not taken for the one that ends it.
 */
#include "battle/pause.h"

#include "platform/platform.h"
#include "shell/globals.h"
#include "shell/pacing.h"

namespace {

// Start is joypad button 10 on both joypads; the player's button order never moves it.
constexpr uint32_t kPadBitStart = 1u << 13;

bool heldBefore = true;

bool PauseButtonHeld() {
    return IsKeyDown(kKeyEnter) ||
           ((ReadPadState(kPadJoypad1) | ReadPadState(kPadJoypad2)) & kPadBitStart) != 0;
}

void DrawPausePicture() {
    // Black at 150 of 255 brings white down to 105. Blending is then turned off so that the text
    // comes out at full strength.
    SetBlendMode(kBlendAlpha, 150);
    DrawRect(0, 0, 801, 601, MakeColor(0, 0, 0), true);
    SetBlendMode(kBlendNone, 255);
    const int large = CreateFontToHandle(nullptr, 64, -1, -1, -1, -1, false);
    const int small = CreateFontToHandle(nullptr, 26, -1, -1, -1, -1, false);
    const uint32_t edge = MakeColor(0, 0, 0);
    DrawTextWithFont(300, 220, "Paused", MakeColor(255, 255, 255), large, edge, false);
    DrawTextWithFont(286, 320, "Enter or Start: go on", MakeColor(255, 230, 120), small, edge,
                     false);
    DrawTextWithFont(266, 362, "Escape: leave the battle", MakeColor(200, 200, 210), small, edge,
                     false);
}

}  // namespace

bool PauseButtonPressed() {
    const bool held = PauseButtonHeld();
    const bool pressed = held && !heldBefore;
    heldBefore = held;
    return pressed;
}

void ForgetPauseButton() {
    heldBefore = true;
}

PauseEnd RunPause(FramePacer& pacer) {
    PauseSound(true);
    DrawPausePicture();
    PresentFrame();
    PauseEnd end = PauseEnd::Resumed;
    while (true) {
        if (ProcessMessage() == -1) {
            end = PauseEnd::WindowClosed;
            break;
        }
        // Nothing is cleared or drawn: the picture stays as it was presented.
        pacer.BeginHeldFrame();
        const bool resume = PauseButtonPressed();
        const bool leave = IsKeyDown(kKeyEscape) != 0;
        PresentFrame();
        // Tested before `resume`: when both keys count in the same frame, the battle is left.
        if (leave) {
            gameState = kStateBackToTitle;
            end = PauseEnd::Left;
            break;
        }
        if (resume) break;
    }
    // Each way out of the loop breaks to here, so the sound is let go even when the window was
    // closed.
    PauseSound(false);
    return end;
}
