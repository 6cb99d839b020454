#include "fields/layouts.h"

namespace {

// An ordinary platform: the drawn box starts at the surface, 10 pixels high, red.
constexpr Platform Plain(int x, int topY, int width, int kind = 0) {
    return Platform{int16_t(x), int16_t(topY), int16_t(topY), int16_t(width), 10, int16_t(kind)};
}
// A platform drawn as a box or picture of its own height, from drawY down.
constexpr Platform Drawn(int x, int topY, int width, int drawY, int height, int kind) {
    return Platform{int16_t(x),     int16_t(drawY),  int16_t(topY),
                    int16_t(width), int16_t(height), int16_t(kind)};
}
constexpr Platform kAbsent{0, 0, 0, 0, 0, 0};

// Fields 3 and 4 share their starry layout except for a few platforms; field 4 is built from
// field 3 below.
constexpr FieldLayout kStarField{
    2,
    {Drawn(0, 537, 800, 450, 40, 18), Plain(100, 510, 100), Plain(600, 510, 100),
     Plain(200, 400, 400), Plain(100, 375, 100), Plain(600, 375, 100), Plain(200, 260, 150),
     Plain(450, 260, 150), Plain(20, 240, 50), Plain(730, 240, 50), Plain(350, 235, 100),
     Plain(250, 180, 100), Plain(450, 180, 100), Plain(50, 140, 100), Plain(650, 142, 100),
     kAbsent}};

constexpr FieldLayout MakeField4() {
    FieldLayout field = kStarField;
    field.gravity = 1;
    field.platforms[1] = Plain(100, 480, 100);
    field.platforms[2] = Plain(600, 480, 100);
    field.platforms[4] = Plain(100, 360, 100);
    field.platforms[5] = Plain(600, 360, 100);
    field.platforms[10] = Plain(350, 210, 100);
    return field;
}

constexpr std::array<FieldLayout, kFieldCount> kLayouts{{
    // 0: the plain field.
    {1,
     {Plain(0, 560, 800), Plain(150, 480, 100), Plain(550, 480, 100), Plain(200, 400, 100),
      Plain(500, 400, 100), Plain(550, 340, 200), Plain(50, 340, 200), Plain(350, 285, 100),
      Plain(175, 250, 50), Plain(575, 250, 50), Plain(135, 190, 50), Plain(615, 190, 50),
      Plain(295, 170, 50), Plain(455, 170, 50), Plain(50, 80, 250), Plain(500, 80, 250)}},
    // 1: the grass field; several platforms start off the screen and scroll in.
    {1,
     {Drawn(0, 557, 800, 511, 40, 18), Plain(700, 500, 100), Plain(-80, 490, 100),
      Plain(200, 480, 100), Plain(870, 450, 100), Plain(80, 420, 100), Plain(500, 410, 200),
      Plain(300, 380, 100), Plain(-200, 350, 200), Plain(600, 340, 100), Plain(800, 300, 100),
      Plain(-140, 280, 100), Plain(320, 295, 200), Plain(900, 250, 100), Plain(-300, 210, 100),
      Plain(400, 200, 100)}},
    // 2: the ice field: light-cyan blocks.
    {1,
     {Drawn(0, 557, 800, 511, 40, 18), Plain(50, 480, 150, 1), Plain(600, 480, 150, 1),
      Plain(375, 480, 50, 1), Plain(100, 400, 150, 1), Plain(550, 400, 150, 1),
      Plain(150, 330, 500, 1), Plain(550, 250, 150, 1), Plain(100, 250, 150, 1),
      Plain(600, 170, 150, 1), Plain(50, 170, 150, 1), Plain(375, 170, 50, 1),
      Plain(50, 100, 50, 1), Plain(375, 100, 50, 1), Plain(700, 100, 50, 1), kAbsent}},
    // 3: the star field, heavy gravity.
    kStarField,
    // 4: the second star field.
    MakeField4(),
    // 5: the needle field: hazard bars of kind 19 slide in from both sides.
    {1,
     {Plain(0, 560, 800), Drawn(-301, 520, 300, 520, 40, 19), Drawn(800, 520, 300, 520, 40, 19),
      Plain(100, 480, 100), Plain(600, 480, 100), Plain(375, 450, 50), Plain(150, 410, 100),
      Plain(550, 410, 100), Plain(375, 350, 50), Plain(100, 340, 200), Plain(500, 340, 200),
      Plain(250, 270, 100), Plain(450, 270, 100), Plain(50, 180, 200), Plain(550, 180, 200),
      Plain(375, 150, 50)}},
    // 6: the field with the moving object; the ground keeps the 10-pixel height.
    {1,
     {Drawn(0, 557, 800, 511, 10, 18), Plain(50, 480, 100), Plain(200, 440, 100),
      Plain(350, 400, 100), Plain(500, 440, 100), Plain(650, 480, 100), Plain(100, 350, 150),
      Plain(325, 300, 150), Plain(550, 350, 150), Plain(150, 230, 200), Plain(450, 230, 200),
      Plain(25, 190, 50), Plain(200, 140, 50), Plain(375, 90, 50), Plain(550, 140, 50),
      Plain(725, 190, 50)}},
    // 7: the ground in two halves with a gap in the middle.
    {1,
     {Plain(0, 560, 300), Plain(500, 560, 300), Plain(100, 490, 100), Plain(50, 420, 100),
      Plain(180, 350, 100), Plain(10, 280, 100), Plain(120, 210, 100), Plain(200, 140, 50),
      Plain(60, 70, 100), Plain(600, 490, 100), Plain(650, 420, 100), Plain(520, 350, 100),
      Plain(690, 280, 100), Plain(580, 210, 100), Plain(550, 140, 50), Plain(640, 70, 100)}},
    // 8: the sanctuary: white platforms that darken.
    {1,
     {Plain(0, 560, 800, 255), Plain(120, 520, 150, 255), Plain(580, 520, 150, 255),
      Plain(100, 460, 200, 255), Plain(150, 400, 150, 255), Plain(200, 350, 100, 255),
      Plain(500, 350, 100, 255), Plain(0, 300, 100, 255), Plain(700, 302, 100, 255),
      Plain(200, 240, 400, 255), Plain(50, 210, 50, 255), Plain(150, 180, 50, 255),
      Plain(250, 150, 50, 255), Plain(350, 120, 50, 255), Plain(450, 90, 50, 255),
      Plain(550, 60, 50, 255)}},
    // 9: the staff-roll field; entries 7..9 are left free for the credits.
    {1,
     {Plain(0, 560, 800, 255), Plain(50, 490, 100, 255), Plain(650, 490, 100, 255),
      Plain(50, 420, 100, 255), Plain(650, 420, 100, 255), Plain(50, 350, 100, 255),
      Plain(650, 350, 100, 255), kAbsent, kAbsent, kAbsent, Plain(50, 210, 100, 255),
      Plain(650, 210, 100, 255), Plain(50, 140, 100, 255), Plain(650, 140, 100, 255),
      Plain(50, 70, 100, 255), Plain(650, 70, 100, 255)}},
    // 10: the boss field of the story.
    {1,
     {Plain(0, 560, 800), Plain(50, 480, 100), Plain(650, 485, 100), Plain(50, 400, 100),
      Plain(650, 405, 100), Plain(50, 320, 100), Plain(650, 325, 100), Plain(50, 240, 100),
      Plain(650, 245, 100), Plain(50, 160, 100), Plain(650, 165, 100), Plain(50, 80, 200),
      Plain(550, 85, 200), kAbsent, kAbsent, kAbsent}},
}};

}  // namespace

const FieldLayout& FieldLayoutOf(int field) {
    if (field < 0 || field >= kFieldCount) field = 0;
    return kLayouts[field];
}
