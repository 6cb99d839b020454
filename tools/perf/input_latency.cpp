// The time from a key press to the first presented picture that answers it, measured from
// outside the real `skyduel` program in its real window, as a player presses keys: this program
// is a second client of the same X display. It starts the game (a settings folder of its own,
// the game's data from the build folder), walks the title to a game for two humans on the
// keyboard (nobody is hurt, so the battle never ends on its own), waits out the count-down and
// then presses Right and Left in turn through XTest. The first player's fighter takes its first
// step in the frame that reads the press; the time from the press to the moment the X server
// tells this program that the window's pixels changed to show it (the DAMAGE extension) is one
// measurement. The presses are spread over every moment of the game's 16 ms frame.
//
// Not a test: `make bench` runs it (scripts/perf-figures.sh) and it prints one table row.
//   skyduel-perf-latency [PRESSES]      (default 60; needs DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultPresses = 60;
// The goals: one frame of the 60 Hz loop at most, half of one on average.
constexpr double kMeanGoalMs = 9;
constexpr double kMaxGoalMs = 17;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SleepMs(double ms) {
    const int64_t ns = int64_t(ms * 1e6);
    const timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
    nanosleep(&wait, nullptr);
}

void SleepUntil(int64_t ns) {
    const timespec until{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The game's frames start 16 ms apart on the monotonic clock. Press `i` of `count` falls at
// its own moment of a 16 ms period on the same clock, the moments evenly spread (in a shuffled
// order), so the presses meet every moment of the game's frame equally often whatever its
// phase: the mean is the mean over the frame, not over a few lucky or unlucky draws.
int64_t PressTime(int64_t earliest, int i, int count) {
    constexpr int64_t kPeriodNs = 16'000'000;
    const int64_t step = std::gcd(37, count) == 1 ? 37 : 1;
    const int64_t slot = (int64_t(i) * step) % count;
    int64_t at = earliest - earliest % kPeriodNs + slot * kPeriodNs / count;
    while (at < earliest) at += kPeriodNs;
    return at;
}

std::string Folder(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

// The game, started as a player starts it, with a settings folder of its own (so the options
// of whoever runs the bench play no part and nothing of theirs is written).
class Game {
  public:
    bool Start(const std::string& program, const std::string& dataFolder) {
        home_ = fs::temp_directory_path() / ("skyduel-latency-" + std::to_string(getpid()));
        fs::create_directories(home_);
        const std::string log = (home_ / "game.log").string();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
                env.push_back(*e);
        }
        env.push_back("HOME=" + home_.string());
        env.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = "--data", arg2 = dataFolder;
        char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int failed =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) pid_ = -1;
        return pid_ > 0;
    }
    ~Game() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        if (!home_.empty()) fs::remove_all(home_, ignored);
    }
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  private:
    pid_t pid_ = -1;
    fs::path home_;
};

Window FindWindowNamed(Display* display, Window under, const char* name) {
    char* found = nullptr;
    if (XFetchName(display, under, &found) && found) {
        const bool same = std::strcmp(found, name) == 0;
        XFree(found);
        if (same) return under;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window result = 0;
    for (unsigned i = 0; i < count && !result; ++i) {
        result = FindWindowNamed(display, children[i], name);
    }
    if (children) XFree(children);
    return result;
}

// The X side: key presses sent through XTest, and the window's changes told by DAMAGE.
class Display_ {
  public:
    bool Open() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) return false;
        if (!XDamageQueryExtension(display_, &damageEvent_, &errorBase)) return false;
        return true;
    }
    ~Display_() {
        if (damage_) XDamageDestroy(display_, damage_);
        if (display_) XCloseDisplay(display_);
    }

    bool FindGame(const Game& game) {
        for (int i = 0; i < 200 && game.Running(); ++i) {
            window_ = FindWindowNamed(display_, DefaultRootWindow(display_), "Skyduel");
            XWindowAttributes attributes;
            if (window_ && XGetWindowAttributes(display_, window_, &attributes) &&
                attributes.map_state == IsViewable) {
                width_ = attributes.width;
                height_ = attributes.height;
                damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
                XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                XSync(display_, False);
                return true;
            }
            SleepMs(50);
        }
        return false;
    }

    void Key(KeySym key, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down ? True : False, 0);
        XFlush(display_);
    }
    void Tap(KeySym key) {
        Key(key, true);
        SleepMs(120);
        Key(key, false);
        SleepMs(300);
    }

    // The time of the next change of the window's pixels, or nullopt after `timeoutMs`.
    std::optional<int64_t> NextChange(int timeoutMs) {
        const int64_t until = NowNs() + int64_t(timeoutMs) * 1000000;
        while (true) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == damageEvent_ + XDamageNotify) {
                    const int64_t at = NowNs();
                    XDamageSubtract(display_, damage_, None, None);
                    XFlush(display_);
                    return at;
                }
            }
            const int64_t left = until - NowNs();
            if (left <= 0) return std::nullopt;
            pollfd socket{ConnectionNumber(display_), POLLIN, 0};
            poll(&socket, 1, int(left / 1000000) + 1);
        }
    }

    // Waits until the window has shown no change for `quietMs`.
    void Settle(int quietMs) {
        while (NextChange(quietMs)) {
        }
    }

    // The pixels of the band the fighters stand in, above the gauges: what a step moves.
    std::vector<unsigned long> Band() {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(display_, window_, 0, kBandTop, unsigned(width_),
                                  kBandBottom - kBandTop, AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.reserve(size_t(image->width * image->height));
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
        }
        XDestroyImage(image);
        return pixels;
    }

  private:
    static constexpr int kBandTop = 460, kBandBottom = 566;
    Display* display_ = nullptr;
    int damageEvent_ = 0;
    Window window_ = 0;
    Damage damage_ = 0;
    int width_ = 800, height_ = 600;
};

