/*
 * Opens SDL2_ttf and fontconfig with dlopen and resolves the functions the text code needs into
 * one static table of pointers. LoadTextLibraries runs Load once and publishes its result through
 * the atomic `loaded`, which LoadedTextLibraries reads without starting a load. The table is
 * handed out only when both libraries and all the listed functions were found; otherwise callers
 * get nullptr.
 */
#include "platform/sdl/text_libraries.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace sdlrender {
namespace {

constexpr const char* kTtfLibrary = "libSDL2_ttf-2.0.so.0";
constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";

// Holds nullptr both before the first load and after a failed one, so a reader cannot tell the two
// apart.
std::atomic<const TextLibraries*> loaded{nullptr};

// Fills `slot` with the library's function `name`; false when it has none.
template <typename Function>
bool Find(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

bool FindTtf(void* ttf, TtfFunctions& to) {
    return Find(ttf, "TTF_Init", to.Init) && Find(ttf, "TTF_WasInit", to.WasInit) &&
           Find(ttf, "TTF_OpenFontIndex", to.OpenFontIndex) &&
           Find(ttf, "TTF_CloseFont", to.CloseFont) &&
           Find(ttf, "TTF_SetFontStyle", to.SetFontStyle) &&
           Find(ttf, "TTF_SetFontOutline", to.SetFontOutline) &&
           Find(ttf, "TTF_FontAscent", to.FontAscent) &&
           Find(ttf, "TTF_FontLineSkip", to.FontLineSkip) &&
           Find(ttf, "TTF_GlyphIsProvided32", to.GlyphIsProvided32) &&
           Find(ttf, "TTF_RenderUTF8_Blended", to.RenderUTF8_Blended);
}

bool FindFontconfig(void* fc, FontconfigFunctions& to) {
    return Find(fc, "FcInit", to.Init) && Find(fc, "FcPatternCreate", to.PatternCreate) &&
           Find(fc, "FcPatternAddString", to.PatternAddString) &&
           Find(fc, "FcConfigSubstitute", to.ConfigSubstitute) &&
           Find(fc, "FcDefaultSubstitute", to.DefaultSubstitute) &&
           Find(fc, "FcFontMatch", to.FontMatch) &&
           Find(fc, "FcPatternGetString", to.PatternGetString) &&
           Find(fc, "FcPatternGetInteger", to.PatternGetInteger) &&
           Find(fc, "FcPatternDestroy", to.PatternDestroy);
}

// The libraries stay loaded for the rest of the game: fonts opened from them live as long.
const TextLibraries* Load() {
    static TextLibraries libraries;
    void* ttf = dlopen(kTtfLibrary, RTLD_NOW | RTLD_LOCAL);
    // The && chain stops at the first missing function, so dlerror() below describes that lookup,
    // or the dlopen that failed.
    if (!ttf || !FindTtf(ttf, libraries.ttf)) {
        std::fprintf(stderr, "skyduel: cannot load %s (%s): no text is shown\n", kTtfLibrary,
                     dlerror());
        return nullptr;
    }
    void* fc = dlopen(kFontconfigLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!fc || !FindFontconfig(fc, libraries.fc)) {
        std::fprintf(stderr, "skyduel: cannot load %s (%s): no text is shown\n", kFontconfigLibrary,
                     dlerror());
        return nullptr;
    }
    return &libraries;
}

}  // namespace

const TextLibraries* LoadTextLibraries() {
    // Initialised once even when several threads call together: the others wait for Load to
    // return. A failure is kept too, so no later call tries again.
    static const TextLibraries* const libraries = Load();
    loaded.store(libraries, std::memory_order_release);
    return libraries;
}

const TextLibraries* LoadedTextLibraries() {
    // Pairs with the release store: a thread that sees the pointer also sees the filled table.
    return loaded.load(std::memory_order_acquire);
}

}  // namespace sdlrender
