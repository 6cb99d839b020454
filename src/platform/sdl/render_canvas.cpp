#include "platform/sdl/render_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>

namespace sdlrender {
namespace {

// Rendered lines kept as textures: the staff roll and the dialogue draw the same lines frame
// after frame, so a frame normally renders no text at all.
constexpr size_t kTextCacheSize = 96;

struct Image {
    SDL_Texture* texture = nullptr;
    // Drawn when the see-through pixels must show: made on first use from `pixels`.
    SDL_Texture* opaque = nullptr;
    // The same pixels in the window's own layout, for plain copies (see CopyTexture).
    SDL_Texture* copy = nullptr;
    bool copyTried = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // as decoded, see-through pixels keeping their colour (if any)
    bool used = false;
    // Some pixel is not fully opaque. A picture without one is copied, not blended, when its
    // see-through pixels are asked for: the same picture for a fraction of the work.
    bool seeThrough = false;
    // Not decoded yet: the file's bytes and the transparent colour, until it is first drawn.
    bool waiting = false;
    std::vector<uint8_t> png;
    bool keyed = false;
    uint8_t key[3] = {};
};

// A picture turned once and kept for the next time it is drawn at the same angle: the boss
// turns through the same 45 angles over and over, and turning its 280x280 pixels smoothly costs
// the software renderer several times what copying the result does.
struct TurnedPicture {
    SDL_Texture* source = nullptr;  // the picture's texture it was turned from
    double degrees = 0;
    float width = 0;
    float height = 0;
    int flip = SDL_FLIP_NONE;
    SDL_Texture* texture = nullptr;  // nullptr: nothing of the picture shows at this angle
    // Where the turned pixels go, from the whole-pixel top-left of the unturned place.
    SDL_Rect box{};
    size_t bytes = 0;
    uint64_t lastUse = 0;
};
// At most this much memory for turned pictures (the boss's 45 angles take about 20 MB); the
// least recently drawn go first.
constexpr size_t kTurnedBytesBudget = size_t(40) << 20;

// A full-screen picture blended over a full-screen colour fill, as the renderer composed them
// once and as it is copied after: the starfield of one field is drawn that way every frame, and
// blending 800x600 pixels costs the software renderer several times what copying them does.
struct ComposedBackdrop {
    SDL_Texture* source = nullptr;  // the picture's texture blended over the fill
    uint32_t fillColor = 0;
    SDL_Rect fillBox{};
    Uint8 opacity = 255;
    int x = 0, y = 0;
    SDL_Texture* texture = nullptr;  // the composed 800x600 picture, copied without blending
    uint64_t lastUse = 0;
};
// Each takes 1.9 MB; one field needs one.
constexpr size_t kComposedBackdrops = 2;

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

// RGBA bytes, in place, to the screen's layout (ARGB8888 as 32-bit words). By hand: SDL's
// general converter takes several times as long.
void ToPictureLayout(std::vector<uint8_t>& pixels) {
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4) {
        const uint8_t* p = &pixels[i];
        const uint32_t word =
            uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        std::memcpy(&pixels[i], &word, sizeof word);
    }
}

// Pixels already in the picture layout, as a texture. On the software renderer it can be
// locked, which reads its very pixels there: the copy in the window's layout is made from them.
SDL_Texture* Upload(SDL_Renderer* renderer, bool software, int width, int height,
                    const uint8_t* pixels) {
    SDL_Texture* texture = SDL_CreateTexture(
        renderer, kPictureFormat, software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
        width, height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
    // Stretched and rotated pictures are scaled smoothly.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// See-through pixels take the colour of an opaque neighbour (diagonals included: smooth
// scaling mixes each 2x2 block of pixels), so that a scaled picture's edge fades into nothing
// instead of into a rim of the transparent colour. In place: only see-through pixels change,
// and only the colours of opaque ones are read.
void BleedIntoSeeThrough(DecodedImage& image) {
    std::vector<uint8_t>& px = image.rgba;
    const int w = image.width;
    const int h = image.height;
    auto at = [&](int x, int y) { return (size_t(y) * w + x) * 4; };
    constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                  {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t here = at(x, y);
            if (px[here + 3] != 0) continue;
            for (const auto& step : kSteps) {
                int nx = x + step[0];
                int ny = y + step[1];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                size_t there = at(nx, ny);
                if (px[there + 3] == 0) continue;
                px[here] = px[there];
                px[here + 1] = px[there + 1];
                px[here + 2] = px[there + 2];
                break;
            }
        }
    }
}

bool CoversPicture(const SDL_Rect& box) {
    return box.x <= 0 && box.y <= 0 && box.x + box.w >= kScreenWidth &&
           box.y + box.h >= kScreenHeight;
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
    // The picture's own texture, made only when the output is not exactly 800x600.
    SDL_Texture* target = nullptr;
    bool onOutput = false;  // this frame is drawn straight onto the renderer's output
    bool clearPending = false;
    // An opaque fill over the whole picture, put off until the next draw like the clear: that
    // draw may be a full-screen picture blended over it, which has a composed backdrop.
    bool fillPending = false;
    SDL_Rect fillBox{};
    uint32_t fillColor = 0;
    std::vector<ComposedBackdrop> backdrops;
    uint64_t backdropClock = 0;
    // Turning pictures once and copying them after pays only where the processor draws.
    bool keepTurned = false;
    bool software = false;  // SDL's software renderer
    // The window's layout when it is XRGB8888 and the frame is drawn straight onto it (0
    // otherwise): there the software renderer copies a picture of its own layout row by row,
    // and one in the pictures' ARGB8888 pixel by pixel, dropping the alpha.
    Uint32 copyFormat = 0;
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

    std::vector<TurnedPicture> turned;
    size_t turnedBytes = 0;
    uint64_t turnClock = 0;
    SDL_Texture* scratch = nullptr;  // where a picture is turned before it is kept
    int scratchSide = 0;
    std::vector<uint32_t> scratchPixels;

    // Switching targets makes the renderer flush its queued draws, so only switch when another
    // target was selected in between (by presenting, or by turning a picture).
    bool Bind() {
        SDL_Texture* wanted = onOutput ? nullptr : target;
        if (!onOutput && !target) return false;
        return SDL_GetRenderTarget(renderer) == wanted ||
               SDL_SetRenderTarget(renderer, wanted) == 0;
    }
    // Draws straight onto the output when it is exactly the picture's size; otherwise into
    // the picture's own texture, made the first time it is needed.
    void ChooseWhereToDraw();
    // Runs the clear that Clear() put off (and the full-screen fill put off after it), unless
    // `cover`, the box the next draw fills with opaque pixels, is the whole picture.
    void Settle(const SDL_Rect* cover = nullptr);
    // A full-screen picture blended at `place` over the fill put off: its composed backdrop
    // copied when there is one, composed and kept when not. False when the draw is not such
    // a pair, and nothing was done.
    bool DrawOverPendingFill(SDL_Texture* source, const SDL_Rect& place);
    void ForgetBackdrops(SDL_Texture* source);
    // `source` turned as SDL would draw it in `place`, from the cache or turned now; nullptr
    // when it cannot be kept.
    const TurnedPicture* Turned(SDL_Texture* source, const SDL_FRect& place, double degrees,
                                int flip);
    void ForgetTurned(SDL_Texture* source);
    void DropTurned(std::vector<TurnedPicture>::iterator entry);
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
        Image& image = images[size_t(handle)];
        if (image.waiting) Decode(image, handle);
        return &image;
    }
    // Makes the picture's textures from its decoded pixels, reworking them where they lie.
    bool Fill(Image& image, DecodedImage&& decoded);
    void Decode(Image& image, int handle);
    // Decodes a waiting picture straight into its texture; nullopt when it must go the usual
    // way, through a decoded copy.
    std::optional<bool> DecodeIntoTexture(Image& image);
    int Store(Image&& image);
    std::vector<int> failedLater;  // waiting pictures that turned out unreadable
    // The texture to draw `image` with under the current blend mode (nullptr: draw nothing),
    // and whether it is blended rather than copied.
    struct Prepared {
        SDL_Texture* texture = nullptr;
        bool blend = false;
    };
    Prepared Prepare(Image& image, bool transparent);
    // The texture a plain copy (no blending, no mirroring, no scaling) of `texture`, prepared
    // for `image`, is drawn from: the same pixels in the window's layout where that is
    // faster. An opaque picture only, so the alpha the window's layout drops is all 255.
    SDL_Texture* CopyTexture(Image& image, SDL_Texture* texture);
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

Canvas::Impl::Prepared Canvas::Impl::Prepare(Image& image, bool transparent) {
    if (Opacity() == 0) return {};
    SDL_Texture* texture = image.texture;
    // Without see-through pixels the picture is its own opaque version.
    if (!transparent && image.seeThrough) {
        if (!image.opaque) {
            std::vector<uint8_t> solid = image.pixels;
            for (size_t i = 3; i < solid.size(); i += 4) solid[i] = 255;
            ToPictureLayout(solid);
            image.opaque = Upload(renderer, software, image.width, image.height, solid.data());
        }
        texture = image.opaque;
    }
    if (!texture) return {};
    const bool blend = Opacity() < 255 || (transparent && image.seeThrough);
    SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, Opacity());
    return {texture, blend};
}

SDL_Texture* Canvas::Impl::CopyTexture(Image& image, SDL_Texture* texture) {
    if (copyFormat == 0 || texture != image.texture || image.seeThrough) return texture;
    if (!image.copyTried) {
        image.copyTried = true;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(image.texture, nullptr, &pixels, &pitch) == 0) {
            image.copy = SDL_CreateTexture(renderer, copyFormat, SDL_TEXTUREACCESS_STATIC,
                                           image.width, image.height);
            if (image.copy) {
                SDL_UpdateTexture(image.copy, nullptr, pixels, pitch);
                SDL_SetTextureBlendMode(image.copy, SDL_BLENDMODE_NONE);
            }
            SDL_UnlockTexture(image.texture);
        }
    }
    return image.copy ? image.copy : texture;
}

