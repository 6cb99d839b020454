/*
 * Copies a running versus battle out of the globals and puts such a copy into another game.
 * BattleNow gathers the state and the file of each slot. JoinBattle checks the fighters and the
 * field, sets that battle up and hands Arrive to the session as a callback. Arrive loads the copy
 * over the globals and checks it there, so it first saves a state to go back to, and only a copy
 * that passes may change the slots.
 */
#include "battle/joined_battle.h"

#include <algorithm>
#include <map>

#include "archive/files.h"
#include "battle/chosen_battle.h"
#include "battle/frame_loop.h"
#include "battle/session.h"
#include "fighters/state.h"
#include "shell/globals.h"

namespace {

constexpr int kBoss = 6;
constexpr int kLastField = 10;
constexpr int kTitleMenus = 3;
// The hit picture is at spriteSlot + 10 and the guarded one at + 12: all three are slots.
constexpr int kLastSpriteSlot = kImageSlotCount - 1 - 12;

bool Within(int value, int low, int high) {
    return value >= low && value <= high;
}

bool FlagsAre01(const uint8_t* flags, int count) {
    return std::all_of(flags, flags + count, [](uint8_t flag) { return flag <= 1; });
}

// Both ends of each range count. Character 6 passes for side 1 and fails for side 0. The shot
// flags are unsigned bytes, so `<= 1` leaves just 0 and 1.
bool FighterInBounds(const Fighter& f, int side) {
    return Within(f.character, 1, side == 0 ? 5 : kBoss) &&
           Within(f.spriteSlot, 0, kLastSpriteSlot) && Within(f.hurtState, 0, 3) &&
           Within(f.jumpStage, 0, 4) && Within(f.special, 0, 4) && Within(f.level, 0, 15) &&
           f.facingRight <= 1 && f.boostActive <= 1 && f.special3Used <= 1 &&
           FlagsAre01(f.shotActive, kShotSlots) && FlagsAre01(f.shotDirX, kShotSlots) &&
           FlagsAre01(f.shotDirY, kShotSlots);
}

bool ObjectsInBounds() {
    return std::all_of(std::begin(fieldObjects), std::end(fieldObjects), [](const FieldObject& o) {
        return Within(o.image, 0, kImageSlotCount - 1) && o.movingRight <= 1;
    });
}

bool Fail(std::string& error, const char* what) {
    error = what;
    return false;
}

// The names in DATA by their GameFileId: a slot is only ever given a file of the game's own
// folder, never a name the other machine made up.
std::map<uint32_t, std::string> GameFilesById() {
    std::map<uint32_t, std::string> names;
    // Without a listing the map stays empty: MatchSlots can then still release slots but loads
    // nothing. If two names share an id, emplace keeps the first.
    const auto listing = gamefiles::ListGameFolder("DATA");
    if (!listing) return names;
    for (const gamefiles::FolderEntry& entry : *listing) {
        if (!entry.isDirectory) names.emplace(GameFileId(entry.name), "DATA\\" + entry.name);
    }
    return names;
}

// Each slot gets the file the host's holds, where this machine's holds another. A slot whose
// file the host could not name (nothing of DATA) keeps what the set-up put there.
template <typename Load, typename Release, typename FileOf, size_t N>
void MatchSlots(const std::array<uint32_t, N>& wanted, const std::map<uint32_t, std::string>& names,
                FileOf fileOf, Load load, Release release) {
    for (int slot = 0; slot < int(N); ++slot) {
        const uint32_t file = wanted[slot];
        // Compared before the release test, so a slot that already matches is left alone, whatever
        // its id.
        if (file == kNotAGameFile || file == fileOf(slot)) continue;
        if (file == kNoFile) {
            release(slot);
            continue;
        }
        const auto name = names.find(file);
        if (name != names.end()) load(slot, name->second.c_str());
    }
}

bool Arrive(const BattleAsItStands& state, std::string& error) {
    // Read before the load, which can overwrite fieldType: the copy has to be for the field set up
    // here.
    const int16_t setUpField = fieldType;
    SavedGameState before;
    SaveGameState(before);
    if (!LoadSharedGameState(state.shared)) return Fail(error, "a game state of another size");
    std::string why;
    // The bounds check runs first and fills `why`. A copy within bounds but with another fighter,
    // say 2 against 3 where 2 against 4 was announced, leaves it empty, and that selects the
    // general message below.
    const bool fits = BattleValuesInBounds(why) && fighters[0].character == state.character[0] &&
                      fighters[1].character == state.character[1] && fieldType == setUpField;
    if (!fits) {
        // The refused values are already in the globals, so the saved state goes back before
        // returning. No slot has changed yet.
        LoadGameState(before);
        return Fail(error, why.empty() ? "a game state of another battle" : why.c_str());
    }
    const std::map<uint32_t, std::string> names = GameFilesById();
    MatchSlots(state.imageFiles, names, ImageSlotFile, LoadImageSlot, ReleaseImageSlot);
    MatchSlots(state.soundFiles, names, SoundSlotFile, LoadSoundSlot, ReleaseSoundSlot);
    return true;
}

}  // namespace

