// skyduel-perf-bare: a bare SDL program, with no game behind it, for the figures the game is
// held against. It links SDL and SDL_mixer only.
//
//   skyduel-perf-bare --start START-NS    opens the window, renderer and audio as the game does,
//                                         presents one black frame and writes "wall-ms
//                                         processor-ms" since START-NS to descriptor 3
//   skyduel-perf-bare --replay FILE [--after FD]
//                                         makes the renderer calls of a draw log (draw_log.h) on
//                                         a window of its own, frames 16 ms apart as the game's,
//                                         and writes "frames mean-ms p99-ms max-ms" of the
//                                         measured frames' processor time to descriptor 3.
//                                         With --after, each frame before the measured ones ends
//                                         only once the game playing the same battle has ended
//                                         it (a byte on descriptor FD, or its end), so that the
//                                         measured frames of both run at the same time
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw_log.h"
#include "frame_stats.h"

namespace {

// The parameters must match ALSA's handler type, trailing variable arguments included, because
// ALSA calls it through that pointer.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void* AlsaLibrary() {
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    return alsa;
}

// ALSA's complaints about a machine without a sound card go nowhere, as the game has them.
void QuietAlsa() {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(ErrorHandler);
    void* alsa = AlsaLibrary();
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(IgnoreAlsaError);
    }
}

// As the game decides it: no sound card, and ALSA's default device does not open.
bool AlsaCannotPlay() {
    void* alsa = AlsaLibrary();
    if (!alsa) return false;
    auto nextCard = reinterpret_cast<int (*)(int*)>(dlsym(alsa, "snd_card_next"));
    auto openPcm =
        reinterpret_cast<int (*)(void**, const char*, int, int)>(dlsym(alsa, "snd_pcm_open"));
    auto closePcm = reinterpret_cast<int (*)(void*)>(dlsym(alsa, "snd_pcm_close"));
    if (!nextCard || !openPcm || !closePcm) return false;
    int card = -1;
    if (nextCard(&card) == 0 && card >= 0) return false;
    void* pcm = nullptr;
    if (openPcm(&pcm, "default", 0, 1) < 0) return true;  // playback, without blocking
    closePcm(pcm);
    return false;
}

// The drivers SDL tries before ALSA ("" when ALSA is first), or none when SDL has no ALSA.
bool DriversBeforeAlsa(std::string& list) {
    list.clear();
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string driver = SDL_GetAudioDriver(i);
        if (driver == "alsa") return true;
        list += (list.empty() ? "" : ",") + driver;
    }
    return false;
}

// The window, renderer and audio device exactly as the game's window backend opens them on a
// machine without a graphics device.
SDL_Renderer* OpenLikeTheGame(SDL_Window*& window, bool audio) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
    window = SDL_CreateWindow("Skyduel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) return nullptr;
    SDL_RenderSetVSync(renderer, 1);
    if (!audio) return renderer;
    QuietAlsa();
    auto open = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    // Where ALSA cannot play, only the drivers SDL would try before it, as the game does.
    bool opened = false;
    std::string beforeAlsa;
    const bool named = SDL_GetHint(SDL_HINT_AUDIODRIVER) || std::getenv("AUDIODEV");
    if (named || !DriversBeforeAlsa(beforeAlsa) || !AlsaCannotPlay()) {
        opened = open();
    } else if (!beforeAlsa.empty()) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, beforeAlsa.c_str());
        opened = open();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (!opened) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = open();
    }
    if (opened) Mix_Init(MIX_INIT_OGG);
    return renderer;
}

// The start time must come from the same clock as perf::WallNs, or the difference means nothing.
int Start(int64_t startNs) {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = OpenLikeTheGame(window, true);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    // The caller must have descriptor 3 open. It keeps the figures apart from whatever the
    // libraries print on the standard streams.
    dprintf(3, "%.3f %.3f\n", perf::Ms(perf::WallNs() - startNs),
            perf::Ms(perf::ProcessProcessorNs()));
    return 0;
}

class Replay {
  public:
    // `gameFd`: the descriptor the game playing the same battle writes a byte to as it ends
    // each frame before the measured ones (-1 when no game plays beside the replay).
    Replay(SDL_Renderer* renderer, int gameFd) : renderer_(renderer), gameFd_(gameFd) {}
    bool Run(drawlog::Reader& log);
    const std::vector<double>& FrameMs() const { return frameMs_; }

