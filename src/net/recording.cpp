/*
 * Turns an online game into replayable text: the start values first, then the settled inputs mixed
 * with checkpoints of the state. Inputs are run-length coded, so a side's line is written only
 * once its bits change or the game ends. A run is kept as its first frame and the last frame
 * settled, so frames must come in order without gaps.
 */
#include "net/recording.h"

#include <cstdio>

#include "platform/platform.h"

namespace net {

uint64_t DrawsSoFar() {
    return SaveRandomState().words[1];
}

bool OnlineRecording::Open(int fd, const std::string& path) {
    file_.Open(fd, path);
    stopTold_ = false;
    if (!file_.Write(
            "# An online game of Skyduel as this machine played it: skyduel-sim replays it.\n")) {
        std::fprintf(stderr, "skyduel: %s\n", file_.Error().c_str());
        return false;
    }
    return true;
}

// One line of the recording; the first that cannot be written stops it, and says so once.
template <typename... Values>
void OnlineRecording::Line(const char* format, Values... values) {
    if (!file_.IsOpen()) return;
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    if (file_.Write(line) || stopTold_) return;
    stopTold_ = true;
    std::fprintf(stderr, "skyduel: the recording stopped at frame %u: %s; the game goes on\n",
                 last_, file_.Error().c_str());
}

void OnlineRecording::Started(const OnlineStart& start) {
    if (!file_.IsOpen()) return;
    Line("settings 0,%d\nnet replay side=%d seed=%llu notimelimit=%d delays=%d,%d cpu=%d,%d\n",
         start.noTimeLimit, start.localSide, (unsigned long long)start.seed, start.noTimeLimit,
         start.inputDelay[0], start.inputDelay[1], start.computerLevel[0], start.computerLevel[1]);
    if (start.battle) {
        const ChosenBattle& b = *start.battle;
        std::string hp;
        for (int side = 0; side < 2; ++side) {
            // Zero hit points add nothing to the line: hp 0 and 50 give only " hp1=50".
            if (b.hp[side] > 0)
                hp += " hp" + std::to_string(side) + "=" + std::to_string(b.hp[side]);
        }
        Line("battle field=%d difficulty=%d p0=%d p1=%d%s\n", b.field, b.difficulty, b.character[0],
             b.character[1], hp.c_str());
    }
}

void OnlineRecording::EndRun(int side) {
    // Frames count from 1, so a start of 0 means no run is open.
    if (runStart_[side] == 0) return;
    Line("net input %u-%u %d %d\n", runStart_[side], last_, side, runBits_[side]);
    runStart_[side] = 0;
}

void OnlineRecording::FrameSettled(uint32_t frame, const InputBits (&bits)[2]) {
    if (!file_.IsOpen()) return;
    for (int side = 0; side < 2; ++side) {
        // Must come before last_ moves on, as the old run ends at the previous frame. Bits 0 for
        // frames 1 to 2, then 32 from frame 3, write "1-2" here and open a run at 3.
        if (runStart_[side] != 0 && bits[side] != runBits_[side]) EndRun(side);
        if (runStart_[side] == 0) {
            runStart_[side] = frame;
            runBits_[side] = bits[side];
        }
    }
    last_ = frame;
    // Taken every frame, due or not, because Ended may need the last frame's fields when the
    // game's state has already moved on.
    lastFields_ = CheckpointFields(DrawsSoFar());
    lastWritten_ = schedule_.Due(int(frame));
    if (lastWritten_) Line("check %u %s\n", frame, lastFields_.c_str());
}

void OnlineRecording::Ended(OnlineEnd, const std::string&) {
    if (!file_.IsOpen() || last_ == 0) return;
    for (int side = 0; side < 2; ++side) EndRun(side);
    // The last frame gets a checkpoint even off schedule, but not twice.
    if (!lastWritten_) Line("check %u %s\n", last_, lastFields_.c_str());
    Line("net frames %u\n", last_);
    const bool open = file_.IsOpen();
    if (!file_.Close() && open && !stopTold_) {
        std::fprintf(stderr, "skyduel: the recording may be incomplete: %s\n",
                     file_.Error().c_str());
    }
}

}  // namespace net
