// SDL's memory once the window backend has put its large blocks in large pages: every block,
// large or small, from before or after, keeps its bytes through resizing and goes back whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/sdl/backend_state.h"

namespace {

void Fill(void* block, size_t size, uint8_t seed) {
    auto* bytes = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
}

bool Holds(const void* block, size_t size, uint8_t seed) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != uint8_t(seed + i * 7)) return false;
    }
    return true;
}

TEST(LargeBlocks, EveryBlockKeepsItsBytesThroughResizingAndIsFreed) {
    constexpr size_t kSmall = 1000;
    constexpr size_t kLarge = 800 * 600 * 4;  // a window-sized picture
    void* before = SDL_malloc(kSmall);        // SDL's own allocator's
    ASSERT_NE(before, nullptr);
    Fill(before, kSmall, 1);
    sdlbackend::UseLargePagesForLargeBlocks();
    sdlbackend::UseLargePagesForLargeBlocks();  // a second window opened later

    struct Case {
        const char* name;
        size_t first, second;
    };
    const Case table[] = {
        {"large to larger", kLarge, 3 * kLarge},
        {"large to small", kLarge, kSmall},
        {"small to large", kSmall, kLarge},
        {"large to the same size", kLarge, kLarge},
    };
    for (const Case& c : table) {
        void* block = SDL_malloc(c.first);
        ASSERT_NE(block, nullptr) << c.name;
        Fill(block, c.first, 3);
        block = SDL_realloc(block, c.second);
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_TRUE(Holds(block, c.first < c.second ? c.first : c.second, 3)) << c.name;
        Fill(block, c.second, 5);  // all of it is writable
        SDL_free(block);
    }

    // A large zeroed block is zero, also where a freed block lay.
    for (int round = 0; round < 2; ++round) {
        auto* zeroed = static_cast<uint8_t*>(SDL_calloc(kLarge / 4, 4));
        ASSERT_NE(zeroed, nullptr);
        size_t nonzero = 0;
        for (size_t i = 0; i < kLarge; ++i) nonzero += zeroed[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        Fill(zeroed, kLarge, 9);
        SDL_free(zeroed);
    }
    EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr) << "an overflowing request is refused";

    // Blocks from before go back to the allocator they came from.
    EXPECT_TRUE(Holds(before, kSmall, 1));
    before = SDL_realloc(before, 2 * kLarge);
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(Holds(before, kSmall, 1));
    SDL_free(before);
    SDL_free(nullptr);

    // A picture's texture on the software renderer, the block this is for.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, 800, 600);
    ASSERT_NE(texture, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(SDL_LockTexture(texture, nullptr, &pixels, &pitch), 0);
    std::memset(pixels, 0x80, size_t(pitch) * 600);
    SDL_UnlockTexture(texture);
    ASSERT_EQ(SDL_RenderCopy(renderer, texture, nullptr, nullptr), 0);
    SDL_RenderFlush(renderer);
    EXPECT_EQ(static_cast<const uint32_t*>(surface->pixels)[300 * 800 + 400], 0x80808080u);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