void Canvas::Impl::ChooseWhereToDraw() {
    // The output's size is the window's only while the output is the target.
    if (SDL_GetRenderTarget(renderer) != nullptr) SDL_SetRenderTarget(renderer, nullptr);
    int width = 0;
    int height = 0;
    onOutput = SDL_GetRendererOutputSize(renderer, &width, &height) == 0 && width == kScreenWidth &&
               height == kScreenHeight;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    copyFormat =
        onOutput && software && window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888
            ? SDL_PIXELFORMAT_RGB888
            : 0;
    if (onOutput || target) return;
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               kScreenWidth, kScreenHeight);
    if (!target) return;
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
}

void Canvas::Impl::Settle(const SDL_Rect* cover) {
    if (!clearPending && !fillPending) return;
    const bool covered = cover && CoversPicture(*cover);
    // The fill covers the picture, so a clear put off before it is never run.
    if (clearPending && !fillPending && !covered) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (fillPending && !covered) {
        // Exactly the fill the game asked for, only later.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, Uint8(fillColor >> 16), Uint8(fillColor >> 8),
                               Uint8(fillColor), 255);
        SDL_RenderFillRect(renderer, &fillBox);
    }
    clearPending = false;
    fillPending = false;
}

void Canvas::Impl::ForgetBackdrops(SDL_Texture* source) {
    for (size_t i = backdrops.size(); i-- > 0;) {
        if (backdrops[i].source != source) continue;
        SDL_DestroyTexture(backdrops[i].texture);
        backdrops.erase(backdrops.begin() + std::ptrdiff_t(i));
    }
}

