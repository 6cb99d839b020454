#include "platform/sdl/backend_sound_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "archive/load_budgets.h"
#include "platform/sdl/backend_vorbis_setup.h"

namespace sdlbackend {
namespace {

// SDL reads memory through an int length: a file larger than that is no sound of ours.
SDL_RWops* ReadFromMemory(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
    return SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
}

uint16_t Read16(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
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

// What the first "fmt " chunk says; SDL reads the sound by that one.
struct WaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

std::optional<WaveFormat> FindWaveFormat(const std::vector<uint8_t>& bytes) {
    size_t at = WaveChunksStart(bytes);
    if (at == 0) return std::nullopt;
    while (at + 8 <= bytes.size()) {
        const uint32_t length = Read32(&bytes[at + 4]);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            if (length < 16 || at + 8 + 16 > bytes.size()) return std::nullopt;
            const uint8_t* fmt = &bytes[at + 8];
            return WaveFormat{Read16(fmt), Read16(fmt + 2), Read32(fmt + 4), Read16(fmt + 14)};
        }
        at += 8 + size_t(length) + (length & 1);
    }
    return std::nullopt;
}

// The most bytes the sound can make in the device's format: every byte of the file taken for
// samples (a little more than the data chunk holds), at the fewest bits a sample SDL decodes
// for the format (4 for the ADPCM kinds), resampled to the device's rate.
uint64_t MostDecodedBytes(const WaveFormat& format, size_t fileBytes) {
    int frequency = 0;
    Uint16 deviceFormat = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &deviceFormat, &channels) == 0) return UINT64_MAX;
    constexpr uint16_t kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;
    const bool plain = format.tag == kPcm || format.tag == kFloat || format.tag == kALaw ||
                       format.tag == kMuLaw || format.tag == kExtensible;
    const uint64_t bits = plain ? std::max<uint16_t>(format.bits, 8) : 4;
    const uint64_t frames = uint64_t(fileBytes) * 8 / (bits * format.channels);
    const uint64_t deviceFrames = (frames * uint64_t(frequency) + format.rate - 1) / format.rate;
    return deviceFrames * uint64_t(channels) * (SDL_AUDIO_BITSIZE(deviceFormat) / 8);
}

}  // namespace

Mix_Chunk* DecodeSoundChunk(const std::vector<uint8_t>& bytes, std::string* why) {
    if (why) *why = "not a readable WAV sound";
    // Sound effects are WAV files. The mixer would also take any music format here, down to
    // MIDI, whose synthesizer spends seconds loading its instruments and writes to the terminal:
    // a damaged or wrong file must cost neither.
    const std::optional<WaveFormat> format = FindWaveFormat(bytes);
    if (!format || format->channels == 0 || format->rate == 0) return nullptr;
    // The mixer converts a sound to the device's rate and channels when it loads it and keeps
    // the result: a few KiB that claim a rate of 1 Hz would become most of a GiB.
    const uint64_t decoded = MostDecodedBytes(*format, bytes.size());
    if (decoded > gamefiles::kMaxSoundDecodedBytes) {
        if (why) {
            *why = "up to " + gamefiles::SizeText(decoded) + " decoded at " +
                   std::to_string(format->rate) + " Hz, over the " +
                   gamefiles::SizeText(gamefiles::kMaxSoundDecodedBytes) +
                   " limit for a decoded sound effect";
        }
        return nullptr;
    }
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
    // The decoder runs on the mixer's thread while the music plays: a stream it would crash on
    // must be turned away before it starts.
    if (!bytes.empty() && !VorbisSetupProblem(bytes.data(), bytes.size()).empty()) return nullptr;
    SDL_RWops* source = ReadFromMemory(bytes);
    // Music is Ogg Vorbis: only that decoder is asked, for the same reason as above.
    return source ? Mix_LoadMUSType_RW(source, MUS_OGG, 1) : nullptr;
}

}  // namespace sdlbackend
