// Loaded into the real `skyduel` program by skyduel-perf-window (LD_PRELOAD) to time its
// start-up exactly as a player starts it: the same binary, no arguments, from its folder. At
// the first SDL_RenderPresent (the first title frame going to the window) it writes
// "wall-ms processor-ms" to descriptor 3, the wall time counted from the moment in
// SKYDUEL_PROBE_START_NS (the parent's clock just before it started the game) and the
// processor time of all the process's threads, and ends the process at once.
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t ProcessorNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ns = [](const timeval& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_usec * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

}  // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    using Present = void (*)(void*);
    static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (real) real(renderer);
    const int64_t wall = MonotonicNs();
    const char* start = std::getenv("SKYDUEL_PROBE_START_NS");
    const int64_t startNs = start ? std::atoll(start) : wall;
    dprintf(3, "%.3f %.3f\n", double(wall - startNs) / 1e6, double(ProcessorNs()) / 1e6);
    _exit(0);
}