bool Canvas::Impl::DrawOverPendingFill(SDL_Texture* source, const SDL_Rect& place) {
    if (!fillPending || !CoversPicture(place)) return false;
    const Uint8 opacity = Opacity();
    auto same = [&](const ComposedBackdrop& b) {
        return b.source == source && b.fillColor == fillColor && b.opacity == opacity &&
               b.x == place.x && b.y == place.y && b.fillBox.x == fillBox.x &&
               b.fillBox.y == fillBox.y && b.fillBox.w == fillBox.w && b.fillBox.h == fillBox.h;
    };
    const SDL_Rect whole{0, 0, kScreenWidth, kScreenHeight};
    ++backdropClock;
    auto kept = std::find_if(backdrops.begin(), backdrops.end(), same);
    if (kept != backdrops.end()) {
        kept->lastUse = backdropClock;
        fillPending = false;
        clearPending = false;
        SDL_RenderCopy(renderer, kept->texture, nullptr, &whole);
        return true;
    }
    // The first time, the renderer fills and blends as it always would, and what it made is
    // read back and kept: the kept picture is those very pixels, however the renderer's
    // blending rounds.
    Settle();
    SDL_RenderCopy(renderer, source, nullptr, &place);
    std::vector<uint32_t> pixels(size_t(kScreenWidth) * kScreenHeight);
    if (SDL_RenderReadPixels(renderer, &whole, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             kScreenWidth * 4) != 0) {
        return true;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, kScreenWidth, kScreenHeight);
    if (!texture) return true;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kScreenWidth * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if (backdrops.size() >= kComposedBackdrops) {
        auto oldest = std::min_element(backdrops.begin(), backdrops.end(),
                                       [](const ComposedBackdrop& a, const ComposedBackdrop& b) {
                                           return a.lastUse < b.lastUse;
                                       });
        SDL_DestroyTexture(oldest->texture);
        backdrops.erase(oldest);
    }
    backdrops.push_back(ComposedBackdrop{source, fillColor, fillBox, opacity, place.x, place.y,
                                         texture, backdropClock});
    return true;
}

