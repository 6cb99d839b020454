// Turning the bytes of a sound or music file into something SDL_mixer plays. The window backend
// and the sound fuzz targets both go through these, so what is fuzzed is what the game runs.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sdlbackend {

// A sound effect decoded whole from the bytes of its WAV file and converted to the device's
// format; the chunk keeps its own copy, so the bytes may go. Null (and `why`) when the bytes are
// not a readable WAV sound, or when their rate, channels and length would make more than
// gamefiles::kMaxSoundDecodedBytes in the device's format: that is found from the header,
// before anything is decoded. Needs the audio device open.
Mix_Chunk* DecodeSoundChunk(const std::vector<uint8_t>& bytes, std::string* why = nullptr);

// Ogg Vorbis music streaming from `bytes`, which must stay alive and unchanged until the music
// is freed. Null when the bytes are not playable Ogg Vorbis. Needs the audio device open.
Mix_Music* OpenMusicStream(const std::vector<uint8_t>& bytes);

}  // namespace sdlbackend
