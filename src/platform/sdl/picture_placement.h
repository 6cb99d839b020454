// Where the 800x600 picture goes in a window of any size. Pure arithmetic, so it can be checked
// without a window.
#pragma once

#include <algorithm>
#include <cstdint>

namespace sdlplace {

constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool wholeMultiple = false;  // each picture pixel is an exact square of window pixels

    friend bool operator==(const Placement&, const Placement&) = default;
};

// As large as fits with the aspect kept, centred, the bars left over black.
constexpr Placement FitKeepingAspect(int outputWidth, int outputHeight) {
    Placement place;
    if (int64_t(outputWidth) * kPictureHeight > int64_t(outputHeight) * kPictureWidth) {
        place.width = int(int64_t(outputHeight) * kPictureWidth / kPictureHeight);
        place.height = outputHeight;
        place.x = (outputWidth - place.width) / 2;
    } else {
        place.width = outputWidth;
        place.height = int(int64_t(outputWidth) * kPictureHeight / kPictureWidth);
        place.y = (outputHeight - place.height) / 2;
    }
    place.wholeMultiple = place.width == kPictureWidth && place.height == kPictureHeight;
    return place;
}

// The largest whole multiple of the picture that fits, centred. A window smaller than the
// picture itself has no whole multiple to show, so the picture is then fitted as usual rather
// than cut off.
constexpr Placement FitWholeMultiple(int outputWidth, int outputHeight) {
    const int scale = std::min(outputWidth / kPictureWidth, outputHeight / kPictureHeight);
    if (scale < 1) return FitKeepingAspect(outputWidth, outputHeight);
    Placement place;
    place.width = kPictureWidth * scale;
    place.height = kPictureHeight * scale;
    place.x = (outputWidth - place.width) / 2;
    place.y = (outputHeight - place.height) / 2;
    place.wholeMultiple = true;
    return place;
}

constexpr Placement PlacePicture(int outputWidth, int outputHeight, bool integerScale) {
    return integerScale ? FitWholeMultiple(outputWidth, outputHeight)
                        : FitKeepingAspect(outputWidth, outputHeight);
}

}  // namespace sdlplace
