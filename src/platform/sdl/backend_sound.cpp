// Sound effects and music for the window backend, through SDL2_mixer. A sound may sound
// several times at once, up to its buffer count; one more play restarts its oldest play.
// Music streams from the bytes of its file, which stay alive while it plays. A machine without
// a sound device runs silent: every call still answers as it would with sound.
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "archive/files.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "platform/sdl/backend_sound_decode.h"
#include "platform/sdl/backend_state.h"

namespace sdlbackend {
namespace {

constexpr int kStartChannels = 32;
constexpr int kMoreChannels = 16;

struct Play {
    int channel = -1;
    uint64_t startedAt = 0;
};

struct Sound {
    bool used = false;
    Mix_Chunk* chunk = nullptr;  // none when the game runs silent
    int buffers = 1;
    std::vector<Play> plays;  // the plays that may still be sounding
};

struct Mixer {
    bool started = false;
    bool audible = false;
    std::vector<Sound> sounds;
    uint64_t playCount = 0;
    Mix_Music* music = nullptr;
    std::vector<uint8_t> musicBytes;  // what `music` streams from
    // Music asked for before the window's first frame, started once that frame is shown.
    bool musicWaiting = false;
    std::string waitingPath;
    int waitingPlayType = 0;
};

Mixer mixer;

// The player's volumes and the mute key outlive a restart of the sound.
struct Loudness {
    int musicPercent = 100;
    int effectsPercent = 100;
    bool muted = false;
};
Loudness loudness;

// Headroom. The mixer adds the music and every sound playing into 16 bits and cuts what passes
// full scale: at the default volumes a battle's specials over its music clipped (hundreds of
// full-scale samples a second, each a click). So the mix is made at half the level the player
// set, with room for two full-scale sources at once, and brought back up after it by a
// limiter: the same loudness as before wherever the sum stays below its ceiling, and where it
// would pass it, the gain comes down at once for that sample and rises back over about a tenth
// of a second, so no sample reaches full scale.
constexpr int kHeadroomFactor = 2;
constexpr float kLimiterCeiling = 32000.0f;
constexpr float kLimiterReleasePerFrame = 1.0f / (0.1f * 44100.0f);

// Percent to the mixer's 0..128 on a square curve: the ear hears loudness roughly by the
// square of the amplitude, so 50% sounds about half as loud rather than barely quieter. Made at
// half the level, for the limiter to bring back up.
int MixerVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    return MIX_MAX_VOLUME * percent * percent / (10000 * kHeadroomFactor);
}

// The limiter's gain, 1 when nothing needs holding back; it lives on the mixer's thread.
float limiterGain = 1.0f;

// Brings the half-level mix back up, limited below full scale. Runs on the mixer's thread
// after every sound and the music are mixed into `stream` (16-bit stereo, as the device is
// opened).
void LimitMix(void*, Uint8* stream, int length) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int frames = length / int(2 * sizeof(int16_t));
    float gain = limiterGain;
    for (int i = 0; i < frames; ++i) {
        const float left = float(samples[2 * i]) * kHeadroomFactor;
        const float right = float(samples[2 * i + 1]) * kHeadroomFactor;
        const float peak = std::max(std::fabs(left), std::fabs(right));
        gain = std::min(1.0f, gain + kLimiterReleasePerFrame);
        if (peak * gain > kLimiterCeiling) gain = kLimiterCeiling / peak;
        samples[2 * i] = int16_t(std::lrint(left * gain));
        samples[2 * i + 1] = int16_t(std::lrint(right * gain));
    }
    limiterGain = gain;
}

// The sound is held while the game pauses it or the replay viewer is paused: either may let go
// first, and the sound goes on only once neither holds it.
struct SoundHold {
    bool byGame = false;
    bool byViewer = false;
};
SoundHold soundHold;

void ApplyVolumes() {
    if (!mixer.audible) return;
    Mix_VolumeMusic(loudness.muted ? 0 : MixerVolume(loudness.musicPercent));
    Mix_MasterVolume(loudness.muted ? 0 : MixerVolume(loudness.effectsPercent));
}

// The ALSA library prints its complaints about a missing sound card straight to the terminal.
// With the log switched off the game says nothing but which files failed to load, so those
// complaints are turned away (ALSA is the library SDL itself loads, if it is there at all).
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library SDL loads, or nullptr when this machine has none.
void* AlsaLibrary() {
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    return alsa;
}

