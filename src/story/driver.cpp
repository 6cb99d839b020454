#include "story/driver.h"

#include "battle/selection.h"
#include "battle/session.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "story/dialogue.h"
#include "story/final_sequence.h"
#include "story/leave_question.h"
#include "story/scenario_text.h"
#include "story/scenes.h"
#include "story/scripts.h"
#include "story/story.h"

int16_t storyStep = 0;
int16_t storyFade = 0;
bool inputLocked = false;
bool advanceLatch = false;
int16_t spinCounter = 0;
StoryColours storyColours{};

namespace {

constexpr int kAdvanceSound = 0;
constexpr int16_t kEndStep = 155;
constexpr int16_t kFadeFull = 254;
// A hold step lasts 17 frames: from 254 down by 3 to this level.
constexpr int16_t kHoldEnd = 203;
// Where the boss's fifth battle starts, kept for a repeat of that battle.
constexpr int16_t kNoBossStart = -32768;
int16_t bossBattleLeft = kNoBossStart;
StoryBattleRunner battleRunner = RunBattleSession;

// The scene changes of each story: fade-out step, hold step, the next scene's first step.
struct SceneChange {
    int16_t fadeOut, hold, next;
};
constexpr SceneChange kChanges[3][4] = {
    {{36, 37, 40}, {56, 57, 60}, {77, 78, 80}, {95, 96, 100}},
    {{37, 38, 40}, {56, 57, 60}, {77, 78, 80}, {95, 96, 100}},
    {{36, 37, 40}, {56, 57, 60}, {77, 78, 80}, {95, 96, 100}},
};

bool IsStoryCharacter(int character) {
    return character >= 1 && character <= 3;
}

const SceneChange* ChangeWithFadeOut(int character, int step) {
    for (const SceneChange& change : kChanges[character - 1]) {
        if (change.fadeOut == step) return &change;
    }
    return nullptr;
}

const SceneChange* ChangeWithHold(int character, int step) {
    for (const SceneChange& change : kChanges[character - 1]) {
        if (change.hold == step) return &change;
    }
    return nullptr;
}

// The first speech of a new scene, which draws the fade-in.
bool IsFadeInStep(int character, int step) {
    const int firstSceneLast = character == 3 ? 44 : 42;
    return (step >= 40 && step <= firstSceneLast) || step == 60 || step == 61 || step == 80 ||
           step == 81 || (step >= 100 && step <= 103);
}

void MakeStoryColours() {
    storyColours.white = MakeColor(255, 255, 255);
    storyColours.sky = MakeColor(128, 255, 255);
    storyColours.red = MakeColor(255, 0, 0);
    storyColours.grey = MakeColor(50, 50, 50);
    storyColours.dark = MakeColor(30, 30, 30);
    storyColours.orange = MakeColor(248, 166, 10);
}

// The advance rule. A release of buttonA plays the advance sound and moves one step; a held
// buttonD fast-forwards silently, one step per frame. In one frame the script moves at most one
// step: a release and a held buttonD together would otherwise skip a battle or a fade-out. A
// battle step that is still current at the start of a frame is one the protagonist did not
// survive: it runs again, and no key moves the script past it.
void ApplyAdvanceRule(int character) {
    const PlayerInput& in = playerInput[0];
    const bool onBattle = FindStoryBattle(character, storyStep) != nullptr;
    bool moved = false;
    if (in.buttonA) {
        advanceLatch = true;
    } else if (advanceLatch) {
        advanceLatch = false;
        if (!onBattle) {
            PlaySoundSlot(kAdvanceSound);
            ++storyStep;
            moved = true;
        }
    }
    if (in.buttonD && !moved && !onBattle) ++storyStep;
}

void LockInput() {
    playerInput[0].buttonA = 0;
    playerInput[0].buttonD = 0;
    advanceLatch = false;
    inputLocked = true;
}

StepFlow RunFadeOut(int character, const SceneChange& change) {
    if (storyFade < kFadeFull) storyFade = static_cast<int16_t>(storyFade + 2);
    if (storyFade > kFadeFull) storyFade = kFadeFull;
    LockInput();
    if (storyFade < kFadeFull) return StepFlow::Draw;
    LoadSceneAssets(character, SceneOfStep(change.next));
    storyStep = change.hold;
    return StepFlow::Again;
}

StepFlow RunHold(int character, const SceneChange& change) {
    SetHoldActors(character, change.hold);
    if (change.hold == 96) {
        bossLeft = 800;
        bossTop = 600;
    }
    if (storyFade != kHoldEnd) {
        storyFade = static_cast<int16_t>(storyFade - 3);
        // A level that can never meet the end exactly (a story started half-way) ends here too.
        if (storyFade < kHoldEnd) storyFade = kHoldEnd;
        return StepFlow::Draw;
    }
    PlaySceneMusic(character, SceneOfStep(change.next));
    storyStep = change.next;
    storyFade = kFadeFull;
    return StepFlow::Again;
}

void RunFadeIn() {
    if (storyFade > 0) storyFade = static_cast<int16_t>(storyFade - 2);
    if (storyFade <= 0) {
        storyFade = 0;
        inputLocked = false;
    }
}

enum class BattleResult { Won, Again, Leave };

// One story battle, with its repeats after a continue, and the reload after it.
BattleResult RunStoryBattle(int character, const StoryBattle& battle) {
    const int number = StoryBattleNumber(battle);
    if (number == 5 && bossBattleLeft == kNoBossStart) bossBattleLeft = bossLeft;
    for (;;) {
        SetUpStoryBattle(battle, bossBattleLeft);
        ReleaseImageSlots(0, 10);
        ReleaseSoundSlot(0);
        if (number == 5) ReleaseSoundSlots(1, 2);
        battleRunner();
        currentScreen = kScreenStory;
        if (gameState == kStateBackToTitle) return BattleResult::Leave;
        if (gameState != kStateContinue) break;
        gameState = kStateStory;
    }
    ReloadAfterBattle(character, number);
    SetActorsAfterBattle(character, number);
    // The story never moves past a battle the protagonist did not survive.
    if (fighters[0].hp < 1) return BattleResult::Again;
    return BattleResult::Won;
}

enum class Flow { Draw, Again, Leave };

Flow RunStepWork(int character) {
    const int step = storyStep;
    if (step >= kEndStep) {
        gameState = kStateBackToTitle;
        return Flow::Leave;
    }
    if (const StoryBattle* battle = FindStoryBattle(character, step)) {
        switch (RunStoryBattle(character, *battle)) {
            case BattleResult::Leave:
                return Flow::Leave;
            case BattleResult::Again:
                return Flow::Draw;
            case BattleResult::Won:
                bossBattleLeft = kNoBossStart;
                ++storyStep;
                return Flow::Again;
        }
    }
    // The protagonist's premonition: the music falls silent, every frame of it, the scene's
    // fade-out step 95 included.
    if (step >= 92 && step <= 95) StopMusicPlayback();
    if (const SceneChange* change = ChangeWithFadeOut(character, step)) {
        MoveActors(character, step);
        return RunFadeOut(character, *change) == StepFlow::Again ? Flow::Again : Flow::Draw;
    }
    if (const SceneChange* change = ChangeWithHold(character, step)) {
        return RunHold(character, *change) == StepFlow::Again ? Flow::Again : Flow::Draw;
    }
    if (IsFadeInStep(character, step)) RunFadeIn();
    if (step >= 100) {
        return RunFinalSequenceStep(character) == StepFlow::Again ? Flow::Again : Flow::Draw;
    }
    MoveActors(character, step);
    return Flow::Draw;
}

void DrawStoryFrame(int character) {
    const int step = storyStep;
    if (ChangeWithHold(character, step)) {
        DrawDarkScreen();
        return;
    }
    DrawSkyAndGround(character, step);
    if (step >= 100) DrawBossLayers(step);
    DrawDialogue(character, step);
    if (ChangeWithFadeOut(character, step) || IsFadeInStep(character, step)) {
        DrawDarkOverlay(storyFade);
    }
    DrawFinalOverlays();
}

// Loads what the story needs at a step and sets the state the driver has there.
void StartStoryAt(int16_t step) {
    MakeStoryColours();
    const int character = fighters[0].character;
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < kShotSlots; ++slot) clearShot(side, slot);
    }
    LoadSoundSlot(kAdvanceSound, "DATA\\kaiwaZ.wav");
    LoadScenarioText();
    if (IsStoryCharacter(character)) {
        LoadSceneAssets(character, SceneOfStep(step));
        PlaySceneMusic(character, SceneOfStep(step));
    }
    SelectBackBuffer();
    SetPreBattleState();
    SetStoryStartState();
    SetDefaultFontSize(25);
    storyStep = step;
    storyFade = 0;
    inputLocked = false;
    advanceLatch = false;
    spinCounter = 0;
    bossBattleLeft = kNoBossStart;
    ResetFinalSequence();
}

