// PNG pictures in and out through libpng. Reading is bounded by the byte buffer and by the
// picture budget, checked on the header before a pixel is decoded, and every libpng complaint
// ends in a quiet failure: a broken file must never bring the game down or write to the
// terminal.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/load_budgets.h"
#include "platform/sdl/render_canvas.h"

namespace sdlrender {
namespace {

constexpr png_uint_32 kMaxSide = gamefiles::kMaxPictureSide;
// Deflate packs at most 1032 bytes into one: pixels that would need more than this many bytes
// for each byte of the file are more than the file can hold.
constexpr uint64_t kMaxInflateRatio = 1033;
// libpng sets aside room for a whole chunk before reading it, trusting the length in the file
// (up to 2 GiB), and only warns when that is over its limit. Its own blocks (rows, the inflate
// window, text and colour-profile chunks) are far smaller for any picture we accept, so a
// larger request is refused: the chunk is skipped, or the picture fails, at no cost.
constexpr png_alloc_size_t kMaxLibpngBlock = 4 << 20;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

[[noreturn]] void FailQuietly(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

png_voidp AllocateLimited(png_structp, png_alloc_size_t size) {
    return size > kMaxLibpngBlock ? nullptr : std::malloc(size);
}

void Release(png_structp, png_voidp block) {
    std::free(block);
}

// Where the pixels go when not into a DecodedImage: 32-bit words of the screen's layout.
struct WordTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Everything libpng may hand us becomes 8-bit RGBA (BGRA with `bgr`: on a little-endian machine,
// the bytes of ARGB8888 words).
void RequestRgba(png_structp png, png_infop info, bool bgr) {
    if (bgr) png_set_bgr(png);
    png_byte colorType = png_get_color_type(png, info);
    png_byte bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

void ApplyTransparentColor(DecodedImage& image, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* pixel = image.rgba.data();
    uint8_t* end = pixel + image.rgba.size();
    for (; pixel != end; pixel += 4) {
        if (pixel[0] == red && pixel[1] == green && pixel[2] == blue) pixel[3] = 0;
    }
}

enum class ReadResult { kDecoded, kBroken, kOverBudget, kClaimsTooMuch };

// Whether the header's picture is within the budget and could be held by `fileBytes` bytes.
ReadResult CheckHeader(png_structp png, png_infop info, size_t fileBytes) {
    const uint64_t width = png_get_image_width(png, info);
    const uint64_t height = png_get_image_height(png, info);
    if (width == 0 || height == 0) return ReadResult::kBroken;
    if (width > kMaxSide || height > kMaxSide || width * height > gamefiles::kMaxPicturePixels) {
        return ReadResult::kOverBudget;
    }
    const uint64_t bits =
        width * height * png_get_channels(png, info) * png_get_bit_depth(png, info);
    if (bits / 8 > fileBytes * kMaxInflateRatio) return ReadResult::kClaimsTooMuch;
    return ReadResult::kDecoded;
}

// The part that may longjmp: no objects with destructors live in this frame. The pixels go
// into `out` or, given a `target` of the picture's size, there.
ReadResult ReadRgba(png_structp png, png_infop info, size_t fileBytes, DecodedImage& out,
                    std::vector<png_bytep>& rows, bool headerOnly, const WordTarget* target) {
    if (setjmp(png_jmpbuf(png))) return ReadResult::kBroken;
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    // Told in the refusal line, whatever it is.
    out.width = int(width);
    out.height = int(height);
    const ReadResult header = CheckHeader(png, info, fileBytes);
    if (header != ReadResult::kDecoded || headerOnly) return header;
    RequestRgba(png, info, target != nullptr);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) return ReadResult::kBroken;
    rows.resize(height);
    if (target) {
        if (target->width != out.width || target->height != out.height) {
            return ReadResult::kBroken;
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            rows[y] = target->pixels + size_t(y) * size_t(target->pitch);
        }
    } else {
        out.rgba.assign(size_t(width) * height * 4, 0);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.rgba.data() + size_t(y) * width * 4;
    }
    png_read_image(png, rows.data());
    // Whatever follows the pixels (text, the end marker) is of no use to the game: a file cut
    // short after its last row still shows.
    return ReadResult::kDecoded;
}

std::string RefusalText(ReadResult result, const DecodedImage& header, size_t fileBytes) {
    const std::string size = std::to_string(header.width) + "x" + std::to_string(header.height);
    switch (result) {
        case ReadResult::kOverBudget:
            return size + " pixels, over the limit of " +
                   std::to_string(gamefiles::kMaxPicturePixels) + " pixels (" +
                   std::to_string(kMaxSide) + " a side) for pictures";
        case ReadResult::kClaimsTooMuch:
            return size + " pixels, more than its " + gamefiles::SizeText(fileBytes) + " can hold";
        default:
            return "not a readable PNG picture";
    }
}

}  // namespace

namespace {

// The header, and with it the pixels unless `headerOnly` (into `target` when there is one).
bool ReadPng(const std::vector<uint8_t>& bytes, DecodedImage& out, std::string* why,
             bool headerOnly, const WordTarget* target = nullptr) {
    out = DecodedImage{};
    if (why) *why = "not a readable PNG picture";
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly,
                                               IgnoreWarning, nullptr, AllocateLimited, Release);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &reader, ReadFromMemory);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC already covers the compressed bytes, so zlib's own Adler-32 of the
    // inflated pixels checks nothing more; leaving it out is a quarter of decoding the title
    // picture before the first frame.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    std::vector<png_bytep> rows;
    const ReadResult result = ReadRgba(png, info, bytes.size(), out, rows, headerOnly, target);
    png_destroy_read_struct(&png, &info, nullptr);
    if (result != ReadResult::kDecoded) {
        if (why) *why = RefusalText(result, out, bytes.size());
        out = DecodedImage{};
        return false;
    }
    return true;
}

}  // namespace

bool CheckPngHeader(const std::vector<uint8_t>& bytes, std::string* why, int* width, int* height) {
    DecodedImage header;
    const bool ok = ReadPng(bytes, header, why, true);
    if (width) *width = header.width;
    if (height) *height = header.height;
    return ok;
}

bool DecodePngToWords(const std::vector<uint8_t>& bytes, bool useTransparent, uint8_t red,
                      uint8_t green, uint8_t blue, int width, int height, uint8_t* pixels,
                      int pitch) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || !pixels || pitch < width * 4) return false;
    DecodedImage header;
    const WordTarget target{pixels, pitch, width, height};
    if (!ReadPng(bytes, header, nullptr, false, &target)) return false;
    if (!useTransparent) return true;
    const uint32_t key = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(pitch));
        for (int x = 0; x < width; ++x) {
            if ((row[x] & 0xFFFFFF) == key) row[x] &= 0xFFFFFF;
        }
    }
    return true;
}

bool DecodePng(const std::vector<uint8_t>& bytes, bool useTransparent, uint8_t red, uint8_t green,
               uint8_t blue, DecodedImage& out, std::string* why) {
    if (!ReadPng(bytes, out, why, false)) return false;
    if (useTransparent) ApplyTransparentColor(out, red, green, blue);
    return true;
}

bool WritePng(const std::string& path, const DecodedImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * image.height * 4) {
        return false;
    }
    png_image info;
    std::memset(&info, 0, sizeof(info));
    info.version = PNG_IMAGE_VERSION;
    info.width = png_uint_32(image.width);
    info.height = png_uint_32(image.height);
    info.format = PNG_FORMAT_RGBA;
    int ok = png_image_write_to_file(&info, path.c_str(), 0, image.rgba.data(), 0, nullptr);
    png_image_free(&info);
    return ok != 0;
}

}  // namespace sdlrender
