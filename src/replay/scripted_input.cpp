/*
 * Turns a scenario's hold lines into the keys and joypad bits down on a given frame. The
 * constructor sorts the holds by first frame; Advance then moves each into the active list when it
 * starts and drops it when it has ended. At only steps forward: a frame before the latest one
 * asked for gets the latest one's answer.
 */
#include "replay/scripted_input.h"

#include <algorithm>

namespace replay {

ScriptedInput::ScriptedInput(const replay::Scenario& scenario)
    : joypads_(scenario.joypads), joypadChanges_(scenario.joypadChanges) {
    auto note = [this](int frame) { lastNamed_ = std::max(lastNamed_, frame); };
    for (const replay::KeyHoldLine& hold : scenario.keys) {
        // The scenario reader has checked every name.
        const GameKey key = GameKeyFromName(hold.key);
        // Skipped before note, so such a line does not lengthen the replay either.
        if (key == GameKey::None) continue;
        keys_.byStart.push_back({hold.first, hold.last, int(key), 0});
        note(hold.last);
    }
    for (const replay::PadHoldLine& hold : scenario.pads) {
        pads_.byStart.push_back({hold.first, hold.last, hold.joypad, hold.bits});
        note(hold.last);
    }
    for (Sweep* sweep : {&keys_, &pads_}) {
        std::stable_sort(sweep->byStart.begin(), sweep->byStart.end(),
                         [](const Hold& a, const Hold& b) { return a.first < b.first; });
    }
    // Of the changes already made, the one from the latest frame counts; of two from the same
    // frame, the later line.
    std::stable_sort(joypadChanges_.begin(), joypadChanges_.end(),
                     [](const replay::JoypadChange& a, const replay::JoypadChange& b) {
                         return a.frame < b.frame;
                     });
    for (const replay::JoypadChange& change : joypadChanges_) note(change.frame);
    for (const replay::Checkpoint& check : scenario.checks) note(check.frame);
    note(scenario.frames);
}

void ScriptedInput::Advance(Sweep& sweep, int frame) {
    // Both ends of a hold count: 5..7 is still active on frame 7 and erased on frame 8.
    std::erase_if(sweep.active, [frame](const Hold& hold) { return hold.last < frame; });
    while (sweep.nextStart < sweep.byStart.size() &&
           sweep.byStart[sweep.nextStart].first <= frame) {
        const Hold& hold = sweep.byStart[sweep.nextStart++];
        // When frames are skipped, a hold may have ended already: going from 3 to 10 passes over
        // 5..7.
        if (hold.last >= frame) sweep.active.push_back(hold);
    }
}

ScriptedFrame ScriptedInput::At(int frame) {
    if (frame > frame_) {
        frame_ = frame;
        Advance(keys_, frame);
        Advance(pads_, frame);
        // Applies every change now due, so the last in sorted order wins.
        while (nextChange_ < joypadChanges_.size() && joypadChanges_[nextChange_].frame <= frame) {
            joypads_ = joypadChanges_[nextChange_++].count;
        }
    }
    ScriptedFrame now;
    now.joypads = joypads_;
    for (const Hold& hold : keys_.active) now.keys.set(size_t(hold.target));
    for (const Hold& hold : pads_.active) {
        // A joypad that is not attached reads nothing, whatever the lines say.
        if (hold.target <= now.joypads) now.pads[hold.target - 1] |= hold.bits;
    }
    return now;
}

}  // namespace replay
