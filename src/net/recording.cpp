/*
 * Writes an online game as scenario text while it is played. Started puts down the header,
 * FrameSettled folds each side's bits into runs of equal input and adds checkpoints when the
 * schedule asks, and Ended closes the last runs and the file. Frames must arrive in order from 1,
 * because a runStart_ of 0 means that no run is open.
 */
#include "net/recording.h"

#include "platform/platform.h"

namespace net {

uint64_t DrawsSoFar() {
    return SaveRandomState().words[1];
}

bool OnlineRecording::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        std::fprintf(stderr, "skyduel: cannot write the recording %s\n", path.c_str());
        return false;
    }
    std::fprintf(
        file_, "# An online game of Skyduel as this machine played it: skyduel-sim replays it.\n");
    return true;
}

OnlineRecording::~OnlineRecording() {
    if (file_) std::fclose(file_);
}

void OnlineRecording::Started(const OnlineStart& start) {
    if (!file_) return;
    std::fprintf(
        file_,
        "settings 0,%d\nnet replay side=%d seed=%llu notimelimit=%d delays=%d,%d cpu=%d,%d\n",
        start.noTimeLimit, start.localSide, (unsigned long long)start.seed, start.noTimeLimit,
        start.inputDelay[0], start.inputDelay[1], start.computerLevel[0], start.computerLevel[1]);
    if (start.battle) {
        const ChosenBattle& b = *start.battle;
        std::fprintf(file_, "battle field=%d difficulty=%d p0=%d p1=%d", b.field, b.difficulty,
                     b.character[0], b.character[1]);
        for (int side = 0; side < 2; ++side) {
            if (b.hp[side] > 0) std::fprintf(file_, " hp%d=%d", side, b.hp[side]);
        }
        std::fprintf(file_, "\n");
    }
    std::fflush(file_);
}

void OnlineRecording::EndRun(int side) {
    // With bits 4 in frames 10 to 14 and 0 in frame 15, side 0 gets "net input 10-14 0 4": last_
    // is still 14 here, since FrameSettled moves it on after closing runs.
    if (runStart_[side] == 0) return;
    std::fprintf(file_, "net input %u-%u %d %d\n", runStart_[side], last_, side, runBits_[side]);
    runStart_[side] = 0;
}

void OnlineRecording::FrameSettled(uint32_t frame, const InputBits (&bits)[2]) {
    if (!file_) return;
    for (int side = 0; side < 2; ++side) {
        if (runStart_[side] != 0 && bits[side] != runBits_[side]) EndRun(side);
        if (runStart_[side] == 0) {
            runStart_[side] = frame;
            runBits_[side] = bits[side];
        }
    }
    last_ = frame;
    // Taken at each frame, due or not, so that Ended can still write a checkpoint for the last
    // settled frame.
    lastFields_ = CheckpointFields(DrawsSoFar());
    lastWritten_ = schedule_.Due(int(frame));
    if (lastWritten_) {
        std::fprintf(file_, "check %u %s\n", frame, lastFields_.c_str());
        std::fflush(file_);
    }
}

void OnlineRecording::Ended(OnlineEnd, const std::string&) {
    if (!file_ || last_ == 0) return;
    for (int side = 0; side < 2; ++side) EndRun(side);
    if (!lastWritten_) std::fprintf(file_, "check %u %s\n", last_, lastFields_.c_str());
    std::fprintf(file_, "net frames %u\n", last_);
    std::fclose(file_);
    // Keeps the destructor from closing the file a second time.
    file_ = nullptr;
}

}  // namespace net