void Canvas::Impl::DropTurned(std::vector<TurnedPicture>::iterator entry) {
    if (entry->texture) SDL_DestroyTexture(entry->texture);
    turnedBytes -= entry->bytes;
    *entry = std::move(turned.back());
    turned.pop_back();
}

void Canvas::Impl::ForgetTurned(SDL_Texture* source) {
    for (size_t i = turned.size(); i-- > 0;) {
        if (turned[i].source == source) DropTurned(turned.begin() + std::ptrdiff_t(i));
    }
}

const TurnedPicture* Canvas::Impl::Turned(SDL_Texture* source, const SDL_FRect& place,
                                          double degrees, int flip) {
    ++turnClock;
    for (TurnedPicture& entry : turned) {
        if (entry.source == source && entry.degrees == degrees && entry.width == place.w &&
            entry.height == place.h && entry.flip == flip) {
            entry.lastUse = turnClock;
            return &entry;
        }
    }
    // The picture is turned by the renderer itself, copied without blending onto see-through
    // black, so the kept pixels are exactly those it would have blended into the picture. It
    // sits at whole pixels in the scratch texture, as SDL places it in the picture too.
    const int side = int(std::ceil(std::hypot(double(place.w), double(place.h)))) + 4;
    if (side > scratchSide) {
        if (scratch) SDL_DestroyTexture(scratch);
        scratch = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    side, side);
        scratchSide = scratch ? side : 0;
    }
    if (!scratch || SDL_SetRenderTarget(renderer, scratch) != 0) return nullptr;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    const int originX = (scratchSide - int(place.w)) / 2;
    const int originY = (scratchSide - int(place.h)) / 2;
    const SDL_FRect at{float(originX), float(originY), place.w, place.h};
    Uint8 alpha = 255;
    SDL_GetTextureAlphaMod(source, &alpha);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(source, 255);
    const bool drawn = SDL_RenderCopyExF(renderer, source, nullptr, &at, degrees, nullptr,
                                         SDL_RendererFlip(flip)) == 0;
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(source, alpha);
    scratchPixels.resize(size_t(scratchSide) * size_t(scratchSide));
    if (!drawn || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       scratchPixels.data(), scratchSide * 4) != 0) {
        return nullptr;
    }

    // Only the box around what is not fully see-through black is kept.
    int left = scratchSide, top = scratchSide, right = -1, bottom = -1;
    for (int y = 0; y < scratchSide; ++y) {
        const uint32_t* row = &scratchPixels[size_t(y) * size_t(scratchSide)];
        for (int x = 0; x < scratchSide; ++x) {
            if (row[x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    TurnedPicture entry{source, degrees, place.w, place.h, flip, nullptr, {}, 0, turnClock};
    if (right >= 0) {
        entry.box = SDL_Rect{left - originX, top - originY, right - left + 1, bottom - top + 1};
        entry.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, entry.box.w, entry.box.h);
        if (!entry.texture) return nullptr;
        SDL_UpdateTexture(entry.texture, nullptr,
                          &scratchPixels[size_t(top) * size_t(scratchSide) + size_t(left)],
                          scratchSide * 4);
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.bytes = size_t(entry.box.w) * size_t(entry.box.h) * 4;
    }
    while (!turned.empty() && turnedBytes + entry.bytes > kTurnedBytesBudget) {
        DropTurned(std::min_element(
            turned.begin(), turned.end(),
            [](const TurnedPicture& a, const TurnedPicture& b) { return a.lastUse < b.lastUse; }));
    }
    turnedBytes += entry.bytes;
    turned.push_back(entry);
    return &turned.back();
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
    SDL_RendererInfo info;
    impl_->software =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    KeepTurnedPictures(true);
    Clear();
}

Canvas::~Canvas() {
    for (Image& image : impl_->images) {
        if (image.texture) SDL_DestroyTexture(image.texture);
        if (image.opaque) SDL_DestroyTexture(image.opaque);
        if (image.copy) SDL_DestroyTexture(image.copy);
    }
    for (CachedText& entry : impl_->textCache) SDL_DestroyTexture(entry.texture);
    for (TurnedPicture& entry : impl_->turned) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
    for (ComposedBackdrop& entry : impl_->backdrops) SDL_DestroyTexture(entry.texture);
    if (impl_->scratch) SDL_DestroyTexture(impl_->scratch);
    if (impl_->target) SDL_DestroyTexture(impl_->target);
}

bool Canvas::Ok() const {
    return impl_->onOutput || impl_->target != nullptr;
}

int Canvas::CreateImage(const DecodedImage& decoded) {
    return CreateImage(DecodedImage(decoded));
}

bool Canvas::Impl::Fill(Image& image, DecodedImage&& decoded) {
    if (decoded.width <= 0 || decoded.height <= 0 ||
        decoded.rgba.size() != size_t(decoded.width) * decoded.height * 4) {
        return false;
    }
    // A picture with nothing see-through (a full-screen background) needs no edge work. The
    // decoded pixels are reworked where they lie: every fresh megabyte costs the first time it
    // is touched, which the title picture, loaded before the first frame, would add to the
    // start.
    image.width = decoded.width;
    image.height = decoded.height;
    image.seeThrough = HasSeeThrough(decoded);
    // Kept only for the opaque version, made when the picture is first drawn without its
    // see-through pixels.
    if (image.seeThrough) {
        image.pixels = decoded.rgba;
        BleedIntoSeeThrough(decoded);
    }
    ToPictureLayout(decoded.rgba);
    image.texture = Upload(renderer, software, decoded.width, decoded.height, decoded.rgba.data());
    return image.texture != nullptr;
}

std::optional<bool> Canvas::Impl::DecodeIntoTexture(Image& image) {
    int width = 0;
    int height = 0;
    if (!CheckPngHeader(image.png, nullptr, &width, &height)) return false;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, kPictureFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) return std::nullopt;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(texture);
        return std::nullopt;
    }
    bool decoded =
        DecodePngToWords(image.png, image.keyed, image.key[0], image.key[1], image.key[2], width,
                         height, static_cast<uint8_t*>(pixels), pitch);
    bool opaque = decoded;
    for (int y = 0; opaque && y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                            size_t(y) * size_t(pitch));
        for (int x = 0; x < width; ++x) opaque = opaque && row[x] >> 24 == 255;
    }
    SDL_UnlockTexture(texture);
    if (!opaque) {
        // See-through pixels need their edges coloured and a copy kept: the usual way.
        SDL_DestroyTexture(texture);
        return std::nullopt;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    image.texture = texture;
    image.width = width;
    image.height = height;
    image.seeThrough = false;
    return true;
}

