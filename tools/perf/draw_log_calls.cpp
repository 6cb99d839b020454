// The SDL texture and drawing calls of skyduel-perf-window, routed here by the linker
// (--wrap=SDL_...): each is made as it is, and written to the draw log while one is open.
#include "draw_log_calls.h"

#include <SDL.h>

#include <unordered_map>

#include "draw_log.h"

namespace drawlog {
namespace {

// The wrappers are plain C functions with no object to carry state, so the writer, the texture map
// and the noted lock live at file scope. Nothing here takes a lock, so the wrappers must run on
// one thread at a time.
Writer writer;

struct TextureInfo {
    int id = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
};
std::unordered_map<const SDL_Texture*, TextureInfo> textures;
// Counts up and is not reused within a log, so a number names one texture even when SDL hands out
// the same address again.
int nextId = 0;

bool Logging() {
    return writer.IsOpen();
}

// The texture last named and its number: a texture's calls come in runs (its opacity, then the
// copy), and a frame names a few dozen textures, so this saves most of the map's lookups in
// the game's measured frames.
const SDL_Texture* lastTexture = nullptr;
int lastId = -1;

// Returns -1 for null and for a texture the map does not hold, such as one made before StartLog.
// The null test comes first because an empty cache is a null lastTexture, which would otherwise
// match and return a stale number. A miss is cached too, so NoteTexture has to reset the cache
// when that address becomes known.
int IdOf(const SDL_Texture* texture) {
    if (!texture) return -1;
    if (texture == lastTexture) return lastId;
    auto known = textures.find(texture);
    const int id = known == textures.end() ? -1 : known->second.id;
    lastTexture = texture;
    lastId = id;
    return id;
}

// Runs for each destroyed texture, log or no log, so neither the map nor the cache outlives it.
void Forget(const SDL_Texture* texture) {
    textures.erase(texture);
    if (texture == lastTexture) lastTexture = nullptr;
}

// Writes four words in either case, so the record keeps its length: a null rect becomes 0, 0, -1,
// -1.
void Rect(const SDL_Rect* rect) {
    writer.Word(rect ? rect->x : 0);
    writer.Word(rect ? rect->y : 0);
    writer.Word(rect ? rect->w : -1);
    writer.Word(rect ? rect->h : -1);
}

void Angle(double angle) {
    writer.Bytes(&angle, sizeof angle);
}

void NoteTexture(SDL_Texture* texture, Uint32 format, int access, int width, int height) {
    TextureInfo info{nextId++, width, height, int(SDL_BYTESPERPIXEL(format))};
    textures[texture] = info;
    // SDL may hand out the address of a texture destroyed while no log was open.
    if (texture == lastTexture) lastTexture = nullptr;
    writer.Begin(Op::CreateTexture);
    writer.Word(info.id);
    writer.Word(int32_t(format));
    writer.Word(access);
    writer.Word(width);
    writer.Word(height);
}

// Copies row by row to leave out the padding of the pitch: a texture 100 pixels wide at 4 bytes
// each, with a pitch of 512, logs 400 bytes a row. The reader gets the length from the rect, or
// from the CreateTexture record when the rect is null.
void NoteUpload(const TextureInfo& info, const SDL_Rect* rect, const void* pixels, int pitch) {
    const int width = rect ? rect->w : info.width;
    const int height = rect ? rect->h : info.height;
    writer.Begin(Op::UpdateTexture);
    writer.Word(info.id);
    Rect(rect);
    const size_t row = size_t(width) * size_t(info.bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        writer.Bytes(static_cast<const char*>(pixels) + size_t(y) * size_t(pitch), row);
    }
}

// Pixels written into a locked texture are uploaded, for the replay, when it is unlocked.
struct Locked {
    const SDL_Texture* texture = nullptr;
    const void* pixels = nullptr;
    int pitch = 0;
};
// Has room for one lock, so whole-texture locks must not overlap.
Locked locked;

}  // namespace

// Numbers start from 0 in each file. Textures that already exist are unknown to the new log, so
// start it before creating the ones the replay needs. If the file cannot be opened, the writer
// stays closed and the wrappers just pass their calls on.
bool StartLog(const char* path) {
    textures.clear();
    lastTexture = nullptr;
    nextId = 0;
    return writer.Open(path);
}

// Closing also writes out what is still in memory; without this call the end of the log would be
// lost.
void StopLog() {
    writer.Close();
    textures.clear();
    lastTexture = nullptr;
}

// Flushing depends on the next frame, not on this one, because the write would eat into the frame
// about to start. It waits until 256 << 10 = 262144 bytes have gathered; a smaller rest stays for
// a later call or for StopLog.
void NoteFrameEnd(bool measured, bool nextMeasured) {
    if (!Logging()) return;
    writer.Begin(Op::FrameEnd);
    writer.Word(measured ? 1 : 0);
    // The log goes to its file between frames that are not measured, a piece at a time.
    if (!nextMeasured) writer.Flush(size_t(256) << 10);
}

}  // namespace drawlog

