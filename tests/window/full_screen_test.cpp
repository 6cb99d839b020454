// Alt+Enter on the real window backend: full screen covers the display with the whole picture
// in view, and Alt+Enter again gives the window back as it was, place and size. Runs on the
// video driver the environment names: SDL's dummy driver in the plain run, an X display under
// Xvfb (with no window manager, and with openbox) in the runs CMake adds where it can.
// gtest and the game's headers before X11's, whose macros (None, Bool) would break them.
#include <gtest/gtest.h>
// clang-format off
#include "platform/platform.h"
#include "platform/sdl/backend_state.h"
#include <SDL.h>
#include <SDL_syswm.h>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#if __has_include(<X11/Xlib.h>) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define SKYDUEL_TEST_X11 1
#endif

namespace {

// The display the test expects: Xvfb is started at this size, and it is the dummy driver's.
constexpr int kDisplayWidth = 1024;
constexpr int kDisplayHeight = 768;

struct Geometry {
    int x, y, width, height;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

SDL_Window* GameWindow() {
    return sdlbackend::Window().window;
}

#ifdef SKYDUEL_TEST_X11
bool OnX11(Display*& display, ::Window& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(GameWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    window = info.info.x11.window;
    return true;
}
#endif

// The window as the display has it (on X, asked of the X server: SDL reports what it asked for).
Geometry RealGeometry() {
#ifdef SKYDUEL_TEST_X11
    Display* display = nullptr;
    ::Window window = 0;
    XWindowAttributes attributes;
    if (OnX11(display, window) && XGetWindowAttributes(display, window, &attributes)) {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }
#endif
    Geometry g{};
    SDL_GetWindowPosition(GameWindow(), &g.x, &g.y);
    SDL_GetWindowSize(GameWindow(), &g.width, &g.height);
    return g;
}

// A pixel of what the window shows, as 0xRRGGBB.
uint32_t ShownPixel(int x, int y) {
#ifdef SKYDUEL_TEST_X11
    Display* display = nullptr;
    ::Window window = 0;
    if (OnX11(display, window)) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xFFFFFFFF;
        const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
#endif
    SDL_Surface* surface = SDL_GetWindowSurface(GameWindow());
    if (!surface || x >= surface->w || y >= surface->h) return 0xFFFFFFFF;
    Uint32 raw = 0;
    SDL_LockSurface(surface);
    std::memcpy(&raw,
                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                    x * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, surface->format, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

void PushAltEnter() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.sym = SDLK_RETURN;
    event.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&event);
}

// One frame of a picture with a green mark in its top-left corner and a red one in its
// bottom-right corner.
void PresentMarkedFrame() {
    ProcessMessage();
    ClearBackBuffer();
    DrawRect(0, 0, 10, 10, MakeColor(0, 255, 0), true);
    DrawRect(790, 590, 800, 600, MakeColor(255, 0, 0), true);
    PresentFrame();
    SDL_Delay(10);
}

// Frames go on until the window has the size of `wanted`, and its place too unless `sizeOnly`
// (the display and its window manager take their time; a window manager may put a new window
// where it likes), at most a few seconds' worth; the window's geometry then.
Geometry PresentUntil(const Geometry& wanted, bool sizeOnly = false) {
    auto reached = [&] {
        const Geometry now = RealGeometry();
        return sizeOnly ? now.width == wanted.width && now.height == wanted.height : now == wanted;
    };
    for (int i = 0; i < 300 && !reached(); ++i) PresentMarkedFrame();
    // A frame or two more, laid out for the size reached.
    PresentMarkedFrame();
    PresentMarkedFrame();
    return RealGeometry();
}

class FullScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER",
               std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        ChangeWindowMode(true);
        ShutdownPlatform();
    }
};

TEST_F(FullScreen, AltEnterTwiceGivesTheWindowBackWithThePictureAlwaysInView) {
    ChangeWindowMode(true);
    ASSERT_EQ(InitPlatform(), 0) << SDL_GetError();
    // A window of its own size and place, as a player may have left it.
    SDL_SetWindowSize(GameWindow(), 640, 480);
    SDL_SetWindowPosition(GameWindow(), 40, 30);
    const Geometry windowed = PresentUntil({40, 30, 640, 480}, true);
    ASSERT_EQ(windowed.width, 640);
    ASSERT_EQ(windowed.height, 480);

    PushAltEnter();
    const Geometry full = PresentUntil({0, 0, kDisplayWidth, kDisplayHeight});
    EXPECT_EQ(full, (Geometry{0, 0, kDisplayWidth, kDisplayHeight}));
    // The display is 4:3 like the picture: it fills the screen, both corners in view.
    EXPECT_EQ(ShownPixel(2, 2), 0x00FF00u);
    EXPECT_EQ(ShownPixel(kDisplayWidth - 3, kDisplayHeight - 3), 0xFF0000u);

    PushAltEnter();
    EXPECT_EQ(PresentUntil(windowed), windowed);
    EXPECT_EQ(ShownPixel(2, 2), 0x00FF00u);
    EXPECT_EQ(ShownPixel(windowed.width - 3, windowed.height - 3), 0xFF0000u);
}

TEST_F(FullScreen, TheSettingsLineStartsInFullScreenAndAltEnterLeavesForTheGameWindow) {
    ChangeWindowMode(false);  // as the settings line "1,0" asks
    ASSERT_EQ(InitPlatform(), 0) << SDL_GetError();
    EXPECT_EQ(PresentUntil({0, 0, kDisplayWidth, kDisplayHeight}),
              (Geometry{0, 0, kDisplayWidth, kDisplayHeight}));
    EXPECT_EQ(ShownPixel(kDisplayWidth - 3, kDisplayHeight - 3), 0xFF0000u);
    PushAltEnter();
    // The game's own window: 800x600, centred on the display.
    const Geometry window{(kDisplayWidth - 800) / 2, (kDisplayHeight - 600) / 2, 800, 600};
    const Geometry back = PresentUntil(window, true);
    EXPECT_EQ(back.width, 800);
    EXPECT_EQ(back.height, 600);
    EXPECT_EQ(ShownPixel(797, 597), 0xFF0000u);
}

}  // namespace
