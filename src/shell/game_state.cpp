/*
 * Walks one fixed list of the game's global values and lets a visitor object decide what happens
 * to each: CopyOut appends its bytes to a buffer, CopyIn reads them back, Hash mixes them into a
 * number and Describe writes them as text. VisitGameState sets the order, and since copies carry
 * no names or sizes, that order is their whole format. A copy must therefore be loaded with the
 * same list, the same `shared` choice and the same `leftOut` name it was saved with. The public
 * functions at the end build a visitor and send it down the list.
 */
#include "shell/game_state.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "battle/continue.h"
#include "battle/frame_loop.h"
#include "battle/outcome.h"
#include "fighters/state.h"
#include "opponents/boss.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "story/staff_roll.h"

namespace {

// A value's name: group, index within it (-1: none) and field, put together only for reports.
struct Name {
    const char* group;
    int index = -1;
    const char* field = nullptr;

    // Gives "fighters[1].hp" for group "fighters", index 1 and field "hp", while Plain() gives
    // "fighters.hp"; a lone value such as "gravity" reads the same in both.
    std::string Text() const {
        std::string text = group;
        // Appended piece by piece: GCC 12 at -O3 warns (wrongly) about the joined temporaries.
        if (index >= 0) {
            text += '[';
            text += std::to_string(index);
            text += ']';
        }
        if (field) {
            text += '.';
            text += field;
        }
        return text;
    }
    // The name without its index: what LeaveOutOfGameState is given.
    std::string Plain() const { return field ? std::string(group) + "." + field : group; }
};

// Plain name of the one value the visitors skip; empty means none. It shortens copies as well as
// hashes, so changing it between a save and its load shifts the values read behind the gap.
std::string leftOut;

// The match is on the name without its index, so "fighters.hp" drops the hit points of both sides
// and "platforms.x" the x of each platform. With nothing left out, the first test avoids building
// a string for each value.
bool LeftOut(const Name& name) {
    return !leftOut.empty() && name.Plain() == leftOut;
}

// What a value is to the list: part of the game, or a handle of this machine's pictures and
// sounds (copied, never hashed: two machines hold the same pictures under other numbers).
enum class Scope { Game, Local };

// The list. Its first part holds, in their order, the values of hash version 1; everything
// after `EndOfFirstVersion` came with version 2. A new value goes at the end.
template <typename Visitor>
void VisitFighter(Visitor& v, int side) {
    Fighter& f = fighters[side];
    auto field = [side](const char* name) { return Name{"fighters", side, name}; };
    v(field("character"), f.character);
    v(field("spriteSlot"), f.spriteSlot);
    v(field("x"), f.x);
    v(field("y"), f.y);
    v(field("floorY"), f.floorY);
    v(field("hurtState"), f.hurtState);
    v(field("jumpStage"), f.jumpStage);
    v(field("fallSpeed"), f.fallSpeed);
    v(field("hp"), f.hp);
    v(field("maxHp"), f.maxHp);
    v(field("speed"), f.speed);
    v(field("chargeRate"), f.chargeRate);
    v(field("boostGauge"), f.boostGauge);
    v(field("power"), f.power);
    v(field("level"), f.level);
    v(field("special"), f.special);
    v(field("facingRight"), f.facingRight);
    v(field("boostActive"), f.boostActive);
    v(field("special3Used"), f.special3Used);
    v(field("shotX"), f.shotX);
    v(field("shotY"), f.shotY);
    v(field("shotDirX"), f.shotDirX);
    v(field("shotDirY"), f.shotDirY);
    v(field("shotDamage"), f.shotDamage);
    v(field("shotActive"), f.shotActive);
    v(field("shotRadius"), f.shotRadius);
}

template <typename Visitor>
void VisitField(Visitor& v) {
    v({"roundTimer"}, roundTimer);
    v({"gravity"}, gravity);
    v({"tempo"}, tempo);
    v({"cageX"}, cageX);
    v({"fieldType"}, fieldType);
    v({"fieldTag"}, fieldTag);
    v({"scrollStep"}, scrollStep);
    v({"fieldClock"}, fieldClock);
    for (int i = 0; i < kPlatformCount; ++i) {
        Platform& p = platforms[i];
        v({"platforms", i, "x"}, p.x);
        v({"platforms", i, "drawY"}, p.drawY);
        v({"platforms", i, "topY"}, p.topY);
        v({"platforms", i, "width"}, p.width);
        v({"platforms", i, "height"}, p.height);
        v({"platforms", i, "kind"}, p.kind);
    }
    for (int i = 0; i < kFieldObjectCount; ++i) {
        FieldObject& o = fieldObjects[i];
        v({"fieldObjects", i, "x"}, o.x);
        v({"fieldObjects", i, "y"}, o.y);
        v({"fieldObjects", i, "life"}, o.life);
        v({"fieldObjects", i, "image"}, o.image);
        v({"fieldObjects", i, "width"}, o.width);
        v({"fieldObjects", i, "height"}, o.height);
        v({"fieldObjects", i, "tag"}, o.tag);
        v({"fieldObjects", i, "platform"}, o.platform);
        v({"fieldObjects", i, "motion"}, o.motion);
        v({"fieldObjects", i, "clock"}, o.clock);
        v({"fieldObjects", i, "movingRight"}, o.movingRight);
    }
}

template <typename Visitor>
void VisitCountersAndBoss(Visitor& v) {
    v({"hurtTimer"}, hurtTimer);
    v({"levelMarkerTimer"}, levelMarkerTimer);
    v({"iceRunRight"}, iceRunRight);
    v({"iceRunLeft"}, iceRunLeft);
    v({"dropTapTimer"}, dropTapTimer);
    v({"reflectPending"}, reflectPending);
    v({"volleyClock"}, volleyClock);
    v({"dashClock"}, dashClock);
    v({"dashHitObject"}, dashHitObject);
    v({"burstClock"}, burstClock);
    v({"cpuClock"}, cpuClock);
    v({"bossLeft"}, bossLeft);
    v({"bossTop"}, bossTop);
    v({"bossPattern"}, bossPattern);
    v({"bossStep"}, bossStep);
    v({"bossCounter"}, bossCounter);
    v({"bossSubCount"}, bossSubCount);
    v({"bossAngle"}, bossAngle);
    v({"bossVecX"}, bossVecX);
    v({"bossVecY"}, bossVecY);
}

template <typename Visitor>
void VisitMenusAndControls(Visitor& v) {
    v({"joypadCount"}, joypadCount);
    v({"difficulty"}, difficulty);
    v({"titleMenuLevel"}, titleMenuLevel);
    v({"titleCursorY"}, titleCursorY);
    v({"continueCursorX"}, continueCursorX);
    for (int side = 0; side < 2; ++side) {
        PlayerInput& in = playerInput[side];
        v({"playerInput", side, "up"}, in.up);
        v({"playerInput", side, "down"}, in.down);
        v({"playerInput", side, "right"}, in.right);
        v({"playerInput", side, "left"}, in.left);
        v({"playerInput", side, "buttonD"}, in.buttonD);
        v({"playerInput", side, "buttonA"}, in.buttonA);
        v({"playerInput", side, "buttonB"}, in.buttonB);
        v({"playerInput", side, "buttonC"}, in.buttonC);
    }
}

template <typename Visitor>
void VisitSinceSecondVersion(Visitor& v) {
    v({"gameState"}, gameState);
    v({"currentScreen"}, currentScreen);
    v({"fightBegun"}, fightBegun);
    v({"resultPos"}, resultPos);
    v({"bossSpin"}, bossSpin);
    v({"lastBossPattern"}, lastBossPattern);
    v({"bossShotVX"}, bossShotVX);
    v({"bossShotVY"}, bossShotVY);
    v({"staffRollAlpha"}, staffRollAlpha);
    // Held() has to give a reference to the latch's own flag, as the visitors take T& and CopyIn
    // writes through it. Index -1 makes the name "continueLatches.right".
    v({"continueLatches", -1, "right"}, continueLatches.right.Held());
    v({"continueLatches", -1, "left"}, continueLatches.left.Held());
    v({"continueLatches", -1, "decide"}, continueLatches.decide.Held());
    // The generator is reached through SaveRandomState and LoadRandomState, not as a global
    // variable, so each visitor has its own way of handling it at this place in the list.
    v.Random();
    v({"imageHandles"}, imageHandles, Scope::Local);
    v({"soundHandles"}, soundHandles, Scope::Local);
    v({"replacedSounds"}, replacedSounds, Scope::Local);
    v({"replacedSoundCount"}, replacedSoundCount, Scope::Local);
}

template <typename Visitor>
void VisitGameState(Visitor& v) {
    // The order counts even where no value changes: the hash depends on the sequence of its bytes,
    // so moving an entry above the mark would give other version 1 hashes.
    VisitFighter(v, 0);
    VisitFighter(v, 1);
    VisitField(v);
    VisitCountersAndBoss(v);
    VisitMenusAndControls(v);
    v.EndOfFirstVersion();
    VisitSinceSecondVersion(v);
}

// Whole numbers, bools and enums only: Hash widens a value to int64_t, which would cut the
// fraction off a float, so its static_assert refuses such an entry at compile time.
template <typename T>
constexpr bool kListable = std::is_integral_v<T> || std::is_enum_v<T>;

// --- the copy ----------------------------------------------------------------------------------

// `shared`: the values of the game alone, without this machine's handles.
class CopyOut {
  public:
    explicit CopyOut(std::vector<uint8_t>& bytes, bool shared = false)
        : bytes_(bytes), shared_(shared) {
        bytes_.clear();
    }

