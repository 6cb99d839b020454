// Where the 800x600 picture lands in windows and screens of various sizes, with and without
// integer scaling.
#include <gtest/gtest.h>

#include "platform/sdl/picture_placement.h"

namespace {

using sdlplace::Placement;
using sdlplace::PlacePicture;

struct PlacementCase {
    int outputWidth, outputHeight;
    bool integerScale;
    Placement expected;
};

TEST(PicturePlacement, WindowSizesTable) {
    const PlacementCase cases[] = {
        // Aspect kept, as large as fits.
        {800, 600, false, {0, 0, 800, 600, true}},
        {1024, 768, false, {0, 0, 1024, 768, false}},
        {1920, 1080, false, {240, 0, 1440, 1080, false}},  // bars left and right
        {640, 600, false, {0, 60, 640, 480, false}},       // bars above and below
        {1600, 1200, false, {0, 0, 1600, 1200, false}},
        // Whole multiples only: the largest that fits, centred.
        {800, 600, true, {0, 0, 800, 600, true}},
        {1024, 768, true, {112, 84, 800, 600, true}},
        {1920, 1080, true, {560, 240, 800, 600, true}},  // twice would be 1200 high
        {1600, 1200, true, {0, 0, 1600, 1200, true}},
        {1700, 1250, true, {50, 25, 1600, 1200, true}},
        {2560, 1440, true, {480, 120, 1600, 1200, true}},
        {3840, 2160, true, {720, 180, 2400, 1800, true}},
        // Smaller than the picture: no whole multiple fits, the usual fit stands in.
        {799, 600, true, {0, 0, 799, 599, false}},
        {400, 300, true, {0, 0, 400, 300, false}},
        {1000, 500, true, {167, 0, 666, 500, false}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.outputWidth << "x" << c.outputHeight
                                          << (c.integerScale ? " integer" : ""));
        Placement place = PlacePicture(c.outputWidth, c.outputHeight, c.integerScale);
        EXPECT_EQ(place.x, c.expected.x);
        EXPECT_EQ(place.y, c.expected.y);
        EXPECT_EQ(place.width, c.expected.width);
        EXPECT_EQ(place.height, c.expected.height);
        EXPECT_EQ(place.wholeMultiple, c.expected.wholeMultiple);
    }
}

}  // namespace
