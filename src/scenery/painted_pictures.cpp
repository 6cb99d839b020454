#include "scenery/painted_pictures.h"

#include <vector>

#include "platform/platform.h"
#include "shell/assets.h"

namespace scenery {

namespace {

struct Held {
    std::string name;
    int handle;
};

// A battle holds its backdrop and a handful of ledges; a story scene one place and its vignette.
std::vector<Held>& HeldList() {
    static std::vector<Held> held;
    return held;
}

}  // namespace

int PaintedPicture(const std::string& name) {
    for (const Held& h : HeldList()) {
        if (h.name == name) return h.handle;
    }
    SetArchiveExtension(kGameArchiveExtension);
    SetTransparentColor(250, 150, 50);
    const std::string path = "DATA\\" + name;
    const int handle = LoadImageFile(path.c_str());
    HeldList().push_back({name, handle});
    return handle;
}

void ReleasePaintedPictures() {
    for (const Held& h : HeldList()) {
        if (h.handle != -1) FreeImage(h.handle);
    }
    HeldList().clear();
}

int HeldPaintedPictures() {
    return int(HeldList().size());
}

}  // namespace scenery