    template <typename T>
    void operator()(const Name& name, T& value, Scope scope = Scope::Game) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (LeftOut(name) || (shared_ && scope == Scope::Local)) return;
        const size_t at = bytes_.size();
        bytes_.resize(at + sizeof value);
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }
    void EndOfFirstVersion() {}
    void Random() {
        RandomState state = SaveRandomState();
        (*this)({"random"}, state.words);
    }

  private:
    std::vector<uint8_t>& bytes_;
    bool shared_;
};

// Reads values back by position alone: `at_` moves on by the size of each value taken, and a
// skipped value must not move it, because CopyOut wrote no bytes for it.
class CopyIn {
  public:
    explicit CopyIn(const std::vector<uint8_t>& bytes, bool shared = false)
        : bytes_(bytes), shared_(shared) {}

    template <typename T>
    void operator()(const Name& name, T& value, Scope scope = Scope::Game) {
        if (LeftOut(name) || (shared_ && scope == Scope::Local)) return;
        // Never reads past the end: a value the remaining bytes cannot fill keeps its present
        // content.
        if (at_ + sizeof value > bytes_.size()) return;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
    }
    void EndOfFirstVersion() {}
    void Random() {
        RandomState state{};
        (*this)({"random"}, state.words);
        LoadRandomState(state);
    }