// The scene change that leads into the scene of the step (nullptr for scene 1).
const SceneChange* ChangeInto(int character, int step) {
    const SceneChange* found = nullptr;
    for (const SceneChange& change : kChanges[character - 1]) {
        if (change.next <= step) found = &change;
    }
    return found;
}

// How long a patient player lets each earlier step of the scene run before advancing.
constexpr int kArrivalFramesPerStep = 60;

// Puts the story where the driver has it on arriving at the step: the scene's pictures as its
// battle left them, the actors walked, the boss on its path, the fades as they stand.
void ArriveAt(int character, int16_t step) {
    if (const SceneChange* hold = ChangeWithHold(character, step)) {
        LoadSceneAssets(character, SceneOfStep(hold->next));
        storyFade = kFadeFull;
        inputLocked = true;
        return;
    }
    const SceneChange* into = ChangeInto(character, step);
    const int first = into ? into->next : 0;
    if (into) {
        SetHoldActors(character, into->hold);
        if (into->hold == 96) {
            bossLeft = 800;
            bossTop = 600;
        }
    }
    for (int earlier = first; earlier < step; ++earlier) {
        if (const StoryBattle* battle = FindStoryBattle(character, earlier)) {
            ReloadAfterBattle(character, StoryBattleNumber(*battle));
            SetActorsAfterBattle(character, StoryBattleNumber(*battle));
            continue;
        }
        if (earlier >= 100) continue;
        for (int frame = 0; frame < kArrivalFramesPerStep; ++frame) MoveActors(character, earlier);
    }
    if (step >= 100) PlaceBossForStep(step);
    if (into && step == into->next) {
        storyFade = kFadeFull;
        inputLocked = true;
    }
}

