// A frame's drawing calls kept until it is presented: a frame drawn exactly as the one on show
// is not drawn again, and anything that could make it look different has it drawn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/sdl/render_canvas.h"
#include "platform/sdl/render_frame.h"

namespace {

using sdlrender::Canvas;
using sdlrender::DecodedImage;
using sdlrender::FrameCalls;
using sdlrender::PackColor;

class SdlFrameCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        canvas_ = std::make_unique<Canvas>(renderer_);
        picture_ = canvas_->CreateImage(Square(200));
        ASSERT_GE(picture_, 0);
    }
    void TearDown() override {
        canvas_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    // A 10x10 opaque grey picture.
    static DecodedImage Square(uint8_t level) {
        DecodedImage square;
        square.width = square.height = 10;
        for (int i = 0; i < 100; ++i)
            square.rgba.insert(square.rgba.end(), {level, level, level, 255});
        return square;
    }
    // The output's red level at (x, y).
    int RedAt(int x, int y) {
        SDL_RenderFlush(renderer_);
        const uint32_t pixel = static_cast<const uint32_t*>(surface_->pixels)[y * 800 + x];
        return int(pixel >> 16 & 255);
    }
    // Paints the output red behind the canvas's back: a frame drawn again paints over it.
    void Scribble() {
        SDL_RenderFlush(renderer_);
        SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 255, 0, 0));
    }

    // A frame like a waiting menu's: a clear, a picture, a translucent box and a line of text.
    void MenuFrame(FrameCalls& frame, int boxLevel = 100, const char* words = "VS") {
        frame.Clear();
        frame.DrawImage(20, 20, picture_, true, false);
        frame.SetBlend(1, boxLevel);
        frame.DrawRect(100, 100, 200, 200, PackColor(0, 0, 255), true);
        frame.SetBlend(0, 0);
        frame.DrawText(300, 300, words, PackColor(255, 255, 255), 0, -1, false);
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    int picture_ = -1;
};

TEST_F(SdlFrameCalls, TheSameFrameAgainIsNotDrawnAndStaysOnShow) {
    FrameCalls frame;
    MenuFrame(frame);
    ASSERT_TRUE(frame.Finish(*canvas_)) << "the first frame is always drawn";
    EXPECT_EQ(RedAt(25, 25), 200);
    EXPECT_EQ(RedAt(5, 5), 0);
    Scribble();
    MenuFrame(frame);
    EXPECT_FALSE(frame.Finish(*canvas_));
    EXPECT_EQ(RedAt(5, 5), 255) << "nothing was drawn";
    // A frame later the same again.
    MenuFrame(frame);
    EXPECT_FALSE(frame.Finish(*canvas_));
}

TEST_F(SdlFrameCalls, AFrameWithoutCallsKeepsThePictureOnShow) {
    // A paused battle: its picture presented once, then frames that neither clear nor draw.
    FrameCalls frame;
    MenuFrame(frame);
    frame.DrawRect(0, 0, 50, 50, PackColor(9, 9, 9), true);  // an overlay without a clear
    ASSERT_TRUE(frame.Finish(*canvas_));
    EXPECT_EQ(RedAt(25, 25), 9);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(frame.Finish(*canvas_)) << "nothing to present";
    EXPECT_EQ(RedAt(25, 25), 9);
    // The window uncovered: what is on show is presented again, without drawing anything.
    Scribble();
    frame.ShowAgain();
    EXPECT_TRUE(frame.Finish(*canvas_));
    EXPECT_EQ(RedAt(25, 25), 255);
    EXPECT_FALSE(frame.Finish(*canvas_));
    // Drawing again, the frame after the pause is drawn in full.
    MenuFrame(frame);
    EXPECT_TRUE(frame.Finish(*canvas_));
    EXPECT_EQ(RedAt(25, 25), 200);
}

TEST_F(SdlFrameCalls, AnyDifferenceHasTheFrameDrawn) {
    auto menu = [&](FrameCalls& f) { MenuFrame(f); };
    auto pictureOnly = [&](FrameCalls& f) { f.DrawImage(20, 20, picture_, true, false); };
    struct Case {
        const char* name;
        std::function<void(FrameCalls&)> first, second;
    };
    const Case table[] = {
        {"a picture one pixel over", menu,
         [&](FrameCalls& f) {
             f.Clear();
             f.DrawImage(21, 20, picture_, true, false);
         }},
        {"the box at another opacity", menu, [&](FrameCalls& f) { MenuFrame(f, 101); }},
        {"other words", menu, [&](FrameCalls& f) { MenuFrame(f, 100, "GO"); }},
        {"the default font at another size", menu,
         [&](FrameCalls& f) {
             f.SetDefaultFontSize(30);
             MenuFrame(f);
             f.SetDefaultFontSize(16);
         }},
        {"one call more", menu,
         [&](FrameCalls& f) {
             MenuFrame(f);
             f.DrawCircle(500, 500, 3, PackColor(1, 2, 3), false);
         }},
        // Without a clear the same calls draw over what the frame before left.
        {"the same calls without a clear first", pictureOnly, pictureOnly},
        {"the window uncovered", menu,
         [&](FrameCalls& f) {
             MenuFrame(f);
             f.ShowAgain();
         }},
    };
    for (const Case& c : table) {
        FrameCalls frame;
        c.first(frame);
        ASSERT_TRUE(frame.Finish(*canvas_));
        Scribble();
        c.second(frame);
        EXPECT_TRUE(frame.Finish(*canvas_)) << c.name;
    }
}

