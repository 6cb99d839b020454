#include "platform/sdl/backend_sound_decode.h"

#include <climits>
#include <cstring>

namespace sdlbackend {
namespace {

// SDL reads memory through an int length: a file larger than that is no sound of ours.
SDL_RWops* ReadFromMemory(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
    return SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
}

uint32_t Read32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void Write32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

// Where the chunks of a WAV file start: after "RIFF", its length and "WAVE", or after a bare
// "WAVE" (an old layout SDL reads too); 0 when the bytes are no WAV file.
size_t WaveChunksStart(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        return 12;
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "WAVE", 4) == 0) return 4;
    return 0;
}

// SDL sets aside as much memory as a WAV chunk's header claims before reading the chunk, so a
// file cut short or with a damaged length could claim 4 GiB from a few bytes. Here every length
// that runs past the end of the file is cut to what the file holds: a truncated sound still
// plays what it has, without the giant allocation. False when nothing needed cutting.
bool CutWaveLengthsToFile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& cut) {
    size_t at = WaveChunksStart(bytes);
    if (at == 0 || bytes.size() > size_t(UINT32_MAX)) return false;
    const size_t size = bytes.size();
    cut = bytes;
    bool changed = false;
    if (at == 12 && Read32(&cut[4]) > size - 8) {
        Write32(&cut[4], uint32_t(size - 8));
        changed = true;
    }
    while (at + 8 <= size) {
        const uint32_t length = Read32(&cut[at + 4]);
        const size_t room = size - (at + 8);
        if (length > room) {
            Write32(&cut[at + 4], uint32_t(room));
            changed = true;
            break;
        }
        at += 8 + size_t(length) + (length & 1);  // chunks are padded to an even length
    }
    return changed;
}

}  // namespace

Mix_Chunk* DecodeSoundChunk(const std::vector<uint8_t>& bytes) {
    // Sound effects are WAV files. The mixer would also take any music format here, down to
    // MIDI, whose synthesizer spends seconds loading its instruments and writes to the terminal:
    // a damaged or wrong file must cost neither.
    if (WaveChunksStart(bytes) == 0) return nullptr;
    std::vector<uint8_t> cut;
    const std::vector<uint8_t>& wave = CutWaveLengthsToFile(bytes, cut) ? cut : bytes;
    SDL_RWops* source = ReadFromMemory(wave);
    if (!source) return nullptr;
    // Closed here rather than by the mixer: on some garbage the mixer gives up without closing
    // a source it was asked to, and every failed load would leak it.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 0);
    SDL_RWclose(source);
    return chunk;
}

Mix_Music* OpenMusicStream(const std::vector<uint8_t>& bytes) {
    SDL_RWops* source = ReadFromMemory(bytes);
    // Music is Ogg Vorbis: only that decoder is asked, for the same reason as above.
    return source ? Mix_LoadMUSType_RW(source, MUS_OGG, 1) : nullptr;
}

}  // namespace sdlbackend