  private:
    const std::vector<uint8_t>& bytes_;
    bool shared_;
    size_t at_ = 0;
};

// --- the hash ----------------------------------------------------------------------------------

// FNV-1a over the values one at a time, each widened to 64 bits, so that struct padding never
// enters the hash and version 1 stays what the first recordings wrote.
class Hash {
  public:
    explicit Hash(int version) : version_(version) {}

    template <typename T>
    void operator()(const Name& name, T& value, Scope scope = Scope::Game) {
        if (done_ || scope == Scope::Local || LeftOut(name)) return;
        if constexpr (std::is_array_v<T>) {
            for (auto& element : value) Add(element);
        } else {
            Add(value);
        }
    }
    void EndOfFirstVersion() {
        if (version_ == kStateHashFirst) done_ = true;
    }
    void Random() {
        RandomState state = SaveRandomState();
        (*this)({"random"}, state.words);
    }
    // Folds the upper 32 bits onto the lower, so that both halves of the 64-bit hash count in the
    // result.
    uint32_t Value() const { return uint32_t(hash_ ^ (hash_ >> 32)); }

  private:
    template <typename T>
    void Add(T value) {
        static_assert(kListable<T>);
        // Going through int64_t keeps the sign: an int16_t of -1 becomes eight bytes of 0xFF, a
        // true becomes 1 and seven zeros. Widening a signed value's type thus leaves its hash
        // alone, though it changes the length of a copy.
        const uint64_t bits = uint64_t(int64_t(value));
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((bits >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        }
    }

    int version_;
    bool done_ = false;
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

// --- the report --------------------------------------------------------------------------------

class Describe {
  public:
    explicit Describe(std::vector<std::string>& lines) : lines_(lines) {}

    template <typename T>
    void operator()(const Name& name, T& value, Scope scope = Scope::Game) {
        if (LeftOut(name)) return;
        std::string line = name.Text() + "=";
        if constexpr (std::is_array_v<T>) {
            // An array stays on one line, as "name=3,0,7", so line n is the same value in two
            // reports and they can be compared line by line.
            for (size_t i = 0; i < std::size(value); ++i) {
                if (i > 0) line += ',';
                line += Number(value[i]);
            }
        } else {
            line += Number(value);
        }
        if (scope == Scope::Local) line += "  (this machine's handles)";
        lines_.push_back(std::move(line));
    }
    void EndOfFirstVersion() {}
    void Random() {
        RandomState state = SaveRandomState();
        (*this)({"random"}, state.words);
    }

  private:
    template <typename T>
    static std::string Number(T value) {
        // Values of 64 unsigned bits are shown as 16 hex digits, which with the closing zero fit
        // in 24 chars. The others go through int64_t, so a one-byte value prints as a number and
        // not as a character.
        if constexpr (std::is_same_v<T, uint64_t>) {
            char text[24];
            std::snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
            return text;
        } else {
            return std::to_string(int64_t(value));
        }
    }

    std::vector<std::string>& lines_;
};

}  // namespace

void SaveGameState(SavedGameState& into) {
    CopyOut copy(into.bytes);
    VisitGameState(copy);
}

// Takes a full copy, handles included, so it belongs to the machine and run that saved it; a
// shared copy, which lacks those bytes, goes to LoadSharedGameState.
void LoadGameState(const SavedGameState& from) {
    CopyIn copy(from.bytes);
    VisitGameState(copy);
}

void SaveSharedGameState(SavedGameState& into) {
    CopyOut copy(into.bytes, true);
    VisitGameState(copy);
}

bool LoadSharedGameState(const SavedGameState& from) {
    SavedGameState now;
    // The list's length depends on types and counts, not on the values, so a copy of the present
    // state gives the size to expect. The test comes before CopyIn starts, so a refusal leaves the
    // game as it was.
    SaveSharedGameState(now);
    if (from.bytes.size() != now.bytes.size()) return false;
    CopyIn copy(from.bytes, true);
    VisitGameState(copy);
    return true;
}

uint32_t GameStateHash(int version) {
    Hash hash(version);
    VisitGameState(hash);
    return hash.Value();
}

std::vector<std::string> DescribeGameState() {
    std::vector<std::string> lines;
    Describe describe(lines);
    VisitGameState(describe);
    return lines;
}

std::vector<std::string> DescribeSavedState(const SavedGameState& saved) {
    SavedGameState now;
    // The report can only read the live globals, so the saved state is put in their place for a
    // moment. The present state is copied first and loaded again afterwards; nothing that uses the
    // globals may run in between.
    SaveGameState(now);
    LoadGameState(saved);
    std::vector<std::string> lines = DescribeGameState();
    LoadGameState(now);
    return lines;
}

void LeaveOutOfGameState(const std::string& name) {
    // Replaces the earlier name, so at most one is out at a time; a name that is not in the list
    // leaves nothing out.
    leftOut = name;
}