// Waits until the fighters' band has held still for a moment; that picture.
std::vector<unsigned long> SettledBand(Display_& x) {
    std::vector<unsigned long> band = x.Band();
    for (int i = 0; i < 50; ++i) {
        SleepMs(40);
        std::vector<unsigned long> now = x.Band();
        if (now == band) break;
        band = std::move(now);
    }
    return band;
}

// One press of an arrow key: the time until the first picture in which the first player's
// fighter has moved is on show, or nullopt when none came within half a second.
std::optional<double> MeasureStep(Display_& x, KeySym key,
                                  const std::vector<unsigned long>& still) {
    x.Settle(0);  // changes told before the press are not its answer
    const int64_t pressed = NowNs();
    x.Key(key, true);
    while (true) {
        const std::optional<int64_t> change = x.NextChange(500);
        if (!change) return std::nullopt;
        // The clock and the gauges change the picture too, above and below the band.
        if (x.Band() != still) return double(*change - pressed) / 1e6;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int presses = kDefaultPresses;
    if (argc > 2 || (argc == 2 && (presses = std::atoi(argv[1])) < 1)) {
        std::fprintf(stderr, "usage: skyduel-perf-latency [PRESSES]\n");
        return 2;
    }
    const std::string folder = Folder(fs::canonical("/proc/self/exe").string());
    Game game;  // ended after the display's client below lets go of the window
    Display_ x;
    if (!x.Open()) {
        std::fprintf(stderr, "skyduel-perf-latency: no X display with XTest and DAMAGE\n");
        return 1;
    }
    if (!game.Start(folder + "skyduel", folder) || !x.FindGame(game)) {
        std::fprintf(stderr, "skyduel-perf-latency: the game window did not open\n");
        return 1;
    }
    SleepMs(1500);  // the title's music and fonts, loaded after its first frame
    // Versus (the arrow starts on the computer's level 2 without a joypad), up twice to the
    // game for two humans; both sides take the first character, the count-down runs out.
    for (KeySym key : {XK_z, XK_Up, XK_Up, XK_z}) x.Tap(key);
    SleepMs(1000);
    for (KeySym key : {XK_z, XK_f}) x.Tap(key);
    SleepMs(5000);
    std::vector<double> times;
    int missed = 0;
    // Right and Left in turn, so the fighter walks to and fro near where it started.
    bool right = true;
    while (int(times.size()) < presses && missed < 5 && game.Running()) {
        const KeySym key = right ? XK_Right : XK_Left;
        const std::vector<unsigned long> still = SettledBand(x);
        SleepUntil(PressTime(NowNs(), int(times.size()), presses));
        const std::optional<double> latency = MeasureStep(x, key, still);
        SleepMs(80);
        x.Key(key, false);
        if (!latency) {
            ++missed;
            continue;
        }
        times.push_back(*latency);
        right = !right;
    }
    if (int(times.size()) < presses) {
        std::fprintf(stderr, "skyduel-perf-latency: %zu of %d presses were answered\n",
                     times.size(), presses);
        return 1;
    }
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
    const double worst = *std::max_element(times.begin(), times.end());
    std::printf(
        "| Input latency in the window: a key press (XTest, from a second X client) to the first "
        "presented picture that answers it (an arrow key, the fighter's first step; %zu presses "
        "at every moment of the frame) | %.1f ms mean, %.1f ms at most | <= %.0f ms mean, <= %.0f "
        "ms at most | %s "
        "|\n",
        times.size(), mean, worst, kMeanGoalMs, kMaxGoalMs,
        mean <= kMeanGoalMs && worst <= kMaxGoalMs ? "yes" : "no");
    return 0;
}
