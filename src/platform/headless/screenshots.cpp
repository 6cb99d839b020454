// The scripted backend's screenshots: the frames a screenshot is asked of are drawn for real on
// a software renderer with the window's drawing code, and written as PNG files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/shown_text.h"
#include "platform/headless/state.h"

namespace headless {

void DropCanvas() {
    State& s = S();
    s.canvas.reset();
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.surface) SDL_FreeSurface(s.surface);
    s.renderer = nullptr;
    s.surface = nullptr;
}

bool EnsureCanvas() {
    State& s = S();
    if (s.canvas) return true;
    s.surface = SDL_CreateRGBSurfaceWithFormat(0, sdlrender::kScreenWidth, sdlrender::kScreenHeight,
                                               32, SDL_PIXELFORMAT_ARGB8888);
    if (!s.surface) return false;
    s.renderer = SDL_CreateSoftwareRenderer(s.surface);
    if (!s.renderer) {
        DropCanvas();
        return false;
    }
    s.canvas = std::make_unique<sdlrender::Canvas>(s.renderer);
    // Canvas handles from an earlier canvas are gone.
    for (ImageEntry& image : s.images) image.canvasHandle = -1;
    for (FontEntry& font : s.fonts) font.canvasHandle = -1;
    return true;
}

int CanvasImage(int handle) {
    State& s = S();
    if (!ValidImage(handle)) return -1;
    ImageEntry& image = s.images[handle];
    if (image.canvasHandle < 0 && !image.decodeFailed) {
        std::vector<uint8_t> bytes;
        sdlrender::DecodedImage decoded;
        std::string why = "cannot be drawn";
        if (gamefiles::ReadGameFile(image.path, bytes, gamefiles::kPictureFile, &why) &&
            sdlrender::DecodePng(bytes, image.useTransparent, image.red, image.green, image.blue,
                                 decoded, &why)) {
            image.canvasHandle = s.canvas->CreateImage(std::move(decoded));
        }
        image.decodeFailed = image.canvasHandle < 0;
        // Only the file's size was looked at when it was loaded: a picture over its budget in
        // pixels, or broken, is told here, once, as the window tells it when it loads it.
        if (image.decodeFailed) ReportMissing("picture", image.path.c_str(), why);
    }
    return image.canvasHandle;
}

int CanvasFont(int handle) {
    State& s = S();
    if (handle < 0 || handle >= int(s.fonts.size())) return -2;
    FontEntry& font = s.fonts[handle];
    if (font.canvasHandle < 0) font.canvasHandle = s.canvas->CreateFont(font.size);
    return font.canvasHandle;
}

void BeginRenderedFrame() {
    State& s = S();
    s.rendering = s.screenshots.count(CurrentFrame()) > 0 && EnsureCanvas();
    if (!s.rendering) return;
    s.canvas->Clear();
    s.canvas->SetBlend(s.blendMode, s.blendLevel);
    s.canvas->SetDefaultFontSize(s.defaultFontSize);
}

void KeepFrom() {
    State& s = S();
    s.clearedSincePresent = true;
    s.keptDraws.clear();
    s.keptBlendMode = s.blendMode;
    s.keptBlendLevel = s.blendLevel;
    s.keptFontSize = s.defaultFontSize;
}

// A frame presented again without a clear shows what the last cleared frame drew.
void RenderKeptFrame(int frame) {
    State& s = S();
    if (s.rendering || s.screenshots.count(frame) == 0 || !EnsureCanvas()) return;
    s.canvas->Clear();
    s.canvas->SetBlend(s.keptBlendMode, s.keptBlendLevel);
    s.canvas->SetDefaultFontSize(s.keptFontSize);
    s.rendering = true;
    for (const auto& draw : s.keptDraws) draw();
}

namespace {

// A screenshot takes the place of a picture, never of anything else: what is there already
// must be a regular file that starts as a PNG file does. False with the reason otherwise.
bool MayWriteOver(const std::string& path, std::string& why) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        why = std::strerror(errno);
        return false;
    }
    why = "something that is not a PNG picture is there";
    if (!S_ISREG(info.st_mode)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char start[sizeof kSignature] = {};
    const bool png = read(fd, start, sizeof start) == ssize_t(sizeof start) &&
                     std::memcmp(start, kSignature, sizeof start) == 0;
    close(fd);
    return png;
}

}  // namespace

void FinishRenderedFrame(int frame) {
    State& s = S();
    auto shot = s.screenshots.find(frame);
    if (shot == s.screenshots.end()) return;
    sdlrender::DecodedImage pixels;
    std::string why = "it cannot be drawn or written";
    const bool ok = s.rendering && MayWriteOver(shot->second, why) &&
                    s.canvas->ReadPixels(pixels) && sdlrender::WritePng(shot->second, pixels);
    if (!ok) {
        s.screenshotsOk = false;
        std::fprintf(stderr, "skyduel-sim: cannot write screenshot %s (%s)\n",
                     gamefiles::ShownText(shot->second).c_str(), why.c_str());
    }
    s.rendering = false;
}

void RequestScreenshot(int frame, const std::string& path) {
    S().screenshots[frame] = path;
}
bool ScreenshotsOk() {
    return S().screenshotsOk;
}

}  // namespace headless