void QuietAlsa() {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(ErrorHandler);
    void* alsa = AlsaLibrary();
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(IgnoreAlsaError);
    }
}

// True only when ALSA surely has nothing to play on: no sound card, and its default device
// (which its configuration may route elsewhere) does not open. SDL takes ALSA whenever the
// library is there; when its device then fails to open, stopping SDL's audio to fall back to
// silence waits for SDL's card-watching thread, which sleeps 100 ms at a time: up to 100 ms
// more before the first frame on a machine without sound.
bool AlsaCannotPlay() {
    void* alsa = AlsaLibrary();
    if (!alsa) return false;
    using CardNext = int (*)(int*);
    using PcmOpen = int (*)(void**, const char*, int, int);
    using PcmClose = int (*)(void*);
    auto nextCard = reinterpret_cast<CardNext>(dlsym(alsa, "snd_card_next"));
    auto openPcm = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"));
    auto closePcm = reinterpret_cast<PcmClose>(dlsym(alsa, "snd_pcm_close"));
    if (!nextCard || !openPcm || !closePcm) return false;
    int card = -1;
    if (nextCard(&card) == 0 && card >= 0) return false;
    // Opened as SDL opens it for stereo: the default device, for playback, without blocking.
    constexpr int kPlayback = 0, kNonBlocking = 1;
    void* pcm = nullptr;
    if (openPcm(&pcm, "default", kPlayback, kNonBlocking) < 0) return true;
    closePcm(pcm);
    return false;
}

// The drivers SDL tries before ALSA, in its own order, as SDL_AUDIODRIVER names a list ("" when
// ALSA comes first), or nothing when this SDL has no ALSA driver. SDL 2.26 tries PulseAudio
// first and its later drivers only when ALSA fails to start, which it never does where the
// library is.
std::optional<std::string> DriversBeforeAlsa() {
    std::string list;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string driver = SDL_GetAudioDriver(i);
        if (driver == "alsa") return list;
        list += (list.empty() ? "" : ",") + driver;
    }
    return std::nullopt;
}

// The limiter reads the mix as 16-bit stereo, as the device is asked for; a device SDL opened
// otherwise is left without it.
bool MixIsSixteenBitStereo() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_S16SYS &&
           channels == 2;
}

bool OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool StillPlaying(const Play& play, const Mix_Chunk* chunk) {
    return Mix_Playing(play.channel) && Mix_GetChunk(play.channel) == chunk;
}

int PlayOnFreeChannel(Mix_Chunk* chunk, int loops) {
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0) {
        // Every channel is busy: add some rather than cut a sound short.
        Mix_AllocateChannels(Mix_AllocateChannels(-1) + kMoreChannels);
        channel = Mix_PlayChannel(-1, chunk, loops);
    }
    return channel;
}

void Release(Sound& sound) {
    if (sound.chunk) {
        for (const Play& play : sound.plays) {
            if (StillPlaying(play, sound.chunk)) Mix_HaltChannel(play.channel);
        }
        Mix_FreeChunk(sound.chunk);
    }
    sound = Sound{};
}

void ReleaseMusic() {
    if (mixer.music) {
        Mix_HaltMusic();
        Mix_FreeMusic(mixer.music);
        mixer.music = nullptr;
    }
    mixer.musicBytes.clear();
    mixer.musicWaiting = false;
}

Sound* FindSound(int handle) {
    if (handle < 0 || size_t(handle) >= mixer.sounds.size()) return nullptr;
    Sound& sound = mixer.sounds[size_t(handle)];
    return sound.used ? &sound : nullptr;
}

}  // namespace

// Plays now, as PlaySoundHandle asks; the channel it sounds on, or -1.
int PlaySound(int handle, int playType);
int StartMusic(const char* path, int playType);

