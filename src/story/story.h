// Story mode: character selection, the step-driven scenario, its battles and the ending.
#pragma once

// Runs the story until it ends (`gameState` 10), or the window is closed.
void RunStory();
