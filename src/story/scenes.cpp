/*
 * Turns a character number and a story step or scene into pictures, music, sounds and battle
 * settings from constant tables, and sets the fighters' state around the battles. A step leads to
 * its scene through SceneOfStep and to its battle through FindStoryBattle; StoryBattleNumber turns
 * that table row into a number 1..5, which ReloadAfterBattle also uses as the scene number.
 * Results go into the shared image and sound slots, `fighters` and the field globals.
 * SetPreBattleState clears the opponent's character, so it has to run before SetUpStoryBattle,
 * which fills it in.
 */
#include "story/scenes.h"

#include <array>
#include <cstddef>

#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"

namespace {

constexpr int kSceneSlots = 11;  // image slots 0..10 belong to the story
using SceneImages = std::array<const char*, kSceneSlots>;

constexpr const char* kBox = "DATA\\comment.png";

// Pictures of scenes 1..4 by character; slot 1 is the protagonist's portrait, slot 6 the
// protagonist standing.
constexpr std::array<std::array<SceneImages, 4>, 3> kSceneImages{{
    {{
        {kBox, "DATA\\gup.png", "DATA\\kup.png", "DATA\\yup.png", "DATA\\CloudF.png",
         "DATA\\Field.png", "DATA\\G.png", "DATA\\K.png", "DATA\\Y.png", nullptr, nullptr},
        {kBox, "DATA\\gup.png", nullptr, "DATA\\bup.png", nullptr, "DATA\\Field.png", "DATA\\G.png",
         "DATA\\B.png", nullptr, nullptr, nullptr},
        {kBox, "DATA\\gup.png", nullptr, "DATA\\jup.png", nullptr, "DATA\\ice.png", "DATA\\G.png",
         "DATA\\M.png", nullptr, nullptr, nullptr},
        {kBox, "DATA\\gup.png", nullptr, "DATA\\rup.png", nullptr, nullptr, "DATA\\G.png",
         "DATA\\R.png", nullptr, nullptr, nullptr},
    }},
    {{
        {kBox, "DATA\\bup.png", "DATA\\gup.png", "DATA\\bird.png", "DATA\\CloudF.png", nullptr,
         "DATA\\B.png", "DATA\\G.png", nullptr, nullptr, nullptr},
        {kBox, "DATA\\bup.png", nullptr, "DATA\\kup.png", nullptr, nullptr, "DATA\\B.png",
         "DATA\\K.png", nullptr, nullptr, nullptr},
        {kBox, "DATA\\bup.png", nullptr, "DATA\\jup.png", nullptr, nullptr, "DATA\\B.png",
         "DATA\\M.png", nullptr, nullptr, nullptr},
        {kBox, "DATA\\bup.png", nullptr, "DATA\\rup.png", nullptr, nullptr, "DATA\\B.png",
         "DATA\\R.png", nullptr, nullptr, nullptr},
    }},
    {{
        {kBox, "DATA\\kup.png", "DATA\\yup.png", "DATA\\eup.png", "DATA\\Field.png",
         "DATA\\gup.png", "DATA\\K.png", "DATA\\E.png", "DATA\\Y.png", "DATA\\G.png",
         "DATA\\CloudF.png"},
        {kBox, "DATA\\kup.png", nullptr, "DATA\\rup.png", nullptr, "DATA\\Field.png", "DATA\\K.png",
         "DATA\\R.png", nullptr, nullptr, nullptr},
        {kBox, "DATA\\kup.png", nullptr, "DATA\\bup.png", "DATA\\StarG.png", "DATA\\StarR.png",
         "DATA\\K.png", "DATA\\B.png", nullptr, nullptr, nullptr},
        {kBox, "DATA\\kup.png", nullptr, "DATA\\jup.png", "DATA\\ice.png", nullptr, "DATA\\K.png",
         "DATA\\M.png", nullptr, nullptr, nullptr},
    }},
}};

constexpr std::array<const char*, 3> kPortraits{"DATA\\gup.png", "DATA\\bup.png", "DATA\\kup.png"};
constexpr std::array<const char*, 3> kStanding{"DATA\\G.png", "DATA\\B.png", "DATA\\K.png"};

// Row is character - 1, column is scene - 1, for scenes 1..4; scene 5 has one track shared by all
// three characters.
constexpr std::array<std::array<const char*, 4>, 3> kSceneMusic{{
    {"DATA\\kaiwa01.ogg", "DATA\\kaiwa02.ogg", "DATA\\kaiwa03.ogg", "DATA\\kaiwa04.ogg"},
    {"DATA\\kaiwa03.ogg", "DATA\\kaiwa01.ogg", "DATA\\kaiwa05.ogg", "DATA\\kaiwa02.ogg"},
    {"DATA\\kaiwa03.ogg", "DATA\\kaiwa05.ogg", "DATA\\kaiwa04.ogg", "DATA\\kaiwa01.ogg"},
}};
constexpr const char* kBossSceneMusic = "DATA\\kaiwa00.ogg";

constexpr const char* kAdvanceSound = "DATA\\kaiwaZ.wav";

// Kurosuke's first battle leaves only the pictures the rest of scene 1 still shows.
constexpr std::array<int, 6> kKurosukeAfterFirstBattle{0, 1, 4, 5, 6, 9};

// As a battle's opponent, this value makes SetUpStoryBattle also reset the boss's position and
// counters.
constexpr int16_t kBoss = 6;
// Marks a battle that leaves `fieldTag` as it is; only the first battle of each character uses it.
constexpr int16_t kUnchanged = -1;

// Row is character - 1, and the place within the row is the battle number - 1. Each battle's step
// lies in the scene of the same number (33 in scene 1, 54 in 2, 75 in 3, 88 in 4, 140 in 5);
// ReloadAfterBattle depends on this match.
constexpr std::array<std::array<StoryBattle, 5>, 3> kBattles{{
    {{
        {33, 3, 150, 130, 170, 3, 3, 1, kUnchanged},
        {54, 2, 150, 130, 170, 4, 5, 6, 6},
        {75, 5, 180, 160, 200, 3, 2, 2, 2},
        {88, 4, 200, 180, 220, 2, 3, 0, 0},
        {140, kBoss, 350, 350, 350, 0, 0, 10, 0},
    }},
    {{
        {33, 1, 180, 160, 200, 3, 3, 0, kUnchanged},
        {54, 3, 150, 130, 170, 3, 3, 5, 5},
        {75, 5, 180, 160, 200, 3, 2, 7, 7},
        {88, 4, 200, 180, 230, 2, 3, 8, 8},
        {140, kBoss, 350, 350, 350, 0, 0, 10, 0},
    }},
    {{
        {33, 1, 180, 160, 200, 3, 3, 1, kUnchanged},
        {54, 4, 200, 180, 230, 2, 3, 6, 6},
        {75, 2, 180, 160, 170, 4, 5, 4, 4},
        {88, 5, 180, 160, 200, 3, 2, 2, 2},
        {140, kBoss, 350, 350, 350, 0, 0, 10, 0},
    }},
}};

// Guards the tables indexed by character - 1, which have three rows.
bool IsStoryCharacter(int character) {
    return character >= 1 && character <= 3;
}

// The protagonist's hit points at the start of every story battle.
int16_t ProtagonistHp(int character) {
    const bool easy = difficulty == 1;
    if (character == 1) return easy ? 200 : 180;
    return easy ? 170 : 150;
}

// Needs a character in 1..3, since it indexes the tables unchecked. Slots 9 and 10 are left empty
// here; ReloadAfterBattle fills them after the boss battle.
void LoadBossSceneImages(int character) {
    ReleaseImageSlots(0, kSceneSlots - 1);
    LoadImageSlot(0, kBox);
    LoadImageSlot(1, kPortraits[character - 1]);
    LoadImageSlot(6, kStanding[character - 1]);
    LoadImageSlot(7, "DATA\\black.png");
    LoadImageSlot(8, "DATA\\flb.png");
}

}  // namespace

