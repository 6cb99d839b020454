// The boss of the story's last battle: contact damage, the choice of its next pattern and one
// step of the running pattern with its shots.
#pragma once

void RunBossFrame();
