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

}  // namespace
