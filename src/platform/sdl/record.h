// The game's record option: everything the game reads from the outside world, written as it is
// played, frame by frame, as a skyduel-sim scenario. `skyduel-sim FILE` then plays the same
// game again on the scripted backend, and the checkpoint lines written beside the input tell
// it where it must stand at which frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sdlrecord {

// Takes over `fd`, open for writing on the file `path` (replay/recording_file.h opens it), and
// writes the start of the recording: the random seed of this run, the settings line. False
// (and nothing recorded) when that cannot be written. A line that cannot be written later
// stops the recording with one line on stderr; the game goes on.
bool StartRecording(int fd, const std::string& path, const std::string& settingsLine);

// Called after every presented frame with the number of that frame (counted from 1).
void SetPresentHook(std::function<void(int frame)> hook);

// Adds a line of the scenario language as it stands ("player time_limit=off").
void RecordLine(const std::string& line);

// Adds a checkpoint line: the fields the replay must give after presenting `frame`.
void RecordCheckpoint(int frame, const std::string& fields);

// How many random draws the game has made since it started.
uint64_t RandomDrawCount();

// Writes what is still open (keys held to the end, the number of frames) and closes the file.
void FinishRecording();

// Run instead of FinishRecording when the game must end at once because its display went away
// (the X server ended): the program finishes its recording there (its last checkpoint
// included). Without one, FinishRecording runs.
void SetDisplayLostHook(std::function<void()> hook);

}  // namespace sdlrecord