using namespace drawlog;

extern "C" {

// The linker resolves each __real_ name to SDL's own function. These declarations must be kept
// equal to SDL's signatures by hand, as C linkage carries no parameter types to check.
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int);
SDL_Texture* __real_SDL_CreateTextureFromSurface(SDL_Renderer*, SDL_Surface*);
int __real_SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int);
void __real_SDL_DestroyTexture(SDL_Texture*);
int __real_SDL_LockTexture(SDL_Texture*, const SDL_Rect*, void**, int*);
void __real_SDL_UnlockTexture(SDL_Texture*);
int __real_SDL_SetTextureBlendMode(SDL_Texture*, SDL_BlendMode);
int __real_SDL_SetTextureAlphaMod(SDL_Texture*, Uint8);
int __real_SDL_SetTextureScaleMode(SDL_Texture*, SDL_ScaleMode);
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_RenderCopyEx(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*, double,
                            const SDL_Point*, SDL_RendererFlip);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                             const SDL_FPoint*, SDL_RendererFlip);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderFillRects(SDL_Renderer*, const SDL_Rect*, int);
int __real_SDL_RenderDrawRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderDrawPoints(SDL_Renderer*, const SDL_Point*, int);
int __real_SDL_RenderReadPixels(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int);
void __real_SDL_RenderPresent(SDL_Renderer*);

SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w,
                                      int h) {
    // Created first, logged second: the record needs the pointer SDL returns, and a failed call
    // uses up no number.
    SDL_Texture* texture = __real_SDL_CreateTexture(renderer, format, access, w, h);
    if (texture && Logging()) NoteTexture(texture, format, access, w, h);
    return texture;
}

SDL_Texture* __wrap_SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* texture = __real_SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture || !Logging()) return texture;
    // Logged as the texture made and filled by hand, in the layout SDL chose for it.
    Uint32 format = 0;
    int access = 0, width = 0, height = 0;
    SDL_QueryTexture(texture, &format, &access, &width, &height);
    NoteTexture(texture, format, access, width, height);
    // The pixels are converted to the texture's own format, so the logged rows fit a texture made
    // from the CreateTexture record. If the conversion fails, that record stands without an
    // upload.
    if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, format, 0)) {
        NoteUpload(textures[texture], nullptr, converted->pixels, converted->pitch);
        SDL_FreeSurface(converted);
    }
    // SDL may give the texture a blend mode taken from the surface; a texture made by hand would
    // not have it, so it is logged as a call of its own.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &blend);
    writer.Begin(Op::TextureBlend);
    writer.Word(IdOf(texture));
    writer.Word(int32_t(blend));
    return texture;
}

int __wrap_SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
    const int result = __real_SDL_LockTexture(texture, rect, pixels, pitch);
    // The game locks whole textures only.
    if (result == 0 && !rect) locked = Locked{texture, *pixels, *pitch};
    return result;
}

void __wrap_SDL_UnlockTexture(SDL_Texture* texture) {
    // The pixels are copied before the real unlock, because SDL's pointer to them is not valid
    // after it.
    if (Logging() && locked.texture == texture) {
        auto known = textures.find(texture);
        if (known != textures.end())
            NoteUpload(known->second, nullptr, locked.pixels, locked.pitch);
    }
    locked = Locked{};
    __real_SDL_UnlockTexture(texture);
}

int __wrap_SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                             int pitch) {
    if (Logging()) {
        auto known = textures.find(texture);
        if (known != textures.end()) NoteUpload(known->second, rect, pixels, pitch);
    }
    return __real_SDL_UpdateTexture(texture, rect, pixels, pitch);
}

void __wrap_SDL_DestroyTexture(SDL_Texture* texture) {
    // The record is written while the map still holds the number; Forget then drops it before SDL
    // frees the address for reuse. A texture without a number leaves no record.
    if (Logging() && IdOf(texture) >= 0) {
        writer.Begin(Op::DestroyTexture);
        writer.Word(IdOf(texture));
    }
    Forget(texture);
    __real_SDL_DestroyTexture(texture);
}

int __wrap_SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode) {
    if (Logging()) {
        writer.Begin(Op::TextureBlend);
        writer.Word(IdOf(texture));
        writer.Word(int32_t(mode));
    }
    return __real_SDL_SetTextureBlendMode(texture, mode);
}

int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha) {
    if (Logging()) {
        writer.Begin(Op::TextureAlpha);
        writer.Word(IdOf(texture));
        writer.Word(alpha);
    }
    return __real_SDL_SetTextureAlphaMod(texture, alpha);
}

