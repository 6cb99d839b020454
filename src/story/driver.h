// The story driver's state, shared by the dialogue scenes and the boss's final sequence.
#pragma once

#include <cstdint>

// Position in the character's script; every step number has a fixed meaning.
extern int16_t storyStep;
// Level of the dark overlay during scene changes (0..254); in the boss's scene also the flash
// level, the shots' opacity, the white-out level and a frame timer.
extern int16_t storyFade;
// While set, the controls are not read.
extern bool inputLocked;
// buttonA was seen held and its release has not been counted yet.
extern bool advanceLatch;
// Even values 0..358, +2 per frame: the boss's spin and bob.
extern int16_t spinCounter;

// The story's colours, made once when the story starts.
struct StoryColours {
    uint32_t white, sky, red, grey, dark, orange;
};
extern StoryColours storyColours;

// Runs the story from the given step of `fighters[0].character`'s script, with that step's
// scene loaded and its actors placed as the driver leaves them on arriving there (a patient
// player who lets every walk finish). The simulator starts stories here.
void RunStoryFromStep(int16_t step);

// The battle session the story's battles run in (RunBattleSession); tests put a scripted battle
// in its place. nullptr brings the real session back.
using StoryBattleRunner = void (*)();
void SetStoryBattleRunner(StoryBattleRunner runner);

// One frame of the story after the frame's pacing: input, advance rule, the step's work and
// its drawing. Tests drive it frame by frame.
void RunStoryFrame();
