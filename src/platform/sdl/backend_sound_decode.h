// Turning the bytes of a sound or music file into something SDL_mixer plays. The window backend
// and the sound fuzz targets both go through these, so what is fuzzed is what the game runs.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <vector>

namespace sdlbackend {

// A sound effect decoded whole from the bytes of its WAV file; the chunk keeps its own copy, so
// the bytes may go. Null when the bytes are not a readable WAV sound. Needs the audio device
// open.
Mix_Chunk* DecodeSoundChunk(const std::vector<uint8_t>& bytes);

// Ogg Vorbis music streaming from `bytes`, which must stay alive and unchanged until the music
// is freed. Null when the bytes are not playable Ogg Vorbis. Needs the audio device open.
Mix_Music* OpenMusicStream(const std::vector<uint8_t>& bytes);

}  // namespace sdlbackend