void Canvas::Impl::Decode(Image& image, int handle) {
    image.waiting = false;
    // An opaque picture (the title, a field's background) is decoded straight into its
    // texture's pixels: no decoded copy to fill, rework and copy, which before the first
    // frame means one fresh 800x600 buffer less for the system to hand over page by page.
    std::optional<bool> straight = DecodeIntoTexture(image);
    bool ok = straight.value_or(false);
    if (!straight) {
        DecodedImage decoded;
        ok = DecodePng(image.png, image.keyed, image.key[0], image.key[1], image.key[2], decoded) &&
             Fill(image, std::move(decoded));
    }
    image.png = {};
    // Left in place, drawing nothing, as a picture that failed to load would.
    if (!ok) failedLater.push_back(handle);
}

int Canvas::Impl::Store(Image&& image) {
    auto freeSlot = std::find_if(images.begin(), images.end(),
                                 [](const Image& candidate) { return !candidate.used; });
    if (freeSlot != images.end()) {
        *freeSlot = std::move(image);
        return int(freeSlot - images.begin());
    }
    images.push_back(std::move(image));
    return int(images.size() - 1);
}

int Canvas::CreateImage(DecodedImage&& decoded) {
    Image image;
    image.used = true;
    if (!impl_->Fill(image, std::move(decoded))) return -1;
    return impl_->Store(std::move(image));
}