  private:
    // An id not in the table gives nullptr, which as a render target means the window itself.
    // Looking it up with find adds no entry.
    SDL_Texture* Texture(int32_t id) {
        auto known = textures_.find(id);
        return known == textures_.end() ? nullptr : known->second;
    }
    // A rect as logged; nullptr for "all".
    const SDL_Rect* ReadRect(drawlog::Reader& log, SDL_Rect& rect) {
        // All four words are read even for "all", which is logged as a negative width; stopping
        // early would leave the reader in the middle of the rect. The result points at the
        // caller's rect and lasts only as long as that does.
        rect.x = log.Word();
        rect.y = log.Word();
        rect.w = log.Word();
        rect.h = log.Word();
        return rect.w < 0 ? nullptr : &rect;
    }
    void Step(drawlog::Reader& log, drawlog::Op op);
    void EndFrame(bool measured);

    SDL_Renderer* renderer_;
    int gameFd_ = -1;
    std::unordered_map<int32_t, SDL_Texture*> textures_;
    // By texture id, needed to work out how many bytes of pixels follow an update in the log.
    std::unordered_map<int32_t, int> bytesPerPixel_;
    // This buffer and the two below are kept between steps, so once they have grown, a step of the
    // same size allocates nothing within the measured time.
    std::vector<char> pixels_;
    std::vector<SDL_Rect> rects_;
    std::vector<SDL_Point> points_;
    std::vector<double> frameMs_;
    // Wall time at which the current frame started, for the wait; the field below is the thread's
    // processor time at the end of the last frame, for the figures.
    int64_t frameStartNs_ = 0;
    int64_t lastProcessorNs_ = 0;
};

void Replay::Step(drawlog::Reader& log, drawlog::Op op) {
    using drawlog::Op;
    SDL_Rect a{}, b{};
    switch (op) {
        case Op::CreateTexture: {
            const int32_t id = log.Word();
            const Uint32 format = Uint32(log.Word());
            const int access = log.Word();
            const int width = log.Word();
            const int height = log.Word();
            textures_[id] = SDL_CreateTexture(renderer_, format, access, width, height);
            bytesPerPixel_[id] = SDL_BYTESPERPIXEL(format);
            break;
        }
        case Op::UpdateTexture: {
            const int32_t id = log.Word();
            const SDL_Rect* rect = ReadRect(log, a);
            int width = 0, height = 0;
            SDL_QueryTexture(Texture(id), nullptr, nullptr, &width, &height);
            if (rect) {
                width = rect->w;
                height = rect->h;
            }
            const int pitch = width * bytesPerPixel_[id];
            pixels_.resize(size_t(pitch) * size_t(height));
            log.Bytes(pixels_.data(), pixels_.size());
            SDL_UpdateTexture(Texture(id), rect, pixels_.data(), pitch);
            break;
        }
        case Op::DestroyTexture: {
            const int32_t id = log.Word();
            SDL_DestroyTexture(Texture(id));
            textures_.erase(id);
            break;
        }
        case Op::TextureBlend: {
            SDL_Texture* texture = Texture(log.Word());
            SDL_SetTextureBlendMode(texture, SDL_BlendMode(log.Word()));
            break;
        }
        case Op::TextureAlpha: {
            SDL_Texture* texture = Texture(log.Word());
            SDL_SetTextureAlphaMod(texture, Uint8(log.Word()));
            break;
        }
        case Op::TextureScale: {
            SDL_Texture* texture = Texture(log.Word());
            SDL_SetTextureScaleMode(texture, SDL_ScaleMode(log.Word()));
            break;
        }
        case Op::Target:
            SDL_SetRenderTarget(renderer_, Texture(log.Word()));
            break;
        case Op::DrawBlend:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BlendMode(log.Word()));
            break;
        case Op::DrawColor: {
            const Uint8 r = Uint8(log.Word()), g = Uint8(log.Word()), bl = Uint8(log.Word());
            SDL_SetRenderDrawColor(renderer_, r, g, bl, Uint8(log.Word()));
            break;
        }
        case Op::Clear:
            SDL_RenderClear(renderer_);
            break;
        case Op::Copy: {
            SDL_Texture* texture = Texture(log.Word());
            const SDL_Rect* source = ReadRect(log, a);
            SDL_RenderCopy(renderer_, texture, source, ReadRect(log, b));
            break;
        }
        case Op::CopyEx: {
            SDL_Texture* texture = Texture(log.Word());
            const SDL_Rect* source = ReadRect(log, a);
            const SDL_Rect* place = ReadRect(log, b);
            double angle = 0;
            log.Bytes(&angle, sizeof angle);
            SDL_RenderCopyEx(renderer_, texture, source, place, angle, nullptr,
                             SDL_RendererFlip(log.Word()));
            break;
        }
        case Op::CopyExF: {
            SDL_Texture* texture = Texture(log.Word());
            const SDL_Rect* source = ReadRect(log, a);
            SDL_FRect place;
            place.x = log.Float();
            place.y = log.Float();
            place.w = log.Float();
            place.h = log.Float();
            double angle = 0;
            log.Bytes(&angle, sizeof angle);
            SDL_RenderCopyExF(renderer_, texture, source, &place, angle, nullptr,
                              SDL_RendererFlip(log.Word()));
            break;
        }
        case Op::FillRects: {
            rects_.resize(size_t(log.Word()));
            log.Bytes(rects_.data(), sizeof(SDL_Rect) * rects_.size());
            SDL_RenderFillRects(renderer_, rects_.data(), int(rects_.size()));
            break;
        }
        case Op::DrawRect:
            SDL_RenderDrawRect(renderer_, ReadRect(log, a));
            break;
        case Op::DrawPoints: {
            points_.resize(size_t(log.Word()));
            log.Bytes(points_.data(), sizeof(SDL_Point) * points_.size());
            SDL_RenderDrawPoints(renderer_, points_.data(), int(points_.size()));
            break;
        }
        case Op::ReadPixels: {
            const SDL_Rect* rect = ReadRect(log, a);
            const Uint32 format = Uint32(log.Word());
            int width = 0, height = 0;
            if (rect) {
                width = rect->w;
                height = rect->h;
            } else {
                SDL_Rect viewport;
                SDL_RenderGetViewport(renderer_, &viewport);
                width = viewport.w;
                height = viewport.h;
            }
            const int pitch = width * int(SDL_BYTESPERPIXEL(format));
            pixels_.resize(size_t(pitch) * size_t(height));
            SDL_RenderReadPixels(renderer_, rect, format, pixels_.data(), pitch);
            break;
        }
        case Op::Present:
            SDL_RenderPresent(renderer_);
            break;
        case Op::FrameEnd:
            EndFrame(log.Word() != 0);
            break;
    }
}

