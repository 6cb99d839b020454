// A look at an Ogg Vorbis stream's setup header before the mixer's decoder is given it. The
// system's libvorbis (1.3.7) takes a codebook of no dimensions as a residue's partition book
// and then divides by that dimension while decoding the first audio packet: a crash of the whole
// game (SIGFPE) from one damaged music file. Such a book means nothing in a real stream, so a
// stream with one is refused as unplayable, as the decoder would refuse any other broken header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sdlbackend {

// "" when the stream's setup header (its third header packet, gathered from the stream's pages
// with libogg) holds nothing the decoder is known to stumble over, or when there is no whole
// setup header to look at (the decoder refuses those by itself); otherwise what is wrong.
std::string VorbisSetupProblem(const uint8_t* data, size_t size);

}  // namespace sdlbackend