int __wrap_SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
    if (Logging()) {
        writer.Begin(Op::TextureScale);
        writer.Word(IdOf(texture));
        writer.Word(int32_t(mode));
    }
    return __real_SDL_SetTextureScaleMode(texture, mode);
}

int __wrap_SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    if (Logging()) {
        writer.Begin(Op::Target);
        writer.Word(IdOf(texture));
    }
    return __real_SDL_SetRenderTarget(renderer, texture);
}

int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode mode) {
    if (Logging()) {
        writer.Begin(Op::DrawBlend);
        writer.Word(int32_t(mode));
    }
    return __real_SDL_SetRenderDrawBlendMode(renderer, mode);
}

int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    if (Logging()) {
        writer.Begin(Op::DrawColor);
        writer.Word(r);
        writer.Word(g);
        writer.Word(b);
        writer.Word(a);
    }
    return __real_SDL_SetRenderDrawColor(renderer, r, g, b, a);
}

int __wrap_SDL_RenderClear(SDL_Renderer* renderer) {
    if (Logging()) writer.Begin(Op::Clear);
    return __real_SDL_RenderClear(renderer);
}

int __wrap_SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                          const SDL_Rect* place) {
    if (Logging()) {
        writer.Begin(Op::Copy);
        writer.Word(IdOf(texture));
        Rect(source);
        Rect(place);
    }
    return __real_SDL_RenderCopy(renderer, texture, source, place);
}

int __wrap_SDL_RenderCopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                            const SDL_Rect* place, double angle, const SDL_Point* center,
                            SDL_RendererFlip flip) {
    if (Logging()) {
        writer.Begin(Op::CopyEx);
        writer.Word(IdOf(texture));
        Rect(source);
        Rect(place);
        Angle(angle);
        writer.Word(int32_t(flip));
    }
    return __real_SDL_RenderCopyEx(renderer, texture, source, place, angle, center, flip);
}

int __wrap_SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                             const SDL_FRect* place, double angle, const SDL_FPoint* center,
                             SDL_RendererFlip flip) {
    if (Logging()) {
        writer.Begin(Op::CopyExF);
        writer.Word(IdOf(texture));
        Rect(source);
        // The destination is read directly, so it must not be null while a log is open. Float
        // keeps the exact bits: 1.5 goes out as 0x3FC00000.
        writer.Float(place->x);
        writer.Float(place->y);
        writer.Float(place->w);
        writer.Float(place->h);
        Angle(angle);
        writer.Word(int32_t(flip));
    }
    return __real_SDL_RenderCopyExF(renderer, texture, source, place, angle, center, flip);
}

int __wrap_SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_Rect* rects, int count) {
    if (Logging()) {
        writer.Begin(Op::FillRects);
        // The count goes first because it tells the reader how many bytes follow: 3 rects make a
        // record of 1 + 4 + 3 * 16 = 53 bytes.
        writer.Word(count);
        // An SDL_Rect is the four words of a logged rect: a disc's spans go in one copy.
        static_assert(sizeof(SDL_Rect) == 4 * sizeof(int32_t));
        writer.Bytes(rects, sizeof(SDL_Rect) * size_t(count));
    }
    return __real_SDL_RenderFillRects(renderer, rects, count);
}

int __wrap_SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    if (Logging()) {
        // Logged as a list of one, so the replay needs no second kind of fill record.
        writer.Begin(Op::FillRects);
        writer.Word(1);
        Rect(rect);
    }
    return __real_SDL_RenderFillRect(renderer, rect);
}

int __wrap_SDL_RenderDrawRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    if (Logging()) {
        writer.Begin(Op::DrawRect);
        Rect(rect);
    }
    return __real_SDL_RenderDrawRect(renderer, rect);
}

int __wrap_SDL_RenderDrawPoints(SDL_Renderer* renderer, const SDL_Point* points, int count) {
    if (Logging()) {
        writer.Begin(Op::DrawPoints);
        writer.Word(count);
        // A point is two 32-bit integers, so 10 points add 80 bytes after the count.
        writer.Bytes(points, sizeof(SDL_Point) * size_t(count));
    }
    return __real_SDL_RenderDrawPoints(renderer, points, count);
}

int __wrap_SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format,
                                void* pixels, int pitch) {
    if (Logging()) {
        // The request alone is logged: the pixels are a result, and the replay reads into memory
        // of its own.
        writer.Begin(Op::ReadPixels);
        Rect(rect);
        writer.Word(int32_t(format));
    }
    return __real_SDL_RenderReadPixels(renderer, rect, format, pixels, pitch);
}

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    // Marks the SDL call alone; the end of the game's frame is logged separately by NoteFrameEnd.
    if (Logging()) writer.Begin(Op::Present);
    __real_SDL_RenderPresent(renderer);
}

}  // extern "C"