// The frame's processor time from the end of the last one, as the game's frames are timed;
// then what a bare program does between frames, counted in the next frame: handle the
// window's events and wait for the next frame, 16 ms after this one started. (Frames before
// the measured ones go by without waiting.)
void Replay::EndFrame(bool measured) {
    // The game's end of the same frame (outside either frame's processor time).
    char byte = 0;
    if (!measured && gameFd_ >= 0 && read(gameFd_, &byte, 1) != 1) gameFd_ = -1;
    const int64_t processor = perf::ThreadProcessorNs();
    if (measured) frameMs_.push_back(perf::Ms(processor - lastProcessorNs_));
    lastProcessorNs_ = processor;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    const int64_t elapsedMs = (perf::WallNs() - frameStartNs_) / 1000000;
    if (measured && elapsedMs < 16) SDL_Delay(Uint32(16 - elapsedMs));
    frameStartNs_ = perf::WallNs();
}

bool Replay::Run(drawlog::Reader& log) {
    // Both marks are set just before the first step, so opening the window isn't counted in the
    // first frame.
    frameStartNs_ = perf::WallNs();
    lastProcessorNs_ = perf::ThreadProcessorNs();
    drawlog::Op op;
    while (!log.Failed() && log.Next(op)) Step(log, op);
    // The loop ends both at the end of the log and at a read error; this tells the two apart.
    return !log.Failed();
}

int ReplayFile(const char* path, int gameFd) {
    drawlog::Reader log;
    if (!log.Open(path)) {
        std::fprintf(stderr, "skyduel-perf-bare: cannot read %s\n", path);
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = OpenLikeTheGame(window, false);
    if (!renderer) return 1;
    Replay replay(renderer, gameFd);
    const bool ok = replay.Run(log);
    const perf::FrameStats stats = perf::Summarise(replay.FrameMs());
    dprintf(3, "%d %.4f %.4f %.4f\n", stats.frames, stats.meanMs, stats.p99Ms, stats.maxMs);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--start") == 0) return Start(std::atoll(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--replay") == 0) return ReplayFile(argv[2], -1);
    if (argc == 5 && std::strcmp(argv[1], "--replay") == 0 &&
        std::strcmp(argv[3], "--after") == 0) {
        return ReplayFile(argv[2], std::atoi(argv[4]));
    }
    std::fprintf(stderr,
                 "usage: skyduel-perf-bare --start START-NS | --replay FILE [--after FD]\n");
    return 2;
}
