#include "platform/sdl/render_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sdlrender {
namespace {

constexpr int kDefaultFontSize = 16;
// Rendered lines kept as textures: the staff roll and the dialogue draw the same lines frame
// after frame, so a frame normally renders no text at all.
constexpr size_t kTextCacheSize = 96;

struct Image {
    SDL_Texture* texture = nullptr;
    // Drawn when the see-through pixels must show: made on first use from `pixels`.
    SDL_Texture* opaque = nullptr;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // as decoded, see-through pixels keeping their colour (if any)
    bool used = false;
    // Some pixel is not fully opaque. A picture without one is copied, not blended, when its
    // see-through pixels are asked for: the same picture for a fraction of the work.
    bool seeThrough = false;
};

struct CachedText {
    int font = -1;
    uint32_t color = 0;
    uint32_t edgeColor = 0;
    bool vertical = false;
    std::string text;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    uint64_t lastUse = 0;
};

// Pictures are kept in the 800x600 picture's own pixel layout: SDL's software renderer then
// draws them with its fast same-layout blitters instead of converting every pixel every frame.
constexpr Uint32 kPictureFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_Texture* UploadRgba(SDL_Renderer* renderer, int width, int height, const uint8_t* rgba) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, kPictureFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    std::vector<uint8_t> converted(size_t(width) * height * 4);
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, kPictureFormat,
                          converted.data(), width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, converted.data(), width * 4);
    // Stretched and rotated pictures are scaled smoothly.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// See-through pixels take the colour of an opaque neighbour (diagonals included: smooth
// scaling mixes each 2x2 block of pixels), so that a scaled picture's edge fades into nothing
// instead of into a rim of the transparent colour.
std::vector<uint8_t> BleedIntoSeeThrough(const DecodedImage& image) {
    std::vector<uint8_t> out = image.rgba;
    const int w = image.width;
    const int h = image.height;
    auto at = [&](int x, int y) { return (size_t(y) * w + x) * 4; };
    constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                  {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t here = at(x, y);
            if (image.rgba[here + 3] != 0) continue;
            for (const auto& step : kSteps) {
                int nx = x + step[0];
                int ny = y + step[1];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                size_t there = at(nx, ny);
                if (image.rgba[there + 3] == 0) continue;
                out[here] = image.rgba[there];
                out[here + 1] = image.rgba[there + 1];
                out[here + 2] = image.rgba[there + 2];
                break;
            }
        }
    }
    return out;
}

bool HasSeeThrough(const DecodedImage& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) return true;
    }
    return false;
}

}  // namespace

struct Canvas::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    std::vector<Image> images;
    int blendMode = 0;
    int blendLevel = 255;

    TextFonts fonts;
    int defaultFontSize = kDefaultFontSize;
    int defaultFont = -1;
    std::vector<CachedText> textCache;
    uint64_t textClock = 0;

    // Reused by every circle, so that drawing one allocates nothing once warmed up.
    std::vector<SDL_Rect> spans;
    std::vector<SDL_Point> points;

    // Switching targets makes the renderer flush its queued draws, so only switch when the
    // window's own target was selected in between (by presenting).
    bool Bind() {
        if (!target) return false;
        return SDL_GetRenderTarget(renderer) == target ||
               SDL_SetRenderTarget(renderer, target) == 0;
    }
    // Opacity of the current blend mode, 0 meaning nothing is drawn.
    Uint8 Opacity() const { return blendMode == 1 ? Uint8(blendLevel) : 255; }
    void UseShapeColor(uint32_t color) {
        SDL_SetRenderDrawBlendMode(renderer,
                                   blendMode == 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, Uint8(color >> 16), Uint8(color >> 8), Uint8(color),
                               Opacity());
    }
    Image* Find(int handle) {
        if (handle < 0 || size_t(handle) >= images.size() || !images[size_t(handle)].used) {
            return nullptr;
        }
        return &images[size_t(handle)];
    }
    // The texture to draw `image` with under the current blend mode, or nullptr.
    SDL_Texture* Prepare(Image& image, bool transparent);
    int DefaultFont() {
        if (defaultFont < 0) {
            FontSpec request;
            request.size = defaultFontSize;
            defaultFont = fonts.Open(request);
        }
        return defaultFont;
    }
    CachedText* CachedLine(int font, std::string_view text, uint32_t color, uint32_t edgeColor,
                           bool vertical);
};

SDL_Texture* Canvas::Impl::Prepare(Image& image, bool transparent) {
    if (Opacity() == 0) return nullptr;
    SDL_Texture* texture = image.texture;
    // Without see-through pixels the picture is its own opaque version.
    if (!transparent && image.seeThrough) {
        if (!image.opaque) {
            std::vector<uint8_t> solid = image.pixels;
            for (size_t i = 3; i < solid.size(); i += 4) solid[i] = 255;
            image.opaque = UploadRgba(renderer, image.width, image.height, solid.data());
        }
        texture = image.opaque;
    }
    if (!texture) return nullptr;
    const bool blend = Opacity() < 255 || (transparent && image.seeThrough);
    SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, Opacity());
    return texture;
}

