// The draw log of skyduel-perf-window: while it is open, every SDL texture and drawing call
// the program makes is written to it (draw_log_calls.cpp, through the linker's --wrap).
#pragma once

namespace drawlog {

bool StartLog(const char* path);
void StopLog();
// The game presented a frame (whether or not it was drawn); `measured` marks the frames whose
// cost is compared, and `nextMeasured` says whether the next one is (the log is not written
// out while measured frames are under way).
void NoteFrameEnd(bool measured, bool nextMeasured);

}  // namespace drawlog