TEST_F(SdlFrameCalls, APictureFreedHalfwayThroughAFrameIsDrawnFirst) {
    FrameCalls frame;
    MenuFrame(frame);
    ASSERT_TRUE(frame.Finish(*canvas_));
    // The game draws the picture, then frees it (and loads another into its handle) before
    // presenting: the frame shows the picture as it was when drawn.
    Scribble();
    MenuFrame(frame);
    frame.DrawKept(*canvas_);
    canvas_->FreeImage(picture_);
    ASSERT_EQ(canvas_->CreateImage(Square(40)), picture_) << "the freed handle is given out again";
    EXPECT_TRUE(frame.Finish(*canvas_));
    EXPECT_EQ(RedAt(25, 25), 200);
    EXPECT_EQ(RedAt(5, 5), 0);
    // The same calls in the next frame name the new picture: drawn again, with it (and the
    // frame after that is the same again).
    MenuFrame(frame);
    EXPECT_TRUE(frame.Finish(*canvas_));
    EXPECT_EQ(RedAt(25, 25), 40);
    MenuFrame(frame);
    EXPECT_FALSE(frame.Finish(*canvas_));
}

// A painted field's frames: each starts with a clear and the same opaque backdrop, and only the
// boxes the frame before drew over are put back. Frame after frame the output must be exactly
// what drawing every frame in full gives: moving, mirrored, stretched and turned pictures,
// boxes opaque and translucent, circles, a frame with text (drawn in full), a picture loaded
// between frames.
TEST_F(SdlFrameCalls, AFrameOverTheSameBackdropPutsBackOnlyWhatTheLastOneCovered) {
    SDL_Surface* fullSurface =
        SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* fullRenderer = SDL_CreateSoftwareRenderer(fullSurface);
    ASSERT_NE(fullRenderer, nullptr);
    {
        Canvas full(fullRenderer);
        ASSERT_EQ(full.CreateImage(Square(200)), picture_);  // the handles as the fixture's
        ASSERT_TRUE(canvas_->KeepsPictureAfterPresent());
        // A backdrop with a pattern in every pixel, and a sprite with see-through corners.
        DecodedImage backdrop;
        backdrop.width = 800;
        backdrop.height = 600;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                backdrop.rgba.insert(backdrop.rgba.end(),
                                     {uint8_t(x * 7 + y), uint8_t(y * 3), uint8_t(x ^ y), 255});
        DecodedImage sprite = Square(90);
        sprite.rgba[3] = sprite.rgba[39] = 0;
        const int drawnBackdrop = canvas_->CreateImage(backdrop);
        const int drawnSprite = canvas_->CreateImage(sprite);
        ASSERT_EQ(full.CreateImage(backdrop), drawnBackdrop);
        ASSERT_EQ(full.CreateImage(sprite), drawnSprite);
        FrameCalls frame, reference;
        auto draw = [&](FrameCalls& f, int t) {
            f.Clear();
            f.DrawImage(0, 0, drawnBackdrop, false, false);
            f.DrawImage(50 + 9 * t, 500 - 7 * t, drawnSprite, true, t % 2 == 1);
            f.DrawImageStretched(300 - t, 40, 340 + 3 * t, 52, drawnSprite, false);
            f.DrawImageRotated(600, 200 + t, 1.0 + 0.1 * t, 0.3 * t, drawnSprite, true, false);
            f.DrawRect(10 * t, 570, 10 * t + 120, 600, PackColor(250, 250, 0), true);
            f.SetBlend(1, 100);
            f.DrawRect(400 - 5 * t, 300, 480, 380 + t, PackColor(0, 0, 0), true);
            f.DrawCircle(200 + 4 * t, 300, 30 + t, PackColor(255, 0, 0), true);
            f.SetBlend(0, 0);
            f.DrawRect(700, 10 + t, 760, 60, PackColor(0, 255, 0), false);
            if (t == 6) f.DrawText(100, 100, "ROLL", PackColor(255, 255, 255), 0, -1, false);
        };
        for (int t = 0; t < 12; ++t) {
            SCOPED_TRACE(testing::Message() << "frame " << t);
            if (t == 9) {  // a picture loaded: the next frame is drawn in full
                ASSERT_GE(canvas_->CreateImage(Square(10)), 0);
                ASSERT_GE(full.CreateImage(Square(10)), 0);
                frame.ShowAgain();
            }
            draw(frame, t);
            draw(reference, t);
            reference.ShowAgain();
            frame.Finish(*canvas_);
            reference.Finish(full);
            DecodedImage got, expected;
            ASSERT_TRUE(canvas_->ReadPixels(got));
            ASSERT_TRUE(full.ReadPixels(expected));
            size_t differing = 0;
            for (size_t i = 0; i < got.rgba.size(); ++i)
                differing += got.rgba[i] != expected.rgba[i];
            EXPECT_EQ(differing, 0u);
        }
    }
    SDL_DestroyRenderer(fullRenderer);
    SDL_FreeSurface(fullSurface);
}

}  // namespace
