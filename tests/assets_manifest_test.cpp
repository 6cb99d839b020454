// The generated DATA folder against assets/manifest.txt: every file the game loads exists after
// a build, decodes, and has the size, length and format the game relies on.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ManifestEntry {
    std::string kind, size, name;
};

struct Manifest {
    std::vector<ManifestEntry> files;
    std::vector<std::string> aliases;
};

Manifest ReadManifest() {
    Manifest m;
    std::ifstream in(fs::path(SKYDUEL_SOURCE_DIR) / "assets" / "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        ManifestEntry e;
        s >> e.kind;
        if (e.kind == "alias") {
            std::getline(s >> std::ws, e.name);
            m.aliases.push_back(e.name);
        } else if (!e.kind.empty()) {
            s >> e.size;
            std::getline(s >> std::ws, e.name);
            m.files.push_back(e);
        }
    }
    return m;
}

fs::path DataDir() {
    return fs::path(SKYDUEL_BUILD_DIR) / "DATA";
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct WavInfo {
    bool ok = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    size_t frames = 0;
    int peak = 0;  // largest absolute 16-bit sample
};

WavInfo ReadWav(const std::vector<uint8_t>& b) {
    WavInfo w;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return w;
    size_t pos = 12;
    bool haveFormat = false;
    while (pos + 8 <= b.size()) {
        const std::string id(b.begin() + long(pos), b.begin() + long(pos) + 4);
        const uint32_t len = Le32(&b[pos + 4]);
        const size_t body = pos + 8;
        if (body + len > b.size()) return w;
        if (id == "fmt " && len >= 16) {
            w.format = Le16(&b[body]);
            w.channels = Le16(&b[body + 2]);
            w.rate = int(Le32(&b[body + 4]));
            w.bits = Le16(&b[body + 14]);
            haveFormat = true;
        } else if (id == "data" && haveFormat && w.bits == 16 && w.channels > 0) {
            w.frames = len / 2 / size_t(w.channels);
            for (size_t i = 0; i + 1 < len; i += 2)
                w.peak = std::max(w.peak, std::abs(int(int16_t(Le16(&b[body + i])))));
            w.ok = true;
            return w;
        }
        pos = body + len + (len & 1);
    }
    return w;
}

struct OggInfo {
    bool ok = false;
    int channels = 0, rate = 0;
    uint64_t samples = 0;  // granule position of the last page: the stream's length in frames
};

// Walks the Ogg pages: the first page carries the Vorbis identification header, the last
// page's granule position is the length. Every page must be whole and in sequence.
OggInfo ReadOgg(const std::vector<uint8_t>& b) {
    OggInfo o;
    size_t pos = 0;
    uint32_t expectedSequence = 0;
    bool lastSeen = false;
    while (pos + 27 <= b.size()) {
        if (std::string(b.begin() + long(pos), b.begin() + long(pos) + 4) != "OggS") return o;
        const uint8_t flags = b[pos + 5];
        uint64_t granule = 0;
        for (int i = 7; i >= 0; --i) granule = (granule << 8) | b[pos + 6 + size_t(i)];
        const uint32_t sequence = Le32(&b[pos + 18]);
        if (sequence != expectedSequence++) return o;
        const int segments = b[pos + 26];
        if (pos + 27 + size_t(segments) > b.size()) return o;
        size_t bodyLen = 0;
        for (int i = 0; i < segments; ++i) bodyLen += b[pos + 27 + size_t(i)];
        const size_t body = pos + 27 + size_t(segments);
        if (body + bodyLen > b.size()) return o;
        if (sequence == 0) {
            if (bodyLen < 30 || b[body] != 1 ||
                std::string(b.begin() + long(body) + 1, b.begin() + long(body) + 7) != "vorbis")
                return o;
            o.channels = b[body + 11];
            o.rate = int(Le32(&b[body + 12]));
        }
        if (granule != ~uint64_t(0)) o.samples = granule;
        lastSeen = (flags & 4) != 0;
        pos = body + bodyLen;
    }
    o.ok = lastSeen && pos == b.size();
    return o;
}

TEST(AssetsManifest, NoTwoFilesDifferOnlyInLetterCase) {
    // The game finds files without regard to case; two such names would make the lookup
    // ambiguous, and an alias must name exactly one generated file.
    const Manifest m = ReadManifest();
    ASSERT_GT(m.files.size(), 100u) << "assets/manifest.txt missing or truncated";
    std::vector<std::string> lowered;
    for (const auto& e : m.files) lowered.push_back(Lower(e.name));
    std::sort(lowered.begin(), lowered.end());
    EXPECT_EQ(std::adjacent_find(lowered.begin(), lowered.end()), lowered.end());
    for (const std::string& alias : m.aliases) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(std::count(lowered.begin(), lowered.end(), Lower(alias)), 1);
        EXPECT_EQ(std::find_if(m.files.begin(), m.files.end(),
                               [&](const ManifestEntry& e) { return e.name == alias; }),
                  m.files.end())
            << "an alias is another spelling, not a file of its own";
    }
}