void LeaveStory() {
    ReleaseImageSlots(0, 10);
    ReleaseSoundSlots(0, 2);
}

// While the question is open the story stands still: its scene is drawn as it was, nothing
// moves on, and "No" goes on from exactly there.
void RunStoryLoop() {
    currentScreen = kScreenStory;
    FramePacer pacer;
    LeaveQuestion question;
    for (;;) {
        ClearDebugText();
        if (ProcessMessage() == -1) break;
        pacer.BeginFrame();
        if (gameState == kStateBackToTitle) break;
        if (question.Open() || question.Asked()) {
            const int character = fighters[0].character;
            if (IsStoryCharacter(character)) DrawStoryFrame(character);
            const LeaveQuestion::Answer answer = question.Step();
            if (answer == LeaveQuestion::Answer::Yes) {
                gameState = kStateBackToTitle;
                break;
            }
            // The decide button that answered must not also move the script on.
            if (answer == LeaveQuestion::Answer::No) advanceLatch = false;
            PresentFrame();
            continue;
        }
        RunStoryFrame();
        if (gameState == kStateBackToTitle) break;
        PresentFrame();
    }
    LeaveStory();
}

}  // namespace

void SetStoryBattleRunner(StoryBattleRunner runner) {
    battleRunner = runner ? runner : RunBattleSession;
}

void RunStoryFrame() {
    if (!inputLocked) ReadMenuInput();
    const int character = fighters[0].character;
    ApplyAdvanceRule(character);
    spinCounter = static_cast<int16_t>(spinCounter >= 358 ? 0 : spinCounter + 2);
    if (!IsStoryCharacter(character)) return;
    BeginFinalSequenceFrame();
    // Steps that pass on within the frame hand over to the next step's work; the longest such
    // chain is a few steps, the bound only guards against a script that loops.
    for (int pass = 0; pass < 16; ++pass) {
        const Flow flow = RunStepWork(character);
        if (flow == Flow::Leave) return;
        if (flow == Flow::Draw) break;
    }
    DrawStoryFrame(character);
}

void RunStory() {
    MakeStoryColours();
    if (gameState == kStateStory) RunStorySelect();
    StartStoryAt(0);
    RunStoryLoop();
}

void RunStoryFromStep(int16_t step) {
    StartStoryAt(step);
    const int character = fighters[0].character;
    if (IsStoryCharacter(character)) ArriveAt(character, step);
    RunStoryLoop();
}
