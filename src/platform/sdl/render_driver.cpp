/*
 * Tells whether a graphics device exists from the names of /dev nodes alone, opening none.
 */
#include "platform/sdl/render_driver.h"

#include <filesystem>
#include <system_error>

namespace sdlrender {

bool GraphicsDevicePresent() {
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
    std::filesystem::directory_iterator nodes("/dev/dri", error);
    // A missing or unreadable /dev/dri sets error, which skips the loop and gives false.
    for (; !error && nodes != std::filesystem::directory_iterator(); nodes.increment(error)) {
        const std::string name = nodes->path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
}

}  // namespace sdlrender