TEST(AssetsManifest, EveryPictureDecodesAtItsSize) {
    const Manifest m = ReadManifest();
    int checked = 0;
    for (const auto& e : m.files) {
        if (e.kind != "png") continue;
        SCOPED_TRACE(e.name);
        int width = 0, height = 0;
        ASSERT_EQ(std::sscanf(e.size.c_str(), "%dx%d", &width, &height), 2);
        const fs::path path = DataDir() / e.name;
        ASSERT_TRUE(fs::exists(path)) << "not generated: build the 'assets' target";
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
        EXPECT_EQ(int(image.width), width);
        EXPECT_EQ(int(image.height), height);
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            << image.message;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

bool DecodeRgb(const fs::path& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    width = int(image.width);
    height = int(image.height);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

bool IsKey(const uint8_t* p) {
    return p[0] == 250 && p[1] == 150 && p[2] == 50;
}

// True when edge pixel `p` reads as a blend of the transparent colour with the pixel `q` just
// inside the shape: what anti-aliasing against the key colour leaves behind.
bool BlendOfKeyAnd(const uint8_t* p, const uint8_t* q) {
    const double key[3] = {250, 150, 50};
    double pq = 0, qq = 0;
    for (int c = 0; c < 3; ++c) {
        pq += (p[c] - key[c]) * (q[c] - key[c]);
        qq += (q[c] - key[c]) * (q[c] - key[c]);
    }
    if (qq < 60 * 60) return false;  // the inside is itself close to orange
    const double t = pq / qq;
    if (t < 0.1 || t > 0.85) return false;
    double miss = 0;
    for (int c = 0; c < 3; ++c) miss += std::abs(p[c] - (key[c] + t * (q[c] - key[c])));
    return miss < 6;
}

TEST(AssetsPictures, NoOrangeFringeAroundSeeThroughPixels) {
    // The game keys out only the exact transparent colour, so an edge pixel blended towards it
    // would show as an orange rim around the sprite.
    const Manifest m = ReadManifest();
    for (const auto& e : m.files) {
        if (e.kind != "png") continue;
        SCOPED_TRACE(e.name);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(DecodeRgb(DataDir() / e.name, w, h, rgb));
        auto at = [&](int x, int y) { return &rgb[size_t(y * w + x) * 3]; };
        int fringe = 0;
        for (int y = 1; y + 1 < h; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                const uint8_t* p = at(x, y);
                if (IsKey(p)) continue;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int ix = x - dx, iy = y - dy;  // the pixel on the inner side
                    if (!IsKey(at(x + dx, y + dy)) || ix < 0 || iy < 0 || ix >= w || iy >= h)
                        continue;
                    if (!IsKey(at(ix, iy)) && BlendOfKeyAnd(p, at(ix, iy))) {
                        ++fringe;
                        break;
                    }
                }
            }
        EXPECT_EQ(fringe, 0);
    }
}

TEST(AssetsPictures, GlowingShotsHaveCleanEdges) {
    // A glow cut to the transparent colour must end in a clean edge over any background: no
    // lone drawn pixel (a stray dot) and no see-through pixel walled in by drawn ones (the
    // holes of a dither pattern).
    const char* glowing[] = {"SHcrystal.png", "GrayB.png", "GrayB_UsD.png", "PBall.png",
                             "RedBS.png",     "RedB.png",  "WhiteB.png",    "WhiteBR.png",
                             "WhiteBNR.png",  "Kiiro.png", "flb.png",       "dab.png",
                             "blb.png",       "level.png"};
    for (const char* name : glowing) {
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(DecodeRgb(DataDir() / name, w, h, rgb));
        auto drawn = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < h && !IsKey(&rgb[size_t(y * w + x) * 3]);
        };
        int lone = 0, walledIn = 0, inked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int around =
                    drawn(x - 1, y) + drawn(x + 1, y) + drawn(x, y - 1) + drawn(x, y + 1);
                if (drawn(x, y)) {
                    ++inked;
                    lone += around < 2;
                } else {
                    walledIn += around >= 3;
                }
            }
        EXPECT_GT(inked, w * h / 8) << "hardly anything drawn";
        EXPECT_EQ(lone, 0);
        EXPECT_EQ(walledIn, 0);
    }
}

