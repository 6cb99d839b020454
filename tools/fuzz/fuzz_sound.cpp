// libFuzzer targets over what the window backend hands to SDL_mixer: a sound effect's bytes
// decoded into a chunk (SKYDUEL_FUZZ_MUSIC undefined) or a music file's bytes opened as a
// stream (SKYDUEL_FUZZ_MUSIC defined). Audio goes to SDL's dummy driver.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sdl/backend_sound_decode.h"

// Music is Ogg: its pages are checksummed, and a page that fails the check never reaches the
// decoder (checksums.h).
#ifdef SKYDUEL_FUZZ_MUSIC
#define SKYDUEL_FUZZ_FIX_CHECKSUMS fuzzsums::FixOggPages
#endif
#include "checksums.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) std::abort();
    // The device as the game opens it, so decoded sound is converted to the same format.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) std::abort();
    Mix_Init(MIX_INIT_OGG);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
#ifdef SKYDUEL_FUZZ_MUSIC
    if (Mix_Music* music = sdlbackend::OpenMusicStream(bytes)) {
        // Opening reads the headers; asking for the length walks the stream's pages.
        Mix_MusicDuration(music);
        Mix_FreeMusic(music);
        // The mixer thread decodes the rest as the music plays, at the device's pace. The mixer
        // decoding the same bytes whole into a chunk runs that same Ogg decoder here, at once.
        SDL_RWops* source = SDL_RWFromConstMem(data, int(size));
        if (Mix_Chunk* whole = Mix_LoadWAV_RW(source, 1)) Mix_FreeChunk(whole);
    }
#else
    if (Mix_Chunk* chunk = sdlbackend::DecodeSoundChunk(bytes)) Mix_FreeChunk(chunk);
#endif
    return 0;
}
