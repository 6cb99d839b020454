#include "battle/continue.h"

#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/release_latch.h"

ContinueLatches continueLatches;

namespace {

constexpr int16_t kContinueChoice = 245;
constexpr int16_t kGiveUpChoice = 470;
constexpr int16_t kChoiceStep = kGiveUpChoice - kContinueChoice;
constexpr int16_t kAnswerContinue = 250;
constexpr int16_t kAnswerGiveUp = 300;
constexpr int kCursorSound = 14;
constexpr int kArrowPicture = 0;
constexpr int kPanelPicture = 48;
constexpr int kGameOverPicture = 49;
// The game-over picture falls this far per frame and the screen ends once it is here.
constexpr int kFallStep = 4;
constexpr int16_t kFallEnd = 100;

// The latches live from one battle's set-up to the next: holding a button across the battle's
// last frame and letting go on the question counts as a press.
ReleaseLatch& rightLatch = continueLatches.right;
ReleaseLatch& leftLatch = continueLatches.left;
ReleaseLatch& decideLatch = continueLatches.decide;

void MoveArrow(int step) {
    continueCursorX = static_cast<int16_t>(continueCursorX + step);
    PlaySoundSlot(kCursorSound);
}

// The arrow stays on the choice that was taken.
int ArrowX() {
    if (continueCursorX == kAnswerContinue) return kContinueChoice;
    if (continueCursorX == kAnswerGiveUp) return kGiveUpChoice;
    return continueCursorX;
}

}  // namespace

void ForgetContinueLatches() {
    continueLatches = ContinueLatches{};
}

int16_t RunContinueStep() {
    currentScreen = kScreenContinue;
    ReadMenuInput();
    const PlayerInput& in = playerInput[0];
    if (rightLatch.Released(in.right)) MoveArrow(kChoiceStep);
    if (leftLatch.Released(in.left)) MoveArrow(-kChoiceStep);
    bool answered = false;
    if (decideLatch.Released(in.buttonA)) {
        if (continueCursorX == kContinueChoice) {
            continueCursorX = kAnswerContinue;
            answered = true;
        } else if (continueCursorX == kGiveUpChoice) {
            continueCursorX = kAnswerGiveUp;
            answered = true;
        }
    }
    if (!answered) {
        // The arrow wraps round between the two choices.
        if (continueCursorX > kGiveUpChoice) continueCursorX = kContinueChoice;
        if (continueCursorX < kContinueChoice) continueCursorX = kGiveUpChoice;
    }
    DrawImageSlot(kPanelPicture, 200, 250);
    DrawImageSlot(kArrowPicture, ArrowX(), 302);
    return continueCursorX;
}

void RunGameOver() {
    currentScreen = kScreenGameOver;
    PlayMusicFile("DATA\\gameover.ogg", kPlayBack);
    FramePacer pacer;
    const uint32_t red = MakeColor(255, 0, 0);
    while (true) {
        if (ProcessMessage() == -1) return;
        pacer.BeginFrame();
        DrawRect(0, 0, 800, 600, red, true);
        DrawImageSlot(kGameOverPicture, 0, continueCursorX);
        continueCursorX = static_cast<int16_t>(continueCursorX + kFallStep);
        // From the top edge on, a copy stays in place while the falling one goes on.
        if (continueCursorX >= 0) DrawImageSlot(kGameOverPicture, 0, 0);
        if (continueCursorX >= kFallEnd) return;  // this last frame is not presented
        PresentFrame();
    }
}
