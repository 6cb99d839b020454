#include "platform/sdl/backend_vorbis_setup.h"

#include <ogg/ogg.h>

#include <climits>
#include <cstring>
#include <optional>
#include <vector>

namespace sdlbackend {
namespace {

// The first stream's first three packets: identification, comments, setup. Fewer when the
// bytes end (or the stream is broken) before all three are whole.
std::vector<std::vector<uint8_t>> HeaderPackets(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> packets;
    if (size == 0 || size > size_t(LONG_MAX)) return packets;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool streaming = false;
    char* buffer = ogg_sync_buffer(&sync, long(size));
    if (buffer) {
        std::memcpy(buffer, data, size);
        ogg_sync_wrote(&sync, long(size));
    }
    ogg_page page;
    while (buffer && packets.size() < 3) {
        const int got = ogg_sync_pageout(&sync, &page);
        if (got == 0) break;    // no more whole pages
        if (got < 0) continue;  // bytes skipped to the next page
        if (!streaming) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streaming = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0) continue;  // another stream's page
        ogg_packet packet;
        int out = 0;
        while (packets.size() < 3 && (out = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (out < 0) continue;  // a gap: the decoder will say what it makes of it
            packets.emplace_back(packet.packet, packet.packet + packet.bytes);
        }
    }
    if (streaming) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

// The setup header's bits, read as Vorbis packs them (least significant bit first).
class Bits {
  public:
    explicit Bits(const std::vector<uint8_t>& packet) : size_(packet.size()) {
        oggpack_readinit(&buffer_, const_cast<unsigned char*>(packet.data()), long(packet.size()));
    }
    // nullopt once the packet has run out.
    std::optional<uint32_t> Read(int bits) {
        const long value = oggpack_read(&buffer_, bits);
        if (value < 0) return std::nullopt;
        return uint32_t(value);
    }
    // Skips `bits`; false when the packet holds fewer.
    bool Skip(uint64_t bits) {
        const uint64_t left = uint64_t(size_) * 8 - uint64_t(oggpack_bits(&buffer_));
        if (bits > left) return false;
        while (bits > 0) {
            const int step = bits > uint64_t(INT_MAX / 2) ? INT_MAX / 2 : int(bits);
            oggpack_adv(&buffer_, step);
            bits -= uint64_t(step);
        }
        return true;
    }

  private:
    oggpack_buffer buffer_;
    size_t size_;
};

int BitsFor(uint32_t value) {
    int bits = 0;
    for (; value; value >>= 1) ++bits;
    return bits;
}

// The largest r with r to the power `dim` at most `entries` (dim >= 1).
uint64_t Lookup1Values(uint32_t entries, uint32_t dim) {
    const auto fits = [&](uint64_t r) {
        uint64_t power = 1;
        for (uint32_t i = 0; i < dim; ++i) {
            power *= r;
            if (power > entries) return false;
        }
        return true;
    };
    uint64_t low = 0, high = uint64_t(entries) + 1;  // fits(low), !fits(high)
    while (high - low > 1) {
        const uint64_t middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

enum class Book { Fine, NoDimensions, BadCodeLengths, Unreadable };

// The code lengths of a book's entries: the decoder builds its tree of codewords from them and
// takes only a complete tree (every branch ends in an entry), or the one-entry book whose one
// codeword is a single bit. Kept as the sum of 2^(32 - length) over the entries used, which is
// 2^32 exactly for a complete tree.
struct CodeLengths {
    uint64_t sum = 0;
    uint64_t used = 0;
    uint32_t onlyLength = 0;
    void Add(uint32_t length, uint64_t count = 1) {
        sum += count << (32 - length);
        used += count;
        onlyLength = length;
    }
    bool DecoderTakes() const {
        return used == 0 || sum == (uint64_t(1) << 32) || (used == 1 && onlyLength == 1);
    }
};

// One codebook, read past. A book the decoder cannot build leaves the books after it unbuilt
// (all zero), and libvorbis 1.3.7 then goes on to decode with them: its residue step divides
// by the zero dimension of an unbuilt partition book. A book of no dimensions sends the same
// divisions (and the count of its quantized values) astray directly.
Book ReadCodebook(Bits& bits) {
    const auto sync = bits.Read(24);
    const auto dim = bits.Read(16);
    const auto entries = bits.Read(24);
    const auto ordered = bits.Read(1);
    if (!sync || *sync != 0x564342 || !dim || !entries || !ordered) return Book::Unreadable;
    if (*dim == 0) return Book::NoDimensions;
    CodeLengths lengths;
    if (*ordered == 0) {
        const auto sparse = bits.Read(1);
        if (!sparse) return Book::Unreadable;
        for (uint32_t i = 0; i < *entries; ++i) {
            if (*sparse) {
                const auto used = bits.Read(1);
                if (!used) return Book::Unreadable;
                if (*used == 0) continue;
            }
            const auto length = bits.Read(5);
            if (!length) return Book::Unreadable;
            lengths.Add(*length + 1);
        }
    } else {
        const auto first = bits.Read(5);
        if (!first) return Book::Unreadable;
        uint32_t length = *first + 1;
        for (uint32_t entry = 0; entry < *entries; ++length) {
            const auto number = bits.Read(BitsFor(*entries - entry));
            if (!number || *number > *entries - entry) return Book::Unreadable;
            if (*number > 0 && length > 32) return Book::Unreadable;  // the decoder refuses it
            if (*number > 0) lengths.Add(length, *number);
            entry += *number;
        }
    }
    if (!lengths.DecoderTakes()) return Book::BadCodeLengths;
    const auto lookup = bits.Read(4);
    if (!lookup || *lookup > 2) return Book::Unreadable;
    if (*lookup == 0) return Book::Fine;
    if (!bits.Read(32) || !bits.Read(32)) return Book::Unreadable;
    const auto valueBits = bits.Read(4);
    if (!valueBits || !bits.Read(1)) return Book::Unreadable;
    const uint64_t values =
        *lookup == 1 ? Lookup1Values(*entries, *dim) : uint64_t(*entries) * uint64_t(*dim);
    return bits.Skip(values * (uint64_t(*valueBits) + 1)) ? Book::Fine : Book::Unreadable;
}

}  // namespace

std::string VorbisSetupProblem(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> packets = HeaderPackets(data, size);
    if (packets.size() < 3) return "";
    const std::vector<uint8_t>& setup = packets[2];
    if (setup.size() < 7 || setup[0] != 5 || std::memcmp(setup.data() + 1, "vorbis", 6) != 0) {
        return "";
    }
    const std::vector<uint8_t> body(setup.begin() + 7, setup.end());
    Bits bits(body);
    const auto books = bits.Read(8);
    if (!books) return "";
    for (uint32_t i = 0; i <= *books; ++i) {
        switch (ReadCodebook(bits)) {
            case Book::Fine:
                break;
            case Book::NoDimensions:
                return "codebook " + std::to_string(i) + " has no dimensions";
            case Book::BadCodeLengths:
                return "the code lengths of codebook " + std::to_string(i) + " make no code tree";
            case Book::Unreadable:
                return "";  // the decoder refuses the header itself
        }
    }
    return "";
}

}  // namespace sdlbackend