CachedText* Canvas::Impl::CachedLine(int font, std::string_view text, uint32_t color,
                                     uint32_t edgeColor, bool vertical) {
    ++textClock;
    for (CachedText& entry : textCache) {
        if (entry.font == font && entry.color == color && entry.edgeColor == edgeColor &&
            entry.vertical == vertical && entry.text == text) {
            entry.lastUse = textClock;
            return &entry;
        }
    }
    SDL_Surface* surface = fonts.Render(font, text, color, edgeColor, vertical);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    int width = surface->w;
    int height = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;

    CachedText* slot = nullptr;
    if (textCache.size() < kTextCacheSize) {
        slot = &textCache.emplace_back();
    } else {
        slot = &*std::min_element(
            textCache.begin(), textCache.end(),
            [](const CachedText& a, const CachedText& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(slot->texture);
    }
    *slot = CachedText{font,    color, edgeColor, vertical, std::string(text),
                       texture, width, height,    textClock};
    return slot;
}

Canvas::Canvas(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()) {
    impl_->renderer = renderer;
    impl_->target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      kScreenWidth, kScreenHeight);
    if (impl_->target) {
        SDL_SetTextureScaleMode(impl_->target, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(impl_->target, SDL_BLENDMODE_NONE);
        Clear();
    }
}

Canvas::~Canvas() {
    for (Image& image : impl_->images) {
        if (image.texture) SDL_DestroyTexture(image.texture);
        if (image.opaque) SDL_DestroyTexture(image.opaque);
    }
    for (CachedText& entry : impl_->textCache) SDL_DestroyTexture(entry.texture);
    if (impl_->target) SDL_DestroyTexture(impl_->target);
}

bool Canvas::Ok() const {
    return impl_->target != nullptr;
}

int Canvas::CreateImage(const DecodedImage& decoded) {
    if (decoded.width <= 0 || decoded.height <= 0 ||
        decoded.rgba.size() != size_t(decoded.width) * decoded.height * 4) {
        return -1;
    }
    // A picture with nothing see-through (a full-screen background) needs no edge work.
    const bool seeThrough = HasSeeThrough(decoded);
    std::vector<uint8_t> bled;
    if (seeThrough) bled = BleedIntoSeeThrough(decoded);
    SDL_Texture* texture = UploadRgba(impl_->renderer, decoded.width, decoded.height,
                                      seeThrough ? bled.data() : decoded.rgba.data());
    if (!texture) return -1;
    Image image{texture, nullptr, decoded.width, decoded.height, {}, true, seeThrough};
    // Kept only for the opaque version, made when the picture is first drawn without its
    // see-through pixels.
    if (seeThrough) image.pixels = decoded.rgba;
    auto& images = impl_->images;
    auto freeSlot = std::find_if(images.begin(), images.end(),
                                 [](const Image& candidate) { return !candidate.used; });
    if (freeSlot != images.end()) {
        *freeSlot = std::move(image);
        return int(freeSlot - images.begin());
    }
    images.push_back(std::move(image));
    return int(images.size() - 1);
}

void Canvas::FreeImage(int handle) {
    Image* image = impl_->Find(handle);
    if (!image) return;
    if (image->texture) SDL_DestroyTexture(image->texture);
    if (image->opaque) SDL_DestroyTexture(image->opaque);
    *image = Image{};
}

void Canvas::Clear() {
    if (!impl_->Bind()) return;
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl_->renderer);
}

void Canvas::DrawImage(int x, int y, int handle, bool transparent, bool mirrored) {
    Image* image = impl_->Find(handle);
    if (!image || !impl_->Bind()) return;
    SDL_Texture* texture = impl_->Prepare(*image, transparent);
    if (!texture) return;
    SDL_Rect place{x, y, image->width, image->height};
    if (!mirrored) {
        // The plain copy: the software renderer's turning and mirroring path costs more.
        SDL_RenderCopy(impl_->renderer, texture, nullptr, &place);
        return;
    }
    SDL_RenderCopyEx(impl_->renderer, texture, nullptr, &place, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
}

void Canvas::DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    Image* image = impl_->Find(handle);
    if (!image || x1 == x2 || y1 == y2 || !impl_->Bind()) return;
    SDL_Texture* texture = impl_->Prepare(*image, transparent);
    if (!texture) return;
    // Corners given right to left or bottom to top draw the picture turned over that way.
    int flip = SDL_FLIP_NONE;
    if (x2 < x1) {
        std::swap(x1, x2);
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (y2 < y1) {
        std::swap(y1, y2);
        flip |= SDL_FLIP_VERTICAL;
    }
    SDL_Rect place{x1, y1, x2 - x1, y2 - y1};
    SDL_RenderCopyEx(impl_->renderer, texture, nullptr, &place, 0.0, nullptr,
                     SDL_RendererFlip(flip));
}

void Canvas::DrawImageRotated(int cx, int cy, double scale, double angle, int handle,
                              bool transparent, bool flipped) {
    Image* image = impl_->Find(handle);
    if (!image || scale <= 0.0 || !impl_->Bind()) return;
    SDL_Texture* texture = impl_->Prepare(*image, transparent);
    if (!texture) return;
    float width = float(image->width * scale);
    float height = float(image->height * scale);
    SDL_FRect place{float(cx) - width / 2, float(cy) - height / 2, width, height};
    double degrees = angle * 180.0 / std::numbers::pi;  // SDL turns clockwise too
    SDL_RenderCopyExF(impl_->renderer, texture, nullptr, &place, degrees, nullptr,
                      flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void Canvas::DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2 || impl_->Opacity() == 0 || !impl_->Bind()) return;
    impl_->UseShapeColor(color);
    SDL_Rect box{x1, y1, x2 - x1, y2 - y1};
    if (filled) {
        SDL_RenderFillRect(impl_->renderer, &box);
    } else {
        SDL_RenderDrawRect(impl_->renderer, &box);
    }
}

void Canvas::DrawCircle(int x, int y, int radius, uint32_t color, bool filled) {
    if (radius < 0 || impl_->Opacity() == 0 || !impl_->Bind()) return;
    impl_->UseShapeColor(color);
    if (filled) {
        // One span per row, so a translucent disc covers every pixel exactly once.
        auto& spans = impl_->spans;
        spans.clear();
        for (int dy = -radius; dy <= radius; ++dy) {
            int half = int(std::sqrt(double(radius) * radius - double(dy) * dy));
            spans.push_back(SDL_Rect{x - half, y + dy, 2 * half + 1, 1});
        }
        SDL_RenderFillRects(impl_->renderer, spans.data(), int(spans.size()));
        return;
    }
    // Midpoint circle. The octants meet on shared points; those are dropped below so that a
    // translucent ring has no darker dots.
    auto& points = impl_->points;
    points.clear();
    int px = radius;
    int py = 0;
    int error = 1 - radius;
    while (px >= py) {
        const int octants[8][2] = {{px, py},   {py, px},   {-py, px}, {-px, py},
                                   {-px, -py}, {-py, -px}, {py, -px}, {px, -py}};
        for (const auto& offset : octants) {
            points.push_back(SDL_Point{x + offset[0], y + offset[1]});
        }
        ++py;
        if (error < 0) {
            error += 2 * py + 1;
        } else {
            --px;
            error += 2 * (py - px) + 1;
        }
    }
    std::sort(points.begin(), points.end(), [](const SDL_Point& a, const SDL_Point& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const SDL_Point& a, const SDL_Point& b) {
                                 return a.x == b.x && a.y == b.y;
                             }),
                 points.end());
    SDL_RenderDrawPoints(impl_->renderer, points.data(), int(points.size()));
}

void Canvas::SetBlend(int mode, int level) {
    impl_->blendMode = mode == 1 ? 1 : 0;
    impl_->blendLevel = std::clamp(level, 0, 255);
}

void Canvas::SetDefaultFontSize(int size) {
    if (size <= 0 || size == impl_->defaultFontSize) return;
    impl_->defaultFontSize = size;
    impl_->defaultFont = -1;
}

int Canvas::CreateFont(int size) {
    FontSpec request;
    request.size = size > 0 ? size : impl_->defaultFontSize;
    return impl_->fonts.Open(request);
}

int Canvas::CreateFont(const FontSpec& wanted) {
    FontSpec request = wanted;
    if (request.size <= 0) request.size = impl_->defaultFontSize;
    return impl_->fonts.Open(request);
}

void Canvas::DrawText(int x, int y, std::string_view utf8, uint32_t color, uint32_t edgeColor,
                      int font, bool vertical) {
    if (utf8.empty() || impl_->Opacity() == 0) return;
    if (font < 0) font = impl_->DefaultFont();
    if (!impl_->fonts.IsOpen(font) || !impl_->Bind()) return;
    CachedText* line = impl_->CachedLine(font, utf8, color, edgeColor, vertical);
    if (!line) return;
    int inset = edgeColor != 0 ? impl_->fonts.EdgeInset(font) : 0;
    SDL_Rect place{x - inset, y - inset, line->width, line->height};
    SDL_SetTextureBlendMode(line->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(line->texture, impl_->Opacity());
    SDL_RenderCopy(impl_->renderer, line->texture, nullptr, &place);
}

SDL_Texture* Canvas::Target() const {
    return impl_->target;
}

bool Canvas::ReadPixels(DecodedImage& out) {
    if (!impl_->Bind()) return false;
    out.width = kScreenWidth;
    out.height = kScreenHeight;
    out.rgba.assign(size_t(kScreenWidth) * kScreenHeight * 4, 0);
    if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                             kScreenWidth * 4) != 0) {
        return false;
    }
    // The picture on screen is opaque whatever alpha the drawing left behind.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

}  // namespace sdlrender
