// What the game does when its X display fails it. Xlib's own handlers end the program with
// exit() from inside SDL's event pump, and that exit tears down what SDL still holds: a lost
// display ended in an abort (status 134). The game's handlers take the two cases apart.
#include <cstdio>

#include "platform/sdl/backend_state.h"

#ifdef SKYDUEL_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace sdlbackend {
namespace {

Display* gameDisplay = nullptr;
::Window gameWindow = 0;

// The connection to the display is gone (its server ended): nothing of the window can be used
// any more. Xlib ends the program when this returns, so it does not return.
int DisplayLost(Display*) {
    EndForLostDisplay();
}

// A request the display refused. One about the game's own window means the window was
// destroyed under the game (a window manager's kill, `xdotool windowclose`): the game takes it
// as a closed window and winds down as it would then. Any other is told and survived, as SDL
// itself survives them.
int RequestRefused(Display* display, XErrorEvent* error) {
    if (gameWindow != 0 && error->resourceid == gameWindow) {
        Window().closed = true;
        return 0;
    }
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "skyduel: the display refused a request (%s)\n", text);
    return 0;
}

}  // namespace

void WatchTheDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    gameDisplay = info.info.x11.display;
    gameWindow = info.info.x11.window;
    XSetIOErrorHandler(DisplayLost);
    XSetErrorHandler(RequestRefused);
}

void SettleTheDisplay() {
    // SDL puts Xlib's handlers back as it lets the display go, and errors still on their way
    // (destroying a window destroyed already) would meet them there: they are taken in here.
    if (gameDisplay) XSync(gameDisplay, False);
    gameDisplay = nullptr;
    gameWindow = 0;
}

}  // namespace sdlbackend

#else

namespace sdlbackend {
void WatchTheDisplay(SDL_Window*) {}
void SettleTheDisplay() {}
}  // namespace sdlbackend

#endif
