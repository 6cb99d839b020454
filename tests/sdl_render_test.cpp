// Pictures and drawing on the game's 800x600 canvas: PNG decoding with the transparent colour,
// boxes with exclusive right and bottom edges, mirrored, stretched and rotated pictures,
// blending levels and text. Drawn with SDL's software renderer, so no display is needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>

#include "platform/sdl/render_canvas.h"

namespace {

using sdlrender::Canvas;
using sdlrender::DecodedImage;
using sdlrender::PackColor;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kKey{250, 150, 50};  // the game's transparent colour

DecodedImage MakeImage(int width, int height, std::initializer_list<uint8_t> rgba) {
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(rgba.begin(), rgba.end());
    return image;
}

// PNG bytes of an image, made with our own writer.
std::vector<uint8_t> PngBytes(const DecodedImage& image) {
    // ctest runs tests as parallel processes: each write needs a file of its own.
    static int written = 0;
    std::string path = ::testing::TempDir() + "sdl_render_test-" + std::to_string(::getpid()) +
                       "-" + std::to_string(written++) + ".png";
    EXPECT_TRUE(sdlrender::WritePng(path, image));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// A picture of a red, a transparent-colour and a blue pixel over a row of a colour one step
// off the transparent colour, and a half-transparent green.
DecodedImage SamplePicture() {
    return MakeImage(3, 2, {255, 0,   0,  255, 250, 150, 50, 255, 0, 0,   255, 255,  //
                            250, 150, 51, 255, 249, 150, 50, 255, 0, 200, 0,   128});
}

TEST(SdlPng, TransparentColourBecomesSeeThroughAndNothingElseDoes) {
    std::vector<uint8_t> bytes = PngBytes(SamplePicture());
    DecodedImage keyed;
    ASSERT_TRUE(sdlrender::DecodePng(bytes, true, 250, 150, 50, keyed));
    ASSERT_EQ(keyed.width, 3);
    ASSERT_EQ(keyed.height, 2);
    const uint8_t alphas[] = {255, 0, 255, 255, 255, 128};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(keyed.rgba[size_t(i) * 4 + 3], alphas[i]) << i;
    // Colours are kept exactly, the see-through pixel's too.
    EXPECT_EQ(keyed.rgba[4], 250);
    EXPECT_EQ(keyed.rgba[5], 150);
    EXPECT_EQ(keyed.rgba[6], 50);
    EXPECT_EQ(keyed.rgba[12], 250);
    EXPECT_EQ(keyed.rgba[14], 51);

    DecodedImage plain;
    ASSERT_TRUE(sdlrender::DecodePng(bytes, false, 250, 150, 50, plain));
    EXPECT_EQ(plain.rgba[7], 255);
}

TEST(SdlPng, GarbageAndTruncatedDataFailWithoutACrash) {
    std::vector<uint8_t> good = PngBytes(SamplePicture());
    std::vector<uint8_t> signatureOnly(good.begin(), good.begin() + 8);
    std::vector<uint8_t> half(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> noEnd(good.begin(), good.end() - 12);
    std::vector<uint8_t> damaged = good;
    damaged[good.size() - 20] ^= 0x5A;  // inside the picture data: its checksum fails
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
    };
    const std::vector<uint8_t> empty;
    for (const Case& c :
         {Case{"empty", empty}, Case{"text", text}, Case{"signature only", signatureOnly},
          Case{"half", half}, Case{"damaged", damaged}}) {
        DecodedImage out;
        out.width = 9;
        EXPECT_FALSE(sdlrender::DecodePng(c.bytes, true, 250, 150, 50, out)) << c.name;
        EXPECT_EQ(out.width, 0) << c.name;
        EXPECT_TRUE(out.rgba.empty()) << c.name;
    }
    // Only the closing marker missing: every pixel is there, which is good enough to show.
    DecodedImage out;
    EXPECT_TRUE(sdlrender::DecodePng(noEnd, true, 250, 150, 50, out));
    EXPECT_EQ(out.rgba[10], 255);  // the blue pixel
    EXPECT_EQ(out.rgba[11], 255);
    EXPECT_EQ(out.rgba[7], 0);
}

uint32_t Crc32(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The picture's header, with its checksum made right, claiming another size.
std::vector<uint8_t> WithSize(std::vector<uint8_t> bytes, uint32_t width, uint32_t height) {
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    for (int i = 0; i < 4; ++i) {
        bytes[16 + size_t(i)] = uint8_t(width >> (24 - 8 * i));
        bytes[20 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
    }
    uint32_t crc = Crc32(&bytes[12], 17);
    for (int i = 0; i < 4; ++i) bytes[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return bytes;
}

// Pictures past the budget, or claiming more pixels than their bytes can hold, are refused on
// their header, before any room is made for their pixels.
TEST(SdlPng, RefusesAPictureOverItsBudgetOnItsHeader) {
    const std::vector<uint8_t> sample = PngBytes(SamplePicture());
    std::ifstream in(
        std::string(SKYDUEL_SOURCE_DIR) + "/tools/fuzz/regressions/png/one-bit-8192-square.png",
        std::ios::binary);
    const std::vector<uint8_t> oneBit((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    ASSERT_GT(oneBit.size(), 8000u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string why;
    };
    const Case cases[] = {
        {"100000 a side (40 GB of pixels)", WithSize(sample, 100000, 100000),
         "100000x100000 pixels, over the limit of 2097152 pixels (8192 a side) for pictures"},
        {"8192 a side in 8 KiB, one bit a pixel", oneBit,
         "8192x8192 pixels, over the limit of 2097152 pixels (8192 a side) for pictures"},
        {"a side past 8192", WithSize(sample, 8193, 2),
         "8193x2 pixels, over the limit of 2097152 pixels (8192 a side) for pictures"},
        // Within the budget, but 8 MiB of pixels cannot come out of a hundred bytes.
        {"2048x1024 from a few bytes", WithSize(sample, 2048, 1024),
         "2048x1024 pixels, more than its " + std::to_string(sample.size()) + " bytes can hold"},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        std::string why;
        EXPECT_FALSE(sdlrender::DecodePng(c.bytes, false, 0, 0, 0, out, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_TRUE(out.rgba.empty()) << c.name;
    }
}

class SdlCanvas : public ::testing::Test {
  protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        canvas_ = std::make_unique<Canvas>(renderer_);
        ASSERT_TRUE(canvas_->Ok());
    }
    void TearDown() override {
        canvas_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    Rgb At(int x, int y) {
        if (!read_) {
            EXPECT_TRUE(canvas_->ReadPixels(pixels_));
            read_ = true;
        }
        const uint8_t* p = &pixels_.rgba[(size_t(y) * 800 + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
    // The points whose colour is `inside` and those left black.
    void ExpectPoints(std::initializer_list<std::pair<int, int>> in, Rgb inside,
                      std::initializer_list<std::pair<int, int>> out) {
        for (auto [x, y] : in) EXPECT_EQ(At(x, y), inside) << "at " << x << "," << y;
        for (auto [x, y] : out) EXPECT_EQ(At(x, y), kBlack) << "at " << x << "," << y;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    DecodedImage pixels_;
    bool read_ = false;
};

TEST_F(SdlCanvas, BoxesLeaveOutTheirRightAndBottomEdge) {
    const uint32_t red = PackColor(255, 0, 0);
    const uint32_t green = PackColor(0, 255, 0);
    canvas_->DrawRect(10, 20, 14, 23, red, true);  // 4 x 3 pixels
    canvas_->DrawRect(100, 100, 105, 104, green, false);
    canvas_->DrawRect(50, 50, 50, 60, red, true);  // no width: nothing
    ExpectPoints({{10, 20}, {13, 20}, {10, 22}, {13, 22}}, Rgb{255, 0, 0},
                 {{14, 20}, {13, 23}, {9, 21}, {11, 19}, {50, 55}});
    ExpectPoints({{100, 100}, {104, 100}, {100, 103}, {104, 103}, {102, 103}}, Rgb{0, 255, 0},
                 {{102, 102}, {105, 102}, {102, 104}, {99, 102}});
}

TEST_F(SdlCanvas, CirclesReachTheirRadiusAndNoFurther) {
    const uint32_t blue = PackColor(0, 0, 255);
    canvas_->DrawCircle(200, 200, 10, blue, true);
    canvas_->DrawCircle(400, 200, 10, blue, false);
    ExpectPoints({{200, 200}, {210, 200}, {190, 200}, {200, 190}, {200, 210}, {206, 206}},
                 Rgb{0, 0, 255}, {{211, 200}, {200, 211}, {208, 208}});
    ExpectPoints({{410, 200}, {390, 200}, {400, 190}, {400, 210}}, Rgb{0, 0, 255},
                 {{400, 200}, {405, 200}, {411, 200}});
}

TEST_F(SdlCanvas, PicturesPlainMirroredAndSeeThrough) {
    // Red, green, blue, then a pixel of the transparent colour.
    DecodedImage strip = MakeImage(4, 1,
                                   {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,  //
                                    250, 150, 50, 0});
    int handle = canvas_->CreateImage(strip);
    ASSERT_GE(handle, 0);
    canvas_->DrawRect(0, 0, 800, 40, PackColor(255, 255, 255), true);
    canvas_->DrawImage(10, 10, handle, true, false);
    canvas_->DrawImage(10, 20, handle, true, true);
    canvas_->DrawImage(10, 30, handle, false, false);
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    EXPECT_EQ(At(10, 10), red);
    EXPECT_EQ(At(11, 10), green);
    EXPECT_EQ(At(12, 10), blue);
    EXPECT_EQ(At(13, 10), white) << "the transparent colour shows what is behind";
    EXPECT_EQ(At(10, 20), white) << "mirrored: the see-through end comes first";
    EXPECT_EQ(At(11, 20), blue);
    EXPECT_EQ(At(12, 20), green);
    EXPECT_EQ(At(13, 20), red);
    EXPECT_EQ(At(13, 30), kKey) << "drawn without transparency the colour itself shows";

    canvas_->FreeImage(handle);
    canvas_->DrawImage(10, 50, handle, true, false);  // freed: draws nothing
    canvas_->DrawImage(10, 50, -1, true, false);
    read_ = false;
    EXPECT_EQ(At(10, 50), kBlack);
}

TEST_F(SdlCanvas, StretchedAndRotatedPictures) {
    DecodedImage pair = MakeImage(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    int handle = canvas_->CreateImage(pair);
    ASSERT_GE(handle, 0);
    // Stretched to fill (300, 300)-(340, 310): right and bottom exclusive.
    canvas_->DrawImageStretched(300, 300, 340, 310, handle, true);
    EXPECT_EQ(At(302, 305), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(338, 309), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(340, 305), kBlack);
    EXPECT_EQ(At(320, 310), kBlack);

    // Ten times larger, turned a quarter clockwise about (500, 400): the left (red) half ends
    // above the centre and the right (green) half below.
    read_ = false;
    canvas_->DrawImageRotated(500, 400, 10.0, std::numbers::pi / 2, handle, true, false);
    Rgb above = At(500, 394);
    Rgb below = At(500, 406);
    EXPECT_GT(above.r, 200);
    EXPECT_LT(above.g, 60);
    EXPECT_GT(below.g, 200);
    EXPECT_LT(below.r, 60);
    EXPECT_EQ(At(500, 388), kBlack);
    EXPECT_EQ(At(490, 400), kBlack);
}

TEST_F(SdlCanvas, ScaledPictureHasNoRimOfTheTransparentColour) {
    // A white square inside a frame of the transparent colour, corners included.
    DecodedImage framed;
    framed.width = 4;
    framed.height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            uint8_t alpha = inside ? 255 : 0;
            auto pixel = inside ? std::array<uint8_t, 3>{255, 255, 255}
                                : std::array<uint8_t, 3>{250, 150, 50};
            framed.rgba.insert(framed.rgba.end(), {pixel[0], pixel[1], pixel[2], alpha});
        }
    }
    int handle = canvas_->CreateImage(framed);
    ASSERT_GE(handle, 0);
    canvas_->DrawImageStretched(100, 100, 140, 140, handle, true);
    canvas_->DrawImageRotated(300, 300, 7.5, 0.3, handle, true, false);
    // White fading into black is grey all the way; any orange tint is the rim.
    int lit = 0;
    for (auto [left, top] : {std::pair{90, 90}, {260, 260}}) {
        for (int y = top; y < top + 80; ++y) {
            for (int x = left; x < left + 80; ++x) {
                Rgb c = At(x, y);
                lit += c.r > 0;
                ASSERT_LE(std::abs(c.r - c.b), 8) << "at " << x << "," << y << ": " << c;
            }
        }
    }
    EXPECT_GT(lit, 400);
}

TEST_F(SdlCanvas, BlendLevelIsClampedAndOpaqueModeIgnoresIt) {
    struct Case {
        int mode, level;
        int low, high;  // the white box drawn over black gives a grey in low..high
    };
    // Opacity level/256 of white: 128 gives 127.5.
    const Case table[] = {
        {1, 128, 127, 128}, {1, 255, 254, 255}, {1, 300, 254, 255},
        {1, -40, 0, 0},     {1, 0, 0, 0},       {0, 10, 255, 255},
    };
    int x = 0;
    for (const Case& c : table) {
        canvas_->SetBlend(c.mode, c.level);
        canvas_->DrawRect(x, 0, x + 10, 10, PackColor(255, 255, 255), true);
        x += 20;
    }
    x = 0;
    for (const Case& c : table) {
        Rgb grey = At(x + 5, 5);
        EXPECT_GE(grey.r, c.low) << "mode " << c.mode << " level " << c.level;
        EXPECT_LE(grey.r, c.high) << "mode " << c.mode << " level " << c.level;
        x += 20;
    }
}

TEST_F(SdlCanvas, TranslucentPicturesAndRingsCoverEachPixelOnce) {
    DecodedImage white = MakeImage(1, 1, {255, 255, 255, 255});
    int handle = canvas_->CreateImage(white);
    canvas_->SetBlend(1, 128);
    canvas_->DrawImageStretched(0, 0, 10, 10, handle, true);
    // A translucent ring: every point of it equally grey, none blended twice.
    canvas_->DrawCircle(100, 100, 20, PackColor(255, 255, 255), false);
    Rgb picture = At(5, 5);
    EXPECT_GE(picture.r, 127);
    EXPECT_LE(picture.r, 128);
    for (auto [x, y] : {std::pair{120, 100}, {100, 80}, {114, 114}, {80, 100}, {100, 120}}) {
        Rgb ring = At(x, y);
        EXPECT_GE(ring.r, 127) << x << "," << y;
        EXPECT_LE(ring.r, 128) << x << "," << y;
    }
}

TEST_F(SdlCanvas, TextInTheDefaultFaceIncludingJapanese) {
    sdlrender::TextFonts fonts;
    sdlrender::FontSpec request;
    request.size = 20;
    int font = fonts.Open(request);
    ASSERT_GE(font, 0) << "the default face (IPAGothic) is installed";
    EXPECT_TRUE(fonts.HasGlyph(font, U'あ'));
    EXPECT_TRUE(fonts.HasGlyph(font, U'漢'));
    EXPECT_EQ(fonts.Open(request), font) << "the same request gives the same font";

    canvas_->SetDefaultFontSize(20);
    canvas_->DrawText(100, 100, "あいう", PackColor(255, 255, 255), 0, -1);
    // With an edge the outline shows in the edge colour around the letters.
    canvas_->DrawText(100, 200, "HP", PackColor(255, 255, 255), PackColor(255, 0, 0), -1);
    int lit = 0;
    for (int y = 95; y < 130; ++y) {
        for (int x = 95; x < 170; ++x) lit += At(x, y).r > 128;
    }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(At(99, 110), kBlack) << "nothing left of the text's start";
    int edge = 0;
    for (int y = 195; y < 230; ++y) {
        for (int x = 95; x < 140; ++x) {
            Rgb c = At(x, y);
            edge += c.r > 200 && c.g < 60;
        }
    }
    EXPECT_GT(edge, 20);
    EXPECT_EQ(canvas_->CreateFont(40), canvas_->CreateFont(40));
}

// --- how the canvas draws: on the output or on its own texture, clears left out, turned
// pictures kept. None of it may change a pixel. ---------------------------------------------

// A canvas on a software renderer whose output is a surface of any size.
struct Drawing {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Canvas> canvas;

    Drawing(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer) canvas = std::make_unique<Canvas>(renderer);
    }
    ~Drawing() {
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    DecodedImage Picture() {
        DecodedImage out;
        EXPECT_TRUE(canvas->ReadPixels(out));
        return out;
    }
    // The output's pixel at (x, y), as a player would see it.
    Rgb OutputAt(int x, int y) {
        SDL_RenderFlush(renderer);
        const uint32_t pixel = static_cast<const uint32_t*>(surface->pixels)[y * surface->w + x];
        return Rgb{int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255)};
    }
};

// A picture with colour running across it, a see-through rim and a half-see-through band: what
// smooth turning and blending both have something to do with.
DecodedImage TestPicture(int width, int height) {
    DecodedImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool rim = x < 3 || y < 2 || x >= width - 4 || y >= height - 3;
            const bool band = y > height / 3 && y < height / 2;
            image.rgba.insert(image.rgba.end(), {uint8_t(x * 255 / width),
                                                 uint8_t(y * 255 / height), uint8_t((x + y) * 7),
                                                 uint8_t(rim    ? 0
                                                         : band ? 100
                                                                : 255)});
        }
    }
    return image;
}

// A background with something in every colour channel, for blending over.
void DrawBackground(Canvas& canvas) {
    canvas.SetBlend(0, 0);
    for (int i = 0; i < 8; ++i) {
        canvas.DrawRect(i * 100, 0, i * 100 + 100, 600, PackColor(i * 30, 255 - i * 30, 90), true);
    }
}

size_t DifferingPixels(const DecodedImage& a, const DecodedImage& b) {
    size_t differing = 0;
    for (size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); i += 4) {
        differing += !std::equal(&a.rgba[i], &a.rgba[i] + 3, &b.rgba[i]);
    }
    return differing;
}

TEST(SdlCanvasDrawing, TurnedPicturesKeptDrawExactlyWhatTurningEachTimeDraws) {
    constexpr double kDegree = std::numbers::pi / 180;
    struct Case {
        const char* name;
        int cx, cy;
        double scale, degrees;
        int blendMode, level;
        bool flipped;
    };
    // The boss's angles are multiples of 8 degrees; a quarter turn takes SDL's own fast path;
    // a place half off the picture is clipped the same way.
    const Case table[] = {
        {"8 degrees", 300, 300, 1.0, 8, 0, 0, false},
        {"a quarter turn", 300, 300, 1.0, 90, 0, 0, false},
        {"176 degrees", 301, 299, 1.0, 176, 0, 0, false},
        {"352 degrees, flipped", 400, 250, 1.0, 352, 0, 0, true},
        {"translucent", 350, 320, 1.0, 40, 1, 150, false},
        {"enlarged", 420, 300, 1.5, 200, 0, 0, false},
        {"half off the picture", 5, 590, 1.0, 64, 0, 0, false},
        {"four full turns", 300, 300, 1.0, 1440, 0, 0, false},
        {"a full turn and 8 degrees", 300, 300, 1.0, 368, 0, 0, false},
        {"seven full turns and 352 degrees", 310, 290, 1.0, 2872, 1, 200, false},
    };
    for (const Case& c : table) {
        Drawing kept(800, 600), turnedEachTime(800, 600);
        ASSERT_TRUE(kept.canvas && turnedEachTime.canvas);
        turnedEachTime.canvas->KeepTurnedPictures(false);
        for (Drawing* d : {&kept, &turnedEachTime}) {
            // Odd sizes put the unturned picture's corner between pixels.
            const int handle = d->canvas->CreateImage(TestPicture(57, 43));
            ASSERT_GE(handle, 0);
            // Twice, in two frames: the second draw is the kept picture's.
            for (int frame = 0; frame < 2; ++frame) {
                d->canvas->Clear();
                DrawBackground(*d->canvas);
                d->canvas->SetBlend(c.blendMode, c.level);
                d->canvas->DrawImageRotated(c.cx, c.cy, c.scale, c.degrees * kDegree, handle, true,
                                            c.flipped);
            }
        }
        const DecodedImage expected = turnedEachTime.Picture();
        const DecodedImage got = kept.Picture();
        EXPECT_EQ(DifferingPixels(got, expected), 0u) << c.name;
        // The picture was drawn at all.
        const DecodedImage background = [&] {
            Drawing plain(800, 600);
            DrawBackground(*plain.canvas);
            return plain.Picture();
        }();
        EXPECT_GT(DifferingPixels(got, background), 500u) << c.name;
    }
}

TEST(SdlCanvasDrawing, AClearIsLeftOutOnlyWhenTheFirstDrawCoversThePicture) {
    struct Case {
        const char* name;
        std::function<void(Canvas&, int picture, int seeThrough)> draw;
        int x, y;      // a pixel to look at
        Rgb expected;  // black where the clear must have happened
    };
    const Rgb picture{10, 20, 30};
    const Case table[] = {
        {"an opaque picture over everything",
         [](Canvas& c, int p, int) { c.DrawImage(0, 0, p, true, false); }, 400, 300, picture},
        {"the same picture one pixel in",
         [](Canvas& c, int p, int) { c.DrawImage(1, 0, p, true, false); }, 0, 300, kBlack},
        {"a see-through picture over everything",
         [](Canvas& c, int, int s) { c.DrawImage(0, 0, s, true, false); }, 0, 0, kBlack},
        {"a translucent picture over everything",
         [](Canvas& c, int p, int) {
             c.SetBlend(1, 0x80);
             c.DrawImage(0, 0, p, true, false);
         },
         400, 300, (Rgb{5, 10, 15})},
        {"a translucent box over everything",
         [](Canvas& c, int, int) {
             c.SetBlend(1, 0x80);
             c.DrawRect(0, 0, 800, 600, PackColor(10, 20, 30), true);
         },
         400, 300, (Rgb{5, 10, 15})},
        {"an opaque box over everything",
         [](Canvas& c, int, int) { c.DrawRect(-5, -5, 805, 605, PackColor(10, 20, 30), true); },
         400, 300, picture},
        {"an outline over everything",
         [](Canvas& c, int, int) { c.DrawRect(0, 0, 800, 600, PackColor(10, 20, 30), false); }, 400,
         300, kBlack},
        {"nothing drawn", [](Canvas&, int, int) {}, 400, 300, kBlack},
    };
    DecodedImage full;
    full.width = 800;
    full.height = 600;
    full.rgba.resize(size_t(800) * 600 * 4);
    for (size_t i = 0; i < full.rgba.size(); i += 4) {
        full.rgba[i] = 10;
        full.rgba[i + 1] = 20;
        full.rgba[i + 2] = 30;
        full.rgba[i + 3] = 255;
    }
    DecodedImage holed = full;
    holed.rgba[3] = 0;  // the top-left pixel is see-through
    for (int width : {800, 1024}) {
        for (const Case& c : table) {
            Drawing d(width, width * 3 / 4);
            const int p = d.canvas->CreateImage(full);
            const int s = d.canvas->CreateImage(holed);
            // The frame before is all white: a clear wrongly left out shows it.
            d.canvas->Clear();
            d.canvas->DrawRect(0, 0, 800, 600, PackColor(255, 255, 255), true);
            d.canvas->Finish();
            d.canvas->Clear();
            d.canvas->SetBlend(0, 0);
            c.draw(*d.canvas, p, s);
            const DecodedImage got = d.Picture();
            const uint8_t* at = &got.rgba[(size_t(c.y) * 800 + size_t(c.x)) * 4];
            Rgb seen{at[0], at[1], at[2]};
            EXPECT_GE(seen.r, c.expected.r - 1) << c.name << " on " << width;
            EXPECT_LE(seen.r, c.expected.r + 1) << c.name << " on " << width;
            EXPECT_GE(seen.b, c.expected.b - 1) << c.name << " on " << width;
            EXPECT_LE(seen.b, c.expected.b + 1) << c.name << " on " << width;
        }
    }
}

TEST(SdlCanvasDrawing, DrawsOnTheOutputOnlyWhenItIsThePicturesOwnSize) {
    auto scene = [](Canvas& canvas) {
        const int handle = canvas.CreateImage(TestPicture(120, 90));
        canvas.Clear();
        DrawBackground(canvas);
        canvas.SetBlend(0, 0);
        canvas.DrawImage(100, 100, handle, true, false);
        canvas.DrawImage(300, 100, handle, true, true);
        canvas.DrawImageStretched(500, 100, 700, 250, handle, true);
        canvas.SetBlend(1, 90);
        canvas.DrawImageRotated(400, 400, 1.0, 0.7, handle, true, false);
        canvas.DrawCircle(200, 450, 40, PackColor(250, 250, 0), true);
        canvas.DrawCircle(600, 450, 40, PackColor(0, 250, 250), false);
        canvas.DrawRect(50, 500, 750, 560, PackColor(255, 0, 255), true);
    };
    Drawing exact(800, 600), larger(1024, 768);
    scene(*exact.canvas);
    scene(*larger.canvas);
    EXPECT_EQ(exact.canvas->Finish(), nullptr) << "drawn on the output itself";
    EXPECT_NE(larger.canvas->Finish(), nullptr) << "drawn on a texture to be shown scaled";
    EXPECT_EQ(DifferingPixels(exact.Picture(), larger.Picture()), 0u);
    // The output of the exact size is the picture; the larger output has not been drawn on.
    const DecodedImage picture = exact.Picture();
    const uint8_t* p = &picture.rgba[(size_t(120) * 800 + 130) * 4];
    EXPECT_EQ(exact.OutputAt(130, 120), (Rgb{p[0], p[1], p[2]}));
    EXPECT_EQ(larger.OutputAt(130, 120), kBlack);
}

}  // namespace

namespace {

TEST(SdlCanvasDrawing, APictureDecodedWhenFirstDrawnDrawsAsOneDecodedAtOnce) {
    const DecodedImage picture = TestPicture(64, 48);
    const std::vector<uint8_t> png = PngBytes(picture);
    Drawing now(800, 600), later(800, 600);
    DecodedImage decoded;
    ASSERT_TRUE(sdlrender::DecodePng(png, true, 250, 150, 50, decoded));
    const int a = now.canvas->CreateImage(decoded);
    const int b = later.canvas->CreateImageLater(png, true, 250, 150, 50);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // A picture whose header is fine but whose pixels are damaged (their checksum fails), and a
    // picture freed before it was ever drawn.
    std::vector<uint8_t> broken = png;
    broken[png.size() - 20] ^= 0x5A;
    EXPECT_TRUE(sdlrender::CheckPngHeader(broken));
    const int c = later.canvas->CreateImageLater(broken, true, 250, 150, 50);
    const int d = later.canvas->CreateImageLater(png, true, 250, 150, 50);
    later.canvas->FreeImage(d);
    for (auto [drawing, handle] : {std::pair{&now, a}, std::pair{&later, b}}) {
        DrawBackground(*drawing->canvas);
        drawing->canvas->DrawImage(100, 100, handle, true, false);
        drawing->canvas->DrawImageRotated(400, 300, 2.0, 0.5, handle, true, true);
        drawing->canvas->DrawImage(600, 100, handle, false, false);
    }
    later.canvas->DrawImage(300, 400, c, true, false);  // draws nothing
    EXPECT_EQ(DifferingPixels(now.Picture(), later.Picture()), 0u);
    EXPECT_EQ(later.canvas->DecodeWaitingImages(), std::vector<int>{c});
    EXPECT_TRUE(later.canvas->DecodeWaitingImages().empty()) << "reported once";
    EXPECT_FALSE(sdlrender::CheckPngHeader({'G', 'I', 'F', '8', '9', 'a', 0, 0}));
}

// Width of a text as the game's font draws it (0 when nothing is drawn).
int RenderedWidth(sdlrender::TextFonts& fonts, int font, const char* text) {
    SDL_Surface* surface = fonts.Render(font, text, 0xffffff, 0, false);
    if (!surface) return 0;
    const int width = surface->w;
    SDL_FreeSurface(surface);
    return width;
}

TEST(SdlText, LatinLettersAreProportionalAndJapaneseKeepsItsFace) {
    sdlrender::TextFonts fonts;
    sdlrender::FontSpec request;
    request.size = 40;
    const int font = fonts.Open(request);
    ASSERT_GE(font, 0) << "the default faces are installed";
    ASSERT_FALSE(sdlrender::TextFonts::LatinFaceFile().empty());
    // A monospaced face gives both the same width.
    EXPECT_LT(RenderedWidth(fonts, font, "iiiiiiii") * 2, RenderedWidth(fonts, font, "MMMMMMMM"));
    // Japanese letters are a full em wide, as the Japanese face draws them.
    const int japanese = RenderedWidth(fonts, font, "スタッフ");
    EXPECT_GE(japanese, 4 * 40 - 4);
    EXPECT_LE(japanese, 4 * 40 + 4);
    // A mixed line is one picture as wide as its parts.
    const int mixed = RenderedWidth(fonts, font, "ＢＧＭ by");
    EXPECT_GE(mixed, RenderedWidth(fonts, font, "ＢＧＭ") + RenderedWidth(fonts, font, " by") - 2);
    // The roll's last line is three texts at fixed places, 160 pixels for "Produced" and 80
    // for " by ": neither may run past the middle of the space that starts the next.
    const int space = RenderedWidth(fonts, font, " ");
    EXPECT_GT(space, 4);
    EXPECT_LE(RenderedWidth(fonts, font, "Produced"), 160 + space / 2);
    EXPECT_LE(RenderedWidth(fonts, font, " by "), 80 + space / 2);
}

TEST(SdlText, LinesOfBothFacesShareTheirBaseline) {
    // "HE" and its full-width form drawn at the same y stand on one line: their lowest inked
    // rows match.
    sdlrender::TextFonts fonts;
    sdlrender::FontSpec request;
    request.size = 30;
    const int font = fonts.Open(request);
    ASSERT_GE(font, 0);
    auto lowestInk = [&](const char* text) {
        SDL_Surface* s = fonts.Render(font, text, 0xffffff, 0, false);
        if (!s) return -1;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        int lowest = -1;
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w; ++x) {
                if ((row[x] >> 24) > 128) lowest = y;
            }
        }
        SDL_FreeSurface(argb);
        return lowest;
    };
    const int latin = lowestInk("HE");
    const int japanese = lowestInk("ＨＥ");
    ASSERT_GE(latin, 0);
    ASSERT_GE(japanese, 0);
    EXPECT_LE(std::abs(latin - japanese), 2);
    EXPECT_EQ(lowestInk("HEＨＥ"), std::max(latin, japanese));
}

}  // namespace
