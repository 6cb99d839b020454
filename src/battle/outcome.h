// The count-down that opens every battle and the result that ends it: the sliding result
// picture, and what follows it (the next versus battle, the story's continue question or the
// return to the story).
#pragma once

#include <cstdint>

#include "battle/frame_loop.h"

enum class ResultAction {
    KeepRunning,  // the frame goes on
    Leave,        // the session returns
    NextVersusBattle,
};

// One frame of the count-down: its pictures and beeps, and the start of the fight at 211.
void RunCountdownStep();
// The field's music, as the fight starts it (and a watcher arriving mid-fight).
void PlayFieldMusic();
// One frame of the result: loads and slides the picture, and once it is over acts on it.
ResultAction RunResultStep();

// Sound slot 14 is reloaded while its previous sound may still be sounding; the old sound is
// kept until the battle is over instead of being cut off. At most three are replaced per battle.
constexpr int kReplacedSoundsKept = 8;
extern int32_t replacedSounds[kReplacedSoundsKept];
extern int16_t replacedSoundCount;
void ReplaceBattleSound(int slot, const char* path);
void FreeReplacedSounds();