bool BattleJoinable() {
    return currentScreen == kScreenBattle && gameState == kStateVersus && !BattleHasEnded();
}

BattleAsItStands BattleNow() {
    BattleAsItStands state;
    state.character[0] = fighters[0].character;
    state.character[1] = fighters[1].character;
    state.field = fieldType;
    SaveSharedGameState(state.shared);
    for (int slot = 0; slot < kImageSlotCount; ++slot) state.imageFiles[slot] = ImageSlotFile(slot);
    for (int slot = 0; slot < kSoundSlotCount; ++slot) state.soundFiles[slot] = SoundSlotFile(slot);
    return state;
}

// Reads the globals, not an argument, so a copy has to be loaded before it can be checked. The
// groups are tested in turn and `error` names the first that fails; on success it is left as it
// was.
bool BattleValuesInBounds(std::string& error) {
    if (gameState != kStateVersus || currentScreen != kScreenBattle || fightBegun > 1) {
        return Fail(error, "a game state outside a versus battle");
    }
    if (!FighterInBounds(fighters[0], 0) || !FighterInBounds(fighters[1], 1)) {
        return Fail(error, "a fighter's values out of range");
    }
    if (!Within(fieldType, 0, kLastField) || !Within(fieldTag, 0, kLastField) ||
        !ObjectsInBounds()) {
        return Fail(error, "the field's values out of range");
    }
    const bool joypads = Within(joypadCount, 0, 16) || joypadCount == kDemonstrationJoypads;
    if (!Within(difficulty, 0, 3) || !joypads || !Within(titleMenuLevel, 0, kTitleMenus - 1)) {
        return Fail(error, "the menus' values out of range");
    }
    return true;
}

bool JoinBattle(const BattleAsItStands& state, bool noTimeLimit, bool oneBattle,
                std::string& error) {
    // Tested before StartChosenBattle, so an impossible choice is refused with nothing set up.
    if (!Within(state.character[0], 1, 5) || !Within(state.character[1], 1, kBoss) ||
        !Within(state.field, 0, kLastField)) {
        return Fail(error, "a battle out of range");
    }
    BattleChoice choice;
    choice.mode = BattleChoice::Mode::Versus;
    choice.noTimeLimit = noTimeLimit;
    choice.joypads = 2;
    choice.difficulty = 0;
    choice.character[0] = state.character[0];
    choice.character[1] = state.character[1];
    choice.field = state.field;
    StartChosenBattle(choice);
    // The lambda holds references to `state` and `error`, so it must not be kept beyond this call.
    return JoinBattleSession(oneBattle, [&state, &error] { return Arrive(state, error); });
}
