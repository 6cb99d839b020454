// The five scenes of each story with their pictures, sounds and music, and the battle table.
#pragma once

#include <cstdint>

// The scene a step belongs to: 1..4 the dialogue scenes, 5 the boss's scene (from step 100).
int SceneOfStep(int step);

// Frees image slots 0 to 10 and loads the scene's pictures (slot 0 the dialogue box first).
// Scene 5 also loads its two sounds into sound slots 1 and 2.
void LoadSceneAssets(int character, int scene);
// Starts the scene's music, looping.
void PlaySceneMusic(int character, int scene);

// One row of the battle table.
struct StoryBattle {
    int16_t step;
    int16_t opponent;  // character of fighters[1]; 6 the boss
    int16_t hpHard;    // opponent's hp on difficulty 3
    int16_t hpOther;   // on difficulty 1 and 2
    int16_t maxHp;
    int16_t speed;
    int16_t chargeRate;
    int16_t fieldType;
    int16_t fieldTag;  // -1: left as it is (the story starts it at 1)
};

// The battle that runs at this step of the character's story, or nullptr.
const StoryBattle* FindStoryBattle(int character, int step);
// 1..5: which of the story's battles that row is.
int StoryBattleNumber(const StoryBattle& battle);

// Sets both fighters' records and the field for the battle; `bossStartLeft` places the boss.
void SetUpStoryBattle(const StoryBattle& battle, int16_t bossStartLeft);
// The left edge the boss's flight path into the last battle ends on, where the story's final
// scene hands it to the battle.
constexpr int16_t kBossArrivalLeft = 280;
// The boss battle alone, as the story's fifth battle sets it up (the row is the same in every
// story), the boss at its arrival; side 0 keeps the record and hit points it has. For the tools
// that start the boss battle without the story around it.
void SetUpBossBattle();
// The state of both fighters between battles (at the start and after every battle).
void SetPreBattleState();
// The values only the story's start sets: shots cleared and the battle-wide values.
void SetStoryStartState();
// After a battle: the story's sounds and the scene's pictures come back, the music restarts.
void ReloadAfterBattle(int character, int battleNumber);
