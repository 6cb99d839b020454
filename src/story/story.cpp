#include "story/story.h"

#include "shell/globals.h"

// Story mode arrives with its own issue; until then choosing it returns to the title.
void RunStory() { gameState = kStateBackToTitle; }
