/*
 * Describes the game's place and state as one line of text and decides which frames are due for
 * it. Both read the place through the same function.
 */
#include "shell/checkpoint.h"

#include <cstdio>

#include "fighters/state.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "story/driver.h"

CheckpointPlace CurrentCheckpointPlace() {
    // A step left over outside the story is hidden, so it cannot count as a change.
    return {gameState, int(currentScreen), currentScreen == kScreenStory ? storyStep : int16_t(-1)};
}

std::string CheckpointFields(uint64_t draws) {
    const CheckpointPlace place = CurrentCheckpointPlace();
    char text[200];
    std::snprintf(text, sizeof text,
                  "gameState=%d screen=%d step=%d draws=%llu hp=%d,%d state=%08x state2=%08x",
                  place.gameState, place.screen, place.storyStep, (unsigned long long)draws,
                  fighters[0].hp, fighters[1].hp, unsigned(GameStateHash(kStateHashFirst)),
                  unsigned(GameStateHash(kStateHashLatest)));
    return text;
}

// Each call replaces the remembered place, so ask once per frame. With no change, frame 120 is due
// and 121 is not.
bool CheckpointSchedule::Due(int frame) {
    const CheckpointPlace place = CurrentCheckpointPlace();
    const bool changed = !started_ || !(place == last_);
    started_ = true;
    last_ = place;
    return changed || frame % kEveryFrames == 0;
}
