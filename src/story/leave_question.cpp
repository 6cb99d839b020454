#include "story/leave_question.h"

#include "platform/platform.h"
#include "shell/globals.h"
#include "shell/input.h"

namespace {

// Start is joypad button 10 on both joypads; the player's button order never moves it.
constexpr uint32_t kPadBitStart = 1u << 13;

bool LeaveButtonHeld() {
    return IsKeyDown(kKeyEscape) ||
           ((ReadPadState(kPadJoypad1) | ReadPadState(kPadJoypad2)) & kPadBitStart) != 0;
}

// A latch of its own: the button counts when it is let go, as every menu button does.
bool Released(bool& held, bool heldNow) {
    const bool released = held && !heldNow;
    held = heldNow;
    return released;
}

}  // namespace

bool LeaveQuestion::Asked() {
    if (!Released(leaveHeld_, LeaveButtonHeld())) return false;
    open_ = true;
    yes_ = false;
    // The buttons held as the question opens count only once let go and pressed again.
    const PlayerInput& in = playerInput[0];
    leftHeld_ = in.left, rightHeld_ = in.right, decideHeld_ = in.buttonA, cancelHeld_ = in.buttonB;
    if (titleFont_ < 0) titleFont_ = CreateFontToHandle(nullptr, 40, -1, -1, -1, -1, false);
    if (choiceFont_ < 0) choiceFont_ = CreateFontToHandle(nullptr, 30, -1, -1, -1, -1, false);
    return true;
}

LeaveQuestion::Answer LeaveQuestion::Step() {
    ReadMenuInput();
    const PlayerInput& in = playerInput[0];
    if (Released(leftHeld_, in.left) || Released(rightHeld_, in.right)) yes_ = !yes_;
    Answer answer = Answer::None;
    if (Released(decideHeld_, in.buttonA)) answer = yes_ ? Answer::Yes : Answer::No;
    // Cancel, or Escape again, goes on with the story.
    if (Released(cancelHeld_, in.buttonB) || Released(leaveHeld_, LeaveButtonHeld())) {
        answer = Answer::No;
    }
    if (answer == Answer::None) {
        Draw();
        return answer;
    }
    open_ = false;
    return answer;
}

void LeaveQuestion::Draw() const {
    SetBlendMode(kBlendAlpha, 170);
    DrawRect(0, 230, 801, 371, MakeColor(0, 0, 0), true);
    SetBlendMode(kBlendNone, 0);
    const uint32_t edge = MakeColor(0, 0, 0);
    DrawTextWithFont(262, 252, "Back to the title?", MakeColor(255, 255, 255), titleFont_, edge,
                     false);
    const int chosenX = yes_ ? 300 : 440;
    DrawRect(chosenX - 16, 312, chosenX + 76, 352, MakeColor(60, 90, 160), true);
    DrawTextWithFont(306, 316, "Yes", MakeColor(255, 230, 120), choiceFont_, edge, false);
    DrawTextWithFont(454, 316, "No", MakeColor(255, 230, 120), choiceFont_, edge, false);
}
