// The dummy's recordings: four slots of at most ten seconds of one side's controls, kept as
// small text files beside the player's other game data and read back at the next start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace training {

// One side's eight controls in one byte, in the order of the input record: up, down, right,
// left, buttonD, buttonA, buttonB, buttonC (bit 0 first).
using ControlBits = uint8_t;

inline constexpr int kRecordingSlots = 4;
inline constexpr int kMaxRecordedFrames = 600;  // ten seconds at 60 frames a second
// A slot file larger than this is not read; one full of single-frame runs stays well below.
inline constexpr size_t kMaxRecordingFileBytes = 64 * 1024;
inline constexpr size_t kMaxRecordingLine = 256;

// A slot's controls frame by frame; empty when nothing is recorded in it.
using Recording = std::vector<ControlBits>;
using RecordingSlots = std::array<Recording, kRecordingSlots>;

// The file's text: a comment, a [recording] section, then one "hold = controls frames" line
// per run of frames with the same controls ("hold = right+jump 12", "hold = none 30").
std::string RecordingText(const Recording& recording);

// Reads a slot file's text. A line that cannot be read, a run that would take the recording
// past ten seconds, a count of 0: the whole file is refused (false, with the reason and the
// line), since half a recording plays back as something the player never did.
bool ParseRecording(std::string_view text, Recording& out, std::string& why);

// $XDG_DATA_HOME/skyduel/training, or ~/.local/share/skyduel/training; "" when neither an
// absolute $XDG_DATA_HOME nor $HOME is set (recordings are then kept for this run only).
std::string RecordingsFolder();
// "slot1.ini" .. "slot4.ini" in the folder.
std::string SlotFilePath(const std::string& folder, int slot);

// Reads every slot file of the folder; a missing one leaves its slot empty and says nothing,
// anything else that keeps one from being read is written to `report`, a line each. Only
// regular files of at most kMaxRecordingFileBytes are read.
void LoadRecordings(const std::string& folder, RecordingSlots& slots, std::string& report);

// Writes one slot in one step: a temporary file in the folder, flushed, renamed over the old
// one, so a crash never leaves half a recording. Makes the folder when it is missing. An empty
// recording removes the slot's file. False with the reason in `error` when it cannot.
bool SaveRecording(const std::string& folder, int slot, const Recording& recording,
                   std::string& error);

}  // namespace training