// Each limit belongs to the later scene: step 39 is still scene 1, step 40 is scene 2, and
// everything from 100 on is scene 5.
int SceneOfStep(int step) {
    if (step < 40) return 1;
    if (step < 60) return 2;
    if (step < 80) return 3;
    if (step < 100) return 4;
    return 5;
}

// An unknown character or scene leaves all slots as they were. Sound slot 0 is not touched here;
// ReloadAfterBattle loads it.
void LoadSceneAssets(int character, int scene) {
    if (!IsStoryCharacter(character) || scene < 1 || scene > 5) return;
    if (scene == 5) {
        LoadBossSceneImages(character);
        LoadSoundSlot(1, "DATA\\powin.wav");
        LoadSoundSlot(2, "DATA\\freeze.wav");
        return;
    }
    // Empty table entries are skipped below, so without this release the previous scene's pictures
    // would stay in those slots.
    ReleaseImageSlots(0, kSceneSlots - 1);
    const SceneImages& images = kSceneImages[character - 1][scene - 1];
    for (int slot = 0; slot < kSceneSlots; ++slot) {
        if (images[slot]) LoadImageSlot(slot, images[slot]);
    }
}

void PlaySceneMusic(int character, int scene) {
    if (!IsStoryCharacter(character) || scene < 1 || scene > 5) return;
    PlayMusicFile(scene == 5 ? kBossSceneMusic : kSceneMusic[character - 1][scene - 1], kPlayLoop);
}

