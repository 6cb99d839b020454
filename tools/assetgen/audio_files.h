// Writing sound and music files: 16-bit PCM WAV and Ogg Vorbis through libvorbisenc.
#pragma once

#include <string>
#include <vector>

// Mono samples (-1..1) as a 16-bit 44.1 kHz mono WAV file.
bool WriteWav(const std::string& path, const std::vector<float>& samples);
// Interleaved stereo samples (-1..1) as Ogg Vorbis, 44.1 kHz stereo, VBR at `quality` (0..1).
bool WriteOggVorbis(const std::string& path, const std::vector<float>& interleaved, float quality);
