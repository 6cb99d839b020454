// Preparing a battle: the versus selection (outside the story), the reset of the battle state,
// every picture and sound of the battle, the field layout, the round timer and the start
// values of the frame loop.
#pragma once

void SetUpBattle();
// The same without the selection: both fighters and the field are already chosen.
void SetUpChosenBattle();