// Returns a pointer into the constant table, so it stays valid, or nullptr when the step has no
// battle. Character 2 at step 54 gives the second entry of the second row.
const StoryBattle* FindStoryBattle(int character, int step) {
    if (!IsStoryCharacter(character)) return nullptr;
    for (const StoryBattle& battle : kBattles[character - 1]) {
        if (battle.step == step) return &battle;
    }
    return nullptr;
}

// Finds the battle by address, not by value, so the argument must be the table's own entry as
// FindStoryBattle returns it; a copy gives 0.
int StoryBattleNumber(const StoryBattle& battle) {
    for (const auto& rows : kBattles) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (&rows[i] == &battle) return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

void SetUpStoryBattle(const StoryBattle& battle, int16_t bossStartLeft) {
    Fighter& hero = fighters[0];
    Fighter& opponent = fighters[1];
    opponent.character = battle.opponent;
    // Only difficulty 3 takes the hard value; `maxHp` is the same at every difficulty.
    opponent.hp = difficulty == 3 ? battle.hpHard : battle.hpOther;
    opponent.maxHp = battle.maxHp;
    opponent.speed = battle.speed;
    opponent.chargeRate = battle.chargeRate;
    fieldType = battle.fieldType;
    if (battle.fieldTag != kUnchanged) fieldTag = battle.fieldTag;
    hero.x = 100;
    // Reads `hero.character`, which must therefore be set before this call.
    hero.hp = ProtagonistHp(hero.character);
    opponent.x = 666;
    // The boss starts at the caller's position instead of 666, with `bossLeft` kept equal to the
    // fighter's x and its step, pattern and counters back at zero.
    if (battle.opponent == kBoss) {
        opponent.x = bossStartLeft;
        bossLeft = bossStartLeft;
        bossStep = bossCounter = bossPattern = bossSubCount = 0;
    }
}

void SetUpBossBattle() {
    constexpr int kBossBattleStep = 140;
    // Copied before the setup because SetUpStoryBattle overwrites the protagonist's hit points;
    // the last line puts the old value back.
    const Fighter hero = fighters[0];
    SetPreBattleState();
    // Character 1's entry serves everyone, as the step 140 entries are identical in all three
    // rows.
    SetUpStoryBattle(*FindStoryBattle(1, kBossBattleStep), kBossArrivalLeft);
    fighters[0].hp = hero.hp;
}

namespace {
// Both sides between battles: guarded, full gauges, level 0, side 0 facing right.
void ResetBetweenBattles(int side) {
    Fighter& f = fighters[side];
    f.spriteSlot = static_cast<int16_t>(side + 1);
    f.hurtState = 2;
    f.boostGauge = 320;
    f.power = 160;
    f.level = 0;
    f.fallSpeed = 0;
    f.facingRight = side == 0 ? 1 : 0;
}
}  // namespace

void SetPreBattleState() {
    ResetBetweenBattles(0);
    ResetBetweenBattles(1);
    fighters[1].character = 0;
}

void SetStoryStartState() {
    // Shots are cleared for both sides, while the fighter fields and timers below are reset for
    // side 0 only.
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < kShotSlots; ++slot) clearShot(side, slot);
    }
    Fighter& hero = fighters[0];
    hero.special = 0;
    hero.special3Used = 0;
    hero.y = 560;
    hero.floorY = 560;
    gravity = 1;
    tempo = 0;
    hurtTimer[0] = 0;
    levelMarkerTimer[0] = 0;
    reflectPending[0] = 0;
    scrollStep = 0;
    fieldClock = 0;
    fieldTag = 1;
}

void ReloadAfterBattle(int character, int battleNumber) {
    LoadSoundSlot(0, kAdvanceSound);
    // Replaces the sound LoadSceneAssets put in slot 1 for scene 5, so the final sequence plays
    // this one for its burst.
    if (battleNumber == 5) LoadSoundSlot(1, "DATA\\Bbomb.wav");
    SetPreBattleState();
    if (battleNumber == 5) {
        // LoadSceneAssets is not used for scene 5 here because it would load powin.wav into sound
        // slot 1 again. Slots 9 and 10, which the burst's trails draw, must be loaded after this
        // call, as it releases slots 0..10.
        LoadBossSceneImages(character);
        LoadImageSlot(9, "DATA\\dab.png");
        LoadImageSlot(10, "DATA\\blb.png");
    } else if (character == 3 && battleNumber == 1) {
        // Everything is released first, so slots missing from the list (2, 3, 7, 8 and 10) end up
        // empty.
        ReleaseImageSlots(0, kSceneSlots - 1);
        const SceneImages& images = kSceneImages[2][0];
        for (int slot : kKurosukeAfterFirstBattle) LoadImageSlot(slot, images[slot]);
    } else {
        LoadSceneAssets(character, battleNumber);
    }
    // Battle n ends in scene n; the music starts again from its beginning.
    PlaySceneMusic(character, battleNumber);
}
