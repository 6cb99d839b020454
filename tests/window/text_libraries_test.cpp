// SDL2_ttf and fontconfig are not loaded with the game: the window opens and presents its first
// frame (the title's, which shows no text) without them, and the first text drawn loads them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

bool Loaded(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

constexpr const char* kLibraries[] = {"libSDL2_ttf-2.0.so.0", "libfontconfig.so.1"};

// Whether either was loaded with this program, before any test ran: the game's own libraries
// are the test's.
const bool loadedWithTheProgram = Loaded(kLibraries[0]) || Loaded(kLibraries[1]);

TEST(TextLibraries, StayUnloadedUntilTheFirstTextThenLoad) {
    ASSERT_FALSE(loadedWithTheProgram);
    for (const char* library : kLibraries) {
        if (Loaded(library)) GTEST_SKIP() << library << " was loaded by an earlier test";
    }
    ASSERT_EQ(InitPlatform(), 0);
    ClearBackBuffer();
    DrawRect(0, 0, 800, 600, 0x102030, true);
    for (const char* library : kLibraries) EXPECT_FALSE(Loaded(library)) << library;
    PresentFrame();

    ClearBackBuffer();
    DrawText(100, 100, "HP", 0xFFFFFF, 0);
    PresentFrame();
    for (const char* library : kLibraries) EXPECT_TRUE(Loaded(library)) << library;
    ShutdownPlatform();
}

}  // namespace
