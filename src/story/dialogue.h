// One frame of a dialogue scene: sky, ground, actors, the dialogue box with portrait and lines,
// and the dark overlays of scene changes.
#pragma once

// The actor positions of the scenes live in the fighter records while no battle runs.
// X1 = fighters[0].x, X2 = fighters[1].x, Y2 = fighters[1].y.

// Moves the actors as the step's motions say (one frame's worth).
void MoveActors(int character, int step);
// The start positions a hold step sets (every frame of the hold).
void SetHoldActors(int character, int holdStep);
// The positions each battle's end sets for the rest of its scene.
void SetActorsAfterBattle(int character, int battleNumber);

// Sky colour and ground.
void DrawSkyAndGround(int character, int step);
// The dialogue box, the scene's actors, the portrait and the lines of the step's speech.
void DrawDialogue(int character, int step);
// The dark colour over the whole screen at a level (alpha), or opaque.
void DrawDarkOverlay(int level);
void DrawDarkScreen();
