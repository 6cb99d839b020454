// Full screen and back, and the part of the window the picture may use.
//
// Full screen is the desktop's own resolution, never a change of the display mode. Where a
// window manager takes windows full screen (it says so through _NET_WM_STATE_FULLSCREEN), SDL
// asks it to. On an X display with no such window manager (a bare X server, a kiosk, a virtual
// display) nobody answers that request, yet SDL takes the window for full screen and lays the
// picture out for the whole display inside a window that never grew: the title is cut off, and
// leaving full screen does not give the window back. There the window itself is moved over the
// whole display instead. Either way its place and size are noted first and given back on the
// way out, so Alt+Enter twice returns to the window as it was.
//
// Whatever happens, the picture is laid out for the window's real size: read again from the
// display after every size change, since SDL reports the size it asked for.
#include <algorithm>

#include "platform/sdl/backend_state.h"

#ifdef SKYDUEL_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace sdlbackend {
namespace {

struct FullScreenState {
    bool on = false;
    bool byWindowManager = false;
    SDL_Rect windowed{};  // the window's place and size before full screen
    bool realSizeStale = true;
    bool realSizeKnown = false;
    int realWidth = 0;
    int realHeight = 0;
};

FullScreenState fullScreen;

#ifdef SKYDUEL_HAVE_X11
struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

bool OnX11(SDL_Window* window, X11Window& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return true;
}

// A window manager that follows the desktop conventions names itself on the root window and
// lists what it supports there.
bool X11ManagerTakesFullScreen(Display* display) {
    const ::Window root = DefaultRootWindow(display);
    auto property = [&](const char* name, Atom type, long length, auto use) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const Atom atom = XInternAtom(display, name, False);
        const bool ok = XGetWindowProperty(display, root, atom, 0, length, False, type, &actualType,
                                           &format, &count, &after, &data) == Success &&
                        data && count > 0 && format == 32;
        const bool result = ok && use(reinterpret_cast<const unsigned long*>(data), count);
        if (data) XFree(data);
        return result;
    };
    const bool managed = property("_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1,
                                  [](const unsigned long*, unsigned long) { return true; });
    const Atom wanted = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    return managed && property("_NET_SUPPORTED", XA_ATOM, 4096,
                               [wanted](const unsigned long* atoms, unsigned long count) {
                                   return std::find(atoms, atoms + count, wanted) != atoms + count;
                               });
}
#endif

bool WindowManagerTakesFullScreen(SDL_Window* window) {
#ifdef SKYDUEL_HAVE_X11
    X11Window x11;
    if (OnX11(window, x11)) return X11ManagerTakesFullScreen(x11.display);
#endif
    return true;  // other video drivers do full screen themselves
}

// The window's size as the display has it, when that can be asked.
bool ReadRealSize(SDL_Window* window, int& width, int& height) {
#ifdef SKYDUEL_HAVE_X11
    X11Window x11;
    XWindowAttributes attributes;
    if (OnX11(window, x11) && XGetWindowAttributes(x11.display, x11.window, &attributes)) {
        width = attributes.width;
        height = attributes.height;
        return true;
    }
#endif
    (void)window;
    width = height = 0;
    return false;
}

}  // namespace

void SetFullScreen(bool on) {
    SDL_Window* window = Window().window;
    if (!window || on == fullScreen.on) return;
    if (on) {
        SDL_Rect& windowed = fullScreen.windowed;
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        fullScreen.byWindowManager = WindowManagerTakesFullScreen(window);
        if (fullScreen.byWindowManager) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_Rect display{};
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display);
            SDL_SetWindowPosition(window, display.x, display.y);
            SDL_SetWindowSize(window, display.w, display.h);
            SDL_RaiseWindow(window);
        }
    } else {
        if (fullScreen.byWindowManager) SDL_SetWindowFullscreen(window, 0);
        // Given back explicitly: a window manager may not remember, and without one nobody does.
        const SDL_Rect& windowed = fullScreen.windowed;
        SDL_SetWindowSize(window, windowed.w, windowed.h);
        SDL_SetWindowPosition(window, windowed.x, windowed.y);
    }
    fullScreen.on = on;
    fullScreen.realSizeStale = true;
}

bool FullScreen() {
    return fullScreen.on;
}

void NoteWindowSizeChanged() {
    fullScreen.realSizeStale = true;
}

void ForgetFullScreen() {
    fullScreen = FullScreenState{};
}

void PictureArea(int& width, int& height) {
    WindowState& state = Window();
    SDL_GetRendererOutputSize(state.renderer, &width, &height);
    if (fullScreen.realSizeStale) {
        fullScreen.realSizeStale = false;
        fullScreen.realSizeKnown =
            ReadRealSize(state.window, fullScreen.realWidth, fullScreen.realHeight);
    }
    if (!fullScreen.realSizeKnown) return;
    // The renderer may count more pixels than the window's own units (a high-density display).
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(state.window, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) return;
    width = std::min(width, int(int64_t(fullScreen.realWidth) * width / windowWidth));
    height = std::min(height, int(int64_t(fullScreen.realHeight) * height / windowHeight));
}

}  // namespace sdlbackend
