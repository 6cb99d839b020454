// Small helpers the measuring programs share: clocks and a summary of frame times.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace perf {

inline int64_t Nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Wall time on the clock the game's own clock runs on.
inline int64_t WallNs() {
    return Nanoseconds(CLOCK_MONOTONIC);
}

// Processor time of the calling thread: a frame is drawn on the main thread, so this is the
// frame's own cost, free of the waits and of the time other programs take the processor away.
inline int64_t ThreadProcessorNs() {
    return Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

// Processor time of the whole process, every thread (sound mixing, font lookup) included.
inline int64_t ProcessProcessorNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ns = [](const timeval& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_usec * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

inline double Ms(int64_t ns) {
    return double(ns) / 1e6;
}

struct FrameStats {
    int frames = 0;
    double meanMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

inline FrameStats Summarise(std::vector<double> frameMs) {
    FrameStats stats;
    if (frameMs.empty()) return stats;
    double sum = 0;
    for (double ms : frameMs) sum += ms;
    std::sort(frameMs.begin(), frameMs.end());
    stats.frames = int(frameMs.size());
    stats.meanMs = sum / double(frameMs.size());
    stats.p99Ms = frameMs[std::min(frameMs.size() - 1, size_t(0.99 * double(frameMs.size())))];
    stats.maxMs = frameMs.back();
    return stats;
}

// The median of a few runs' values (the upper one of the middle two for an even count).
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace perf