void StartSound() {
    if (mixer.started) return;
    mixer.started = true;
    if (!Window().logOutput) QuietAlsa();
    // Unless the player names a driver or a device, a machine where ALSA cannot play is asked
    // only for the drivers SDL would try before ALSA: the outcome of SDL's own choice, without
    // ALSA started, failing and stopped again.
    const bool named = SDL_GetHint(SDL_HINT_AUDIODRIVER) || std::getenv("AUDIODEV");
    const std::optional<std::string> beforeAlsa = named ? std::nullopt : DriversBeforeAlsa();
    if (!beforeAlsa || !AlsaCannotPlay()) {
        mixer.audible = OpenAudio();
    } else if (!beforeAlsa->empty()) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, beforeAlsa->c_str());
        mixer.audible = OpenAudio();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (!mixer.audible) {
        // No sound device here (a server, a box without a sound card): mix into nothing.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        mixer.audible = OpenAudio();
    }
    if (mixer.audible) {
        Mix_Init(MIX_INIT_OGG);
        Mix_AllocateChannels(kStartChannels);
        ApplyVolumes();
        if (MixIsSixteenBitStereo()) {
            limiterGain = 1.0f;
            Mix_SetPostMix(LimitMix, nullptr);
        }
    }
}

void ToggleMute() {
    loudness.muted = !loudness.muted;
    ApplyVolumes();
}

bool Muted() {
    return loudness.muted;
}

void StopSound() {
    if (!mixer.started) return;
    for (Sound& sound : mixer.sounds) Release(sound);
    mixer.sounds.clear();
    ReleaseMusic();
    if (mixer.audible) {
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    mixer = Mixer{};
    soundHold = SoundHold{};
}

void ApplySoundHold() {
    if (!mixer.audible) return;
    if (soundHold.byGame || soundHold.byViewer) {
        Mix_PauseMusic();
        Mix_Pause(-1);
    } else {
        Mix_ResumeMusic();
        Mix_Resume(-1);
    }
}

void HoldSoundForViewer(bool held) {
    soundHold.byViewer = held;
    ApplySoundHold();
}

}  // namespace sdlbackend

using sdlbackend::mixer;

int LoadSoundFile(const char* path, int bufferCount) {
    if (!path) return -1;
    if (!mixer.started) {
        sdlbackend::ReportLoadFailure(path, "the sound is not started");
        return -1;
    }
    const int again = rerun::backend::TakeAgain(rerun::backend::Kind::Sound, path);
    if (again >= 0) return again;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!gamefiles::ReadGameFile(path, bytes, gamefiles::kSoundFile, &why)) {
        sdlbackend::ReportLoadFailure(path, why.c_str());
        return -1;
    }
    sdlbackend::Sound sound;
    sound.used = true;
    sound.buffers = std::max(bufferCount, 1);
    if (mixer.audible) {
        // The chunk keeps its own decoded copy, so the file's bytes may go.
        sound.chunk = sdlbackend::DecodeSoundChunk(bytes, &why);
        if (!sound.chunk) {
            sdlbackend::ReportLoadFailure(path, why.c_str());
            return -1;
        }
    }
    sound.plays.reserve(size_t(sound.buffers));
    auto& sounds = mixer.sounds;
    auto freeSlot =
        std::find_if(sounds.begin(), sounds.end(),
                     [](const sdlbackend::Sound& candidate) { return !candidate.used; });
    int handle = 0;
    if (freeSlot != sounds.end()) {
        *freeSlot = std::move(sound);
        handle = int(freeSlot - sounds.begin());
    } else {
        sounds.push_back(std::move(sound));
        handle = int(sounds.size() - 1);
    }
    rerun::backend::NoteLoad(rerun::backend::Kind::Sound, path, handle);
    return handle;
}

void FreeSound(int handle) {
    if (rerun::backend::HoldFree(rerun::backend::Kind::Sound, handle)) return;
    sdlbackend::FreeSoundNow(handle);
}

void sdlbackend::FreeSoundNow(int handle) {
    if (sdlbackend::Sound* sound = sdlbackend::FindSound(handle)) sdlbackend::Release(*sound);
}

// Every play goes on in the background and starts from the beginning: a normal play does not
// hold the game up until the sound ends, and resuming a stopped sound has no use in the game.
void PlaySoundHandle(int handle, int playType, bool /*fromStart*/) {
    if (rerun::backend::PlaySound(handle)) return;
    sdlbackend::PlaySound(handle, playType);
}

// A play id names the sound's handle and the channel it sounds on.
int64_t sdlbackend::PlaySoundNow(int handle) {
    const int channel = sdlbackend::PlaySound(handle, kPlayBack);
    return channel < 0 ? -1 : (int64_t(handle) << 32) | int64_t(channel);
}

void sdlbackend::StopSoundPlay(int64_t play) {
    const int handle = int(play >> 32);
    const int channel = int(play & 0xffffffff);
    sdlbackend::Sound* sound = sdlbackend::FindSound(handle);
    // The channel may have moved on to another sound since.
    if (sound && sound->chunk && Mix_Playing(channel) && Mix_GetChunk(channel) == sound->chunk) {
        Mix_HaltChannel(channel);
    }
}

