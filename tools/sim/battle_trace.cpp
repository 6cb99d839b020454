/*
 * Writes the battle's global state as one JSON object appended to the caller's string. A small
 * writer places the commas and brackets, and the helpers for a fighter and for a player's input
 * push their values through it, so the output order is the order of the calls. The writer checks
 * nothing: a key must be followed by exactly one value, and each opened bracket closed by its
 * partner. Game state is only read here, and no newline is added.
 */
#include "battle_trace.h"

#include <cstdio>
#include <initializer_list>

#include "battle/frame_loop.h"
#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "shell/globals.h"
#include "shell/input.h"

namespace sim {
namespace {

// One flag is enough for any nesting depth. Opening a bracket sets it, so the first item inside
// gets no comma; closing clears it, because the enclosing level now holds at least the item just
// closed. Field("x", 5) then Field("y", 7) inside braces gives {"x":5,"y":7}.
class Json {
  public:
    explicit Json(std::string& out) : out_(out) {}
    void Raw(const char* text) { out_ += text; }
    // The name is written unescaped, so it must hold no quote or backslash. Setting the flag again
    // keeps a comma from landing between the colon and the value.
    void Key(const char* name) {
        Separate();
        out_ += '"';
        out_ += name;
        out_ += "\":";
        first_ = true;
    }
    void Number(long long value) {
        Separate();
        // The longest long long is 20 characters with its sign, plus the terminator, so 24 bytes
        // always suffice.
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%lld", value);
        out_ += buffer;
    }
    void Field(const char* name, long long value) {
        Key(name);
        Number(value);
    }
    void Open(char bracket) {
        Separate();
        out_ += bracket;
        first_ = true;
    }
    void Close(char bracket) {
        out_ += bracket;
        first_ = false;
    }
    void Array(std::initializer_list<long long> values) {
        Open('[');
        for (long long value : values) Number(value);
        Close(']');
    }

  private:
    void Separate() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    // Held by reference: the string must outlive the writer.
    std::string& out_;
    bool first_ = true;
};

void Fighter(Json& json, int side) {
    // The leading :: is needed because this function's own name hides the type.
    const ::Fighter& f = fighters[side];
    json.Open('{');
    json.Field("character", f.character);
    json.Field("x", f.x);
    json.Field("y", f.y);
    json.Field("floorY", f.floorY);
    json.Field("hurtState", f.hurtState);
    json.Field("hurtTimer", hurtTimer[side]);
    json.Field("jumpStage", f.jumpStage);
    json.Field("fallSpeed", f.fallSpeed);
    json.Field("hp", f.hp);
    json.Field("maxHp", f.maxHp);
    json.Field("speed", f.speed);
    json.Field("chargeRate", f.chargeRate);
    json.Field("facingRight", f.facingRight);
    json.Field("boostGauge", f.boostGauge);
    json.Field("power", f.power);
    json.Field("level", f.level);
    json.Field("boostActive", f.boostActive);
    json.Field("special", f.special);
    json.Field("special3Used", f.special3Used);
    json.Field("cpuClock", cpuClock[side]);
    json.Key("shots");
    json.Open('[');
    // Inactive slots are written too, so a position in the array is the slot number.
    for (int slot = 0; slot < kShotSlots; ++slot) {
        json.Array({f.shotX[slot], f.shotY[slot], f.shotDirX[slot], f.shotDirY[slot],
                    f.shotDamage[slot], f.shotActive[slot], f.shotRadius[slot]});
    }
    json.Close(']');
    json.Close('}');
}

// The values carry no names; reordering them changes what a reader of the trace sees.
void Input(Json& json, const PlayerInput& in) {
    json.Array({in.up, in.down, in.right, in.left, in.buttonD, in.buttonA, in.buttonB, in.buttonC});
}

}  // namespace

void AppendBattleTrace(int frame, std::string& out) {
    Json json(out);
    json.Open('{');
    json.Field("frame", frame);
    json.Field("gameState", gameState);
    json.Field("fieldType", fieldType);
    json.Field("fieldClock", fieldClock);
    json.Field("roundTimer", roundTimer);
    json.Field("fightBegun", fightBegun);
    json.Field("tempo", tempo);
    json.Field("gravity", gravity);
    json.Field("scrollStep", scrollStep);
    json.Key("input");
    json.Open('[');
    Input(json, playerInput[0]);
    Input(json, playerInput[1]);
    json.Close(']');
    json.Key("f");
    json.Open('[');
    Fighter(json, 0);
    Fighter(json, 1);
    json.Close(']');
    json.Key("platforms");
    json.Open('[');
    for (const Platform& p : platforms) {
        json.Array({p.x, p.drawY, p.topY, p.width, p.height, p.kind});
    }
    json.Close(']');
    // Written on every field, boss or not, so each line has the same keys.
    json.Key("boss");
    json.Open('{');
    json.Field("left", bossLeft);
    json.Field("top", bossTop);
    json.Field("pattern", bossPattern);
    json.Field("step", bossStep);
    json.Field("counter", bossCounter);
    json.Field("subCount", bossSubCount);
    json.Field("angle", bossAngle);
    json.Key("vecX");
    json.Array({bossVecX[0], bossVecX[1]});
    json.Key("vecY");
    json.Array({bossVecY[0], bossVecY[1]});
    json.Field("spin", bossSpin);
    json.Close('}');
    // Only the first field object enters the trace; a change in another one does not show.
    const FieldObject& object = fieldObjects[0];
    json.Key("object");
    json.Open('{');
    json.Field("x", object.x);
    json.Field("y", object.y);
    json.Field("life", object.life);
    json.Field("image", object.image);
    json.Field("width", object.width);
    json.Field("height", object.height);
    json.Field("tag", object.tag);
    json.Field("movingRight", object.movingRight);
    json.Field("platform", object.platform);
    json.Field("motion", object.motion);
    json.Field("clock", object.clock);
    json.Close('}');
    // A run that made one draw more or fewer differs here even while the rest still matches.
    json.Field("draws", static_cast<long long>(headless::RandomDrawCount()));
    json.Close('}');
}

}  // namespace sim