int Canvas::CreateImageLater(std::vector<uint8_t> png, bool useTransparent, uint8_t red,
                             uint8_t green, uint8_t blue) {
    Image image;
    image.used = true;
    image.waiting = true;
    image.png = std::move(png);
    image.keyed = useTransparent;
    image.key[0] = red;
    image.key[1] = green;
    image.key[2] = blue;
    return impl_->Store(std::move(image));
}

std::vector<int> Canvas::DecodeWaitingImages() {
    for (size_t handle = 0; handle < impl_->images.size(); ++handle) impl_->Find(int(handle));
    return std::exchange(impl_->failedLater, {});
}

void Canvas::FreeImage(int handle) {
    auto& images = impl_->images;
    if (handle < 0 || size_t(handle) >= images.size() || !images[size_t(handle)].used) return;
    Image* image = &images[size_t(handle)];
    impl_->ForgetTurned(image->texture);
    impl_->ForgetTurned(image->opaque);
    impl_->ForgetBackdrops(image->texture);
    impl_->ForgetBackdrops(image->opaque);
    if (image->texture) SDL_DestroyTexture(image->texture);
    if (image->opaque) SDL_DestroyTexture(image->opaque);
    if (image->copy) SDL_DestroyTexture(image->copy);
    *image = Image{};
}

void Canvas::Clear() {
    impl_->ChooseWhereToDraw();
    impl_->clearPending = true;
    impl_->fillPending = false;
}

void Canvas::DrawImage(int x, int y, int handle, bool transparent, bool mirrored) {
    Image* image = impl_->Find(handle);
    if (!image || !impl_->Bind()) return;
    const Impl::Prepared use = impl_->Prepare(*image, transparent);
    SDL_Rect place{x, y, image->width, image->height};
    if (use.blend && !mirrored && impl_->DrawOverPendingFill(use.texture, place)) return;
    // A copy without blending replaces every pixel it covers.
    const bool covers = use.texture && !use.blend && !mirrored;
    impl_->Settle(covers ? &place : nullptr);
    if (!use.texture) return;
    if (!mirrored) {
        // The plain copy: the software renderer's turning and mirroring path costs more.
        SDL_Texture* texture = use.blend ? use.texture : impl_->CopyTexture(*image, use.texture);
        SDL_RenderCopy(impl_->renderer, texture, nullptr, &place);
        return;
    }
    SDL_RenderCopyEx(impl_->renderer, use.texture, nullptr, &place, 0.0, nullptr,
                     SDL_FLIP_HORIZONTAL);
}

