// The boss of the story's last battle: contact damage, the choice of its next pattern and one
// step of the running pattern with its shots.
#pragma once

#include <cstdint>

constexpr int kBossShotVelocities = 15;

// Velocities of the boss's shot slots 0..14, kept apart from the record's shot fields: the
// edge run aims with entries 0..5, the rotating spread with all fifteen. They keep their values
// from one pattern to the next.
extern int16_t bossShotVX[kBossShotVelocities];
extern int16_t bossShotVY[kBossShotVelocities];

// One frame of the boss; the battle loop calls it after the shot routine while the boss has hit
// points left.
void RunBossFrame();

// The pattern the boss takes up next, drawn from the set its hit points and the time left allow,
// never the one it has just finished (`lastBossPattern`). Updates `lastBossPattern`.
int ChooseBossPattern();
