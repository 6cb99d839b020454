// SDL2_ttf and fontconfig, loaded when text is first needed rather than with the game. With
// FreeType, HarfBuzz and the libraries they bring, loading them cost about 1.3 ms of processor
// time before the title's first frame, which shows no text; the font lookup that follows the
// first frame loads them on its own thread.
#pragma once

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

namespace sdlrender {

// The functions of both libraries the game's text uses, under their own names less the prefix.
struct TtfFunctions {
    decltype(&TTF_Init) Init;
    decltype(&TTF_WasInit) WasInit;
    decltype(&TTF_OpenFontIndex) OpenFontIndex;
    decltype(&TTF_CloseFont) CloseFont;
    decltype(&TTF_SetFontStyle) SetFontStyle;
    decltype(&TTF_SetFontOutline) SetFontOutline;
    decltype(&TTF_FontAscent) FontAscent;
    decltype(&TTF_FontLineSkip) FontLineSkip;
    decltype(&TTF_GlyphIsProvided32) GlyphIsProvided32;
    decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended;
};

struct FontconfigFunctions {
    decltype(&FcInit) Init;
    decltype(&FcPatternCreate) PatternCreate;
    decltype(&FcPatternAddString) PatternAddString;
    decltype(&FcConfigSubstitute) ConfigSubstitute;
    decltype(&FcDefaultSubstitute) DefaultSubstitute;
    decltype(&FcFontMatch) FontMatch;
    decltype(&FcPatternGetString) PatternGetString;
    decltype(&FcPatternGetInteger) PatternGetInteger;
    decltype(&FcPatternDestroy) PatternDestroy;
};

struct TextLibraries {
    TtfFunctions ttf;
    FontconfigFunctions fc;
};

// Both libraries, loaded by the first call from whichever thread makes it; nullptr (and one line
// on stderr, once) when either is missing or lacks a function: the game then runs without text.
const TextLibraries* LoadTextLibraries();

// The libraries when some call has loaded them already, else nullptr; never loads them.
const TextLibraries* LoadedTextLibraries();

}  // namespace sdlrender
