/*
 * Turns a training plan into one frame of controls for side 1 and converts controls to and from
 * the packed bits that recordings hold. NextDummyInput picks the behaviour by mode and then
 * advances the clock. Everything that changes from frame to frame lives in the caller's
 * DummyClock, so the same clock, plan, recordings and fighter positions give the same controls
 * again.
 */
#include "training/dummy.h"

#include "fighters/state.h"

namespace training {
namespace {

// A jump every second and a half, the button held for four frames: the highest jump.
constexpr int kJumpEvery = 90;
constexpr int kJumpHold = 4;

// With both fighters at the same x the opponent counts as being on the left, so walking toward
// goes left and walking away goes right.
PlayerInput Walk(bool toward) {
    const bool opponentRight = fighters[0].x > fighters[1].x;
    PlayerInput in{};
    (opponentRight == toward ? in.right : in.left) = 1;
    return in;
}

// A state of 0 would stay 0 for good, so the seed must be nonzero.
uint32_t NextRandom(uint32_t& state) {
    // xorshift32: small, and all the dummy needs to pick a slot.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The slot that plays after `from` ends: the same one, or any filled slot at random.
int16_t NextSlot(const DummyPlan& plan, const RecordingSlots& slots, DummyClock& clock) {
    if (plan.order == PlaybackOrder::LoopSlot) return int16_t(plan.slot);
    int filled[kRecordingSlots];
    int count = 0;
    for (int s = 0; s < kRecordingSlots; ++s) {
        if (!slots[size_t(s)].empty()) filled[count++] = s;
    }
    // With no slot filled, this return also keeps the modulo below from dividing by zero.
    if (count == 0) return int16_t(plan.slot);
    return int16_t(filled[NextRandom(clock.random) % uint32_t(count)]);
}

PlayerInput PlayBack(const DummyPlan& plan, const RecordingSlots& slots, DummyClock& clock) {
    // Frame 0 of the clock starts playback afresh; later, a changed plan.slot is taken up only
    // when the current recording ends.
    if (clock.frames == 0) {
        clock.playSlot = NextSlot(plan, slots, clock);
        clock.playFrame = 0;
    }
    const Recording* playing = &slots[size_t(clock.playSlot) % kRecordingSlots];
    // The next recording starts in the same frame, with no idle frame between: after three frames,
    // playFrame 3 wraps to 0 and plays at once.
    if (clock.playFrame >= int16_t(playing->size())) {
        clock.playSlot = NextSlot(plan, slots, clock);
        clock.playFrame = 0;
        playing = &slots[size_t(clock.playSlot) % kRecordingSlots];
    }
    if (playing->empty()) return PlayerInput{};
    return InputOf((*playing)[size_t(clock.playFrame++)]);
}

}  // namespace

const char* DummyModeName(DummyMode mode) {
    switch (mode) {
        case DummyMode::Still:
            return "stands still";
        case DummyMode::WalkToward:
            return "walks toward you";
        case DummyMode::WalkAway:
            return "walks away";
        case DummyMode::Jump:
            return "jumps now and then";
        case DummyMode::Computer1:
            return "computer, level 1";
        case DummyMode::Computer2:
            return "computer, level 2";
        case DummyMode::Computer3:
            return "computer, level 3";
        case DummyMode::Playback:
            return "plays a recording";
        case DummyMode::Count:
            break;
    }
    return "";
}

int ComputerLevel(DummyMode mode) {
    switch (mode) {
        case DummyMode::Computer1:
            return 1;
        case DummyMode::Computer2:
            return 2;
        case DummyMode::Computer3:
            return 3;
        default:
            return 0;
    }
}

// Bit i stands for fields[i], and InputOf must list the fields in the same order. Right with
// buttonA gives 4 + 32 = 36.
ControlBits BitsOf(const PlayerInput& in) {
    const uint8_t fields[8] = {in.up,      in.down,    in.right,   in.left,
                               in.buttonD, in.buttonA, in.buttonB, in.buttonC};
    ControlBits bits = 0;
    for (int i = 0; i < 8; ++i) {
        if (fields[i]) bits = ControlBits(bits | (1u << i));
    }
    return bits;
}

PlayerInput InputOf(ControlBits bits) {
    PlayerInput in{};
    uint8_t* fields[8] = {&in.up,      &in.down,    &in.right,   &in.left,
                          &in.buttonD, &in.buttonA, &in.buttonB, &in.buttonC};
    for (int i = 0; i < 8; ++i) *fields[i] = (bits >> i) & 1u;
    return in;
}

PlayerInput NextDummyInput(const DummyPlan& plan, const RecordingSlots& slots, DummyClock& clock) {
    PlayerInput in{};
    switch (plan.mode) {
        case DummyMode::WalkToward:
            in = Walk(true);
            break;
        case DummyMode::WalkAway:
            in = Walk(false);
            break;
        case DummyMode::Jump:
            // Held while the remainder is 86 to 89, so the first press comes after 86 idle frames.
            in.buttonA = clock.frames % kJumpEvery >= kJumpEvery - kJumpHold ? 1 : 0;
            break;
        case DummyMode::Playback:
            in = PlayBack(plan, slots, clock);
            break;
        default:
            break;
    }
    ++clock.frames;
    return in;
}

}  // namespace training