TEST(AssetsPictures, FighterSizedSpritesStandOnSeeThroughBackground) {
    // Everything drawn in a 34x40 body box (fighters, their hit and guard forms, overlays, the
    // walking eraser) is a sprite: its corners must be the transparent colour.
    const Manifest m = ReadManifest();
    int sprites = 0;
    for (const auto& e : m.files) {
        if (e.kind != "png" || e.size != "34x40") continue;
        SCOPED_TRACE(e.name);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(DecodeRgb(DataDir() / e.name, w, h, rgb));
        EXPECT_TRUE(IsKey(&rgb[0]));
        EXPECT_TRUE(IsKey(&rgb[size_t(w - 1) * 3]));
        EXPECT_TRUE(IsKey(&rgb[size_t((h - 1) * w) * 3]));
        EXPECT_TRUE(IsKey(&rgb[size_t(h * w - 1) * 3]));
        ++sprites;
    }
    EXPECT_GE(sprites, 17);  // at least the standing, hit and guarded pictures
}

TEST(AssetsManifest, EverySoundIsShortCleanPcm) {
    const Manifest m = ReadManifest();
    for (const auto& e : m.files) {
        if (e.kind != "wav") continue;
        SCOPED_TRACE(e.name);
        const std::vector<uint8_t> bytes = ReadBytes(DataDir() / e.name);
        ASSERT_FALSE(bytes.empty()) << "not generated: build the 'assets' target";
        const WavInfo w = ReadWav(bytes);
        ASSERT_TRUE(w.ok) << "not a readable RIFF/WAVE file";
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        const double seconds = double(w.frames) / 44100.0;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LE(seconds, std::stod(e.size));
        EXPECT_GT(w.peak, 3000) << "nearly silent";
        EXPECT_LT(w.peak, 32767) << "clipped";
    }
}

TEST(AssetsManifest, EveryTrackIsStereoVorbisOfItsLength) {
    const Manifest m = ReadManifest();
    for (const auto& e : m.files) {
        if (e.kind != "ogg") continue;
        SCOPED_TRACE(e.name);
        const std::vector<uint8_t> bytes = ReadBytes(DataDir() / e.name);
        ASSERT_FALSE(bytes.empty()) << "not generated: build the 'assets' target";
        const OggInfo o = ReadOgg(bytes);
        ASSERT_TRUE(o.ok) << "broken Ogg stream";
        EXPECT_EQ(o.channels, 2);
        EXPECT_EQ(o.rate, 44100);
        const double seconds = double(o.samples) / 44100.0;
        if (e.size == "loop") {
            EXPECT_GE(seconds, 40.0) << "a looping track repeats too soon";
        } else {
            EXPECT_EQ(e.size, "once");
            EXPECT_GT(seconds, 2.0);
            // The one track played once is the game-over screen's: 224 frames of at least
            // 16 ms, after which the title music takes over. It must end before that.
            EXPECT_LE(seconds, 224 * 0.016) << "the game-over music outlasts its screen";
        }
    }
}

}  // namespace