int sdlbackend::PlaySound(int handle, int playType) {
    sdlbackend::Sound* sound = sdlbackend::FindSound(handle);
    if (!sound || !sound->chunk) return -1;
    const int loops = playType == kPlayLoop ? -1 : 0;
    auto& plays = sound->plays;
    std::erase_if(plays, [sound](const sdlbackend::Play& play) {
        return !sdlbackend::StillPlaying(play, sound->chunk);
    });
    ++mixer.playCount;
    if (int(plays.size()) >= sound->buffers) {
        auto oldest = std::min_element(plays.begin(), plays.end(),
                                       [](const sdlbackend::Play& a, const sdlbackend::Play& b) {
                                           return a.startedAt < b.startedAt;
                                       });
        const int channel = oldest->channel;
        Mix_HaltChannel(channel);
        if (Mix_PlayChannel(channel, sound->chunk, loops) >= 0) {
            oldest->startedAt = mixer.playCount;
            return channel;
        }
        plays.erase(oldest);
        return -1;
    }
    int channel = sdlbackend::PlayOnFreeChannel(sound->chunk, loops);
    if (channel >= 0) plays.push_back(sdlbackend::Play{channel, mixer.playCount});
    return channel;
}

int PlayMusicFile(const char* path, int playType) {
    if (rerun::backend::PlayMusic(path, playType)) return 0;
    return sdlbackend::StartMusic(path, playType);
}

void sdlbackend::PlayMusicNow(const char* path, int playType) {
    sdlbackend::StartMusic(path, playType);
}

void sdlbackend::StopMusicNow() {
    sdlbackend::ReleaseMusic();
}

int sdlbackend::StartMusic(const char* path, int playType) {
    if (!path || !mixer.started) return -1;
    // The music playing stops whatever follows: a screen whose music is missing is silent
    // rather than carrying on with the previous screen's tune.
    sdlbackend::ReleaseMusic();
    // Reading, opening and starting to decode the title's music (the better part of a
    // megabyte) would come before the first frame: it waits for that frame instead, a frame
    // or so of silence the ear does not notice. A file that will not play says so then.
    if (!Window().firstFrameShown) {
        mixer.musicWaiting = true;
        mixer.waitingPath = path;
        mixer.waitingPlayType = playType;
        return 0;
    }
    // The whole file is held while it streams, and the decoder looks for its last page from
    // the end: the music budget bounds both before streaming starts.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!gamefiles::ReadGameFile(path, bytes, gamefiles::kMusicFile, &why)) {
        sdlbackend::ReportLoadFailure(path, why.c_str());
        return -1;
    }
    if (!mixer.audible) return 0;
    mixer.musicBytes = std::move(bytes);
    mixer.music = sdlbackend::OpenMusicStream(mixer.musicBytes);
    if (!mixer.music) {
        mixer.musicBytes.clear();
        sdlbackend::ReportLoadFailure(path, "not playable Ogg Vorbis music");
        return -1;
    }
    // Looping music starts over at its end; the other types play it once.
    if (Mix_PlayMusic(mixer.music, playType == kPlayLoop ? -1 : 1) != 0) return -1;
    sdlbackend::ApplyVolumes();
    return 0;
}

void sdlbackend::StartWaitingMusic() {
    if (!mixer.musicWaiting) return;
    const std::string path = std::move(mixer.waitingPath);
    mixer.musicWaiting = false;
    sdlbackend::StartMusic(path.c_str(), mixer.waitingPlayType);
    // Held (paused) in the meantime, it starts held.
    if (soundHold.byGame || soundHold.byViewer) ApplySoundHold();
}

void StopMusicPlayback() {
    if (rerun::backend::Silent()) return;
    sdlbackend::ReleaseMusic();
}

void SetSoundVolumes(int musicPercent, int effectsPercent) {
    sdlbackend::loudness.musicPercent = std::clamp(musicPercent, 0, 100);
    sdlbackend::loudness.effectsPercent = std::clamp(effectsPercent, 0, 100);
    sdlbackend::ApplyVolumes();
}

void PauseSound(bool paused) {
    sdlbackend::soundHold.byGame = paused;
    sdlbackend::ApplySoundHold();
}