void Canvas::DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    Image* image = impl_->Find(handle);
    if (!image || x1 == x2 || y1 == y2 || !impl_->Bind()) return;
    impl_->Settle();
    SDL_Texture* texture = impl_->Prepare(*image, transparent).texture;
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
    impl_->Settle();
    const Impl::Prepared use = impl_->Prepare(*image, transparent);
    if (!use.texture) return;
    float width = float(image->width * scale);
    float height = float(image->height * scale);
    SDL_FRect place{float(cx) - width / 2, float(cy) - height / 2, width, height};
    double degrees = angle * 180.0 / std::numbers::pi;  // SDL turns clockwise too
    const int flip = flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    // The boss's angle keeps growing past a full turn; a turn more is the same picture.
    const double turn = std::fmod(degrees, 360.0);
    // A blended picture is the same turned picture blended in: it can be turned once. (Copied
    // without blending, what lies around the turned picture would matter.)
    if (impl_->keepTurned && use.blend) {
        const TurnedPicture* turned = impl_->Turned(use.texture, place, turn, flip);
        if (impl_->Bind() && turned) {
            if (!turned->texture) return;
            // SDL places the unturned picture at the whole pixels its corner falls in.
            SDL_Rect box{int(place.x) + turned->box.x, int(place.y) + turned->box.y, turned->box.w,
                         turned->box.h};
            SDL_SetTextureAlphaMod(turned->texture, impl_->Opacity());
            SDL_RenderCopy(impl_->renderer, turned->texture, nullptr, &box);
            return;
        }
    }
    SDL_RenderCopyExF(impl_->renderer, use.texture, nullptr, &place, degrees, nullptr,
                      SDL_RendererFlip(flip));
}

void Canvas::DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2 || impl_->Opacity() == 0 || !impl_->Bind()) return;
    SDL_Rect box{x1, y1, x2 - x1, y2 - y1};
    const bool opaqueFill = filled && impl_->blendMode == 0;
    impl_->Settle(opaqueFill ? &box : nullptr);
    // Put off, as the clear is: a full-screen picture blended over it next is one copy.
    if (opaqueFill && CoversPicture(box)) {
        impl_->fillPending = true;
        impl_->fillBox = box;
        impl_->fillColor = color;
        return;
    }
    impl_->UseShapeColor(color);
    if (filled) {
        SDL_RenderFillRect(impl_->renderer, &box);
    } else {
        SDL_RenderDrawRect(impl_->renderer, &box);
    }
}

void Canvas::DrawCircle(int x, int y, int radius, uint32_t color, bool filled) {
    if (radius < 0 || impl_->Opacity() == 0 || !impl_->Bind()) return;
    impl_->Settle();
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

void Canvas::KeepTurnedPictures(bool keep) {
    SDL_RendererInfo info;
    impl_->keepTurned = keep && SDL_GetRendererInfo(impl_->renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    while (!impl_->keepTurned && !impl_->turned.empty()) impl_->DropTurned(impl_->turned.begin());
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
    impl_->Settle();
    CachedText* line = impl_->CachedLine(font, utf8, color, edgeColor, vertical);
    if (!line) return;
    int inset = edgeColor != 0 ? impl_->fonts.EdgeInset(font) : 0;
    SDL_Rect place{x - inset, y - inset, line->width, line->height};
    SDL_SetTextureBlendMode(line->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(line->texture, impl_->Opacity());
    SDL_RenderCopy(impl_->renderer, line->texture, nullptr, &place);
}

bool Canvas::ImageSize(int handle, int& width, int& height) {
    Image* image = impl_->Find(handle);
    if (!image) return false;
    width = image->width;
    height = image->height;
    return true;
}

bool Canvas::KeepsPictureAfterPresent() {
    impl_->ChooseWhereToDraw();
    if (!impl_->onOutput) return impl_->target != nullptr;
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(impl_->renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void Canvas::RestoreBox(int handle, int x1, int y1, int x2, int y2) {
    Image* image = impl_->Find(handle);
    if (!image || !impl_->Bind()) return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image->width);
    y2 = std::min(y2, image->height);
    if (x1 >= x2 || y1 >= y2) return;
    impl_->Settle();
    const int mode = impl_->blendMode;
    impl_->blendMode = 0;
    SDL_Texture* texture = impl_->Prepare(*image, false).texture;
    impl_->blendMode = mode;
    if (!texture) return;
    const SDL_Rect box{x1, y1, x2 - x1, y2 - y1};
    SDL_RenderCopy(impl_->renderer, impl_->CopyTexture(*image, texture), &box, &box);
}

SDL_Texture* Canvas::Finish() {
    if (impl_->Bind()) impl_->Settle();
    if (impl_->onOutput) return nullptr;
    SDL_SetRenderTarget(impl_->renderer, nullptr);
    return impl_->target;
}

bool Canvas::ReadPixels(DecodedImage& out) {
    if (!impl_->Bind()) return false;
    impl_->Settle();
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
