// Readability of the painted look, measured on the real pictures of build/DATA: on every field
// the fighter (the boss among them on the last field) that stands out least from the painted
// backdrop stands out at least as well as the least visible one on the classic flat colour, and
// likewise the shots; or by 3 to 1, the contrast asked of graphics that must be seen, where the
// classic colour gives more.
//
// The measure: the luminance contrast ratio, (lighter + 0.05) / (darker + 0.05), between the
// picture's mean luminance and the mean luminance of the backdrop under its box, taken at every
// place the box can fly (a grid of 8 pixels over the field above the HUD); a backdrop's figure is
// the worst twentieth of those places, so a small bright star counts for little and a large dark
// building for much. The table it prints is the one in docs/CHOICES.md.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<double> luminance;  // linear, 0..1; -1 where see-through
};

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(int r, int g, int b) {
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

Picture Load(const std::string& name) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string path = std::string(SKYDUEL_BUILD_DIR) + "/DATA/" + name;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
    p.width = int(image.width);
    p.height = int(image.height);
    p.luminance.resize(size_t(p.width) * p.height);
    for (size_t i = 0; i < p.luminance.size(); ++i) {
        const int r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
        const bool key = r == 250 && g == 150 && b == 50;
        p.luminance[i] = key ? -1 : Luminance(r, g, b);
    }
    return p;
}

Picture Flat(int r, int g, int b) {
    Picture p;
    p.width = 800;
    p.height = 600;
    p.luminance.assign(800 * 600, Luminance(r, g, b));
    return p;
}

// `over` drawn with its see-through pixels on `under` at y `top`: the ground pictures (the same
// in either look) and field 4's star sky over the classic grey.
void Lay(Picture& under, const Picture& over, int top = 0) {
    for (int y = 0; y < over.height && y + top < under.height; ++y) {
        for (int x = 0; x < over.width && x < under.width; ++x) {
            const double l = over.luminance[size_t(y) * over.width + x];
            if (l >= 0) under.luminance[size_t(y + top) * under.width + x] = l;
        }
    }
}

// The ground picture a field draws (drawn at y 511, the star ground at 450), or none.
std::pair<const char*, int> GroundOf(int field) {
    switch (field) {
        case 1:
        case 6:
            return {"Field.png", 511};
        case 2:
            return {"Ice.png", 511};
        case 3:
        case 4:
            return {"StarG.png", 450};
        default:
            return {nullptr, 0};
    }
}

double MeanOfSprite(const Picture& sprite) {
    double sum = 0;
    int n = 0;
    for (double l : sprite.luminance) {
        if (l < 0) continue;
        sum += l;
        ++n;
    }
    return n ? sum / n : 0;
}

double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

constexpr int kHudTop = 570;

// The worst twentieth of the places a box of w x h can take over the backdrop.
double Figure(const Picture& backdrop, int w, int h, double spriteMean) {
    // Sums over rows and columns at once: the mean under any box in four look-ups.
    const int W = backdrop.width, H = backdrop.height;
    std::vector<double> sums(size_t(W + 1) * (H + 1), 0);
    auto at = [&](int x, int y) -> double& { return sums[size_t(y) * (W + 1) + x]; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            at(x + 1, y + 1) =
                backdrop.luminance[size_t(y) * W + x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
    std::vector<double> figures;
    const int lastY = std::max(0, std::min(kHudTop, H) - h);
    for (int y = 0; y <= lastY; y += 8) {
        for (int x = 0; x + w <= W; x += 8) {
            const double mean =
                (at(x + w, y + h) - at(x, y + h) - at(x + w, y) + at(x, y)) / (double(w) * h);
            figures.push_back(Contrast(spriteMean, mean));
        }
    }
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 20];
}

// The classic colours of the ten versus fields and the last battle's.
constexpr int kClassic[11][3] = {{128, 255, 255}, {128, 255, 255}, {50, 50, 50},   {30, 30, 30},
                                 {30, 30, 30},    {128, 255, 255}, {248, 166, 10}, {128, 255, 255},
                                 {255, 255, 255}, {30, 30, 30},    {30, 30, 30}};

const char* const kFighters[] = {"G.png", "B.png", "K.png", "R.png", "M.png"};
const char* const kShots[] = {"SHcrystal.png", "GrayB.png", "GrayB_UsD.png", "PBall.png",
                              "RedBS.png",     "RedB.png",  "WhiteB.png",    "WhiteBR.png",
                              "WhiteBNR.png",  "Kiiro.png", "wall.png"};
const char* const kBossPictures[] = {"black.png", "flb.png", "dab.png", "blb.png"};

TEST(PaintedReadability, FightersAndShotsReadAsWellAsOnTheClassicColour) {
    const Picture stars = Load("StarR.png");
    ASSERT_GT(stars.width, 0) << "build/DATA is missing: build the assets first";
    std::printf("field | fighters: worst painted (classic) | shots: worst painted (classic)\n");
    for (int field = 0; field < 11; ++field) {
        Picture classic = Flat(kClassic[field][0], kClassic[field][1], kClassic[field][2]);
        Picture painted = Load("PaintedField" + std::to_string(field + 1) + ".png");
        ASSERT_EQ(painted.width, 800);
        if (field == 4) Lay(classic, stars);  // the painted backdrop has it painted in
        if (const auto [ground, top] = GroundOf(field); ground) {
            const Picture picture = Load(ground);
            Lay(classic, picture, top);
            Lay(painted, picture, top);
        }
        std::vector<const char*> fighters(std::begin(kFighters), std::end(kFighters));
        std::vector<const char*> shots(std::begin(kShots), std::end(kShots));
        if (field == 10) {  // the boss and its shots fly only here
            fighters.push_back(kBossPictures[0]);
            shots.insert(shots.end(), std::begin(kBossPictures) + 1, std::end(kBossPictures));
        }
        double worst[2][2] = {{99, 99}, {99, 99}};  // [fighters, shots][painted, classic]
        for (int group = 0; group < 2; ++group) {
            for (const char* name : group == 0 ? fighters : shots) {
                SCOPED_TRACE(testing::Message() << "field " << field + 1 << ", " << name);
                const Picture sprite = Load(name);
                ASSERT_GT(sprite.width, 0);
                const double mean = MeanOfSprite(sprite);
                const double onPainted = Figure(painted, sprite.width, sprite.height, mean);
                const double onClassic = Figure(classic, sprite.width, sprite.height, mean);
                if (std::getenv("SKYDUEL_READABILITY"))
                    std::printf("  %s %.3f %.3f\n", name, onPainted, onClassic);
                worst[group][0] = std::min(worst[group][0], onPainted);
                worst[group][1] = std::min(worst[group][1], onClassic);
            }
        }
        std::printf("%5d | %.2f (%.2f) | %.2f (%.2f)\n", field + 1, worst[0][0], worst[0][1],
                    worst[1][0], worst[1][1]);
        for (int group = 0; group < 2; ++group) {
            EXPECT_GE(worst[group][0] + 1e-9, std::min(worst[group][1], 3.0))
                << "field " << field + 1 << (group == 0 ? ", fighters" : ", shots");
        }
    }
}

}  // namespace
