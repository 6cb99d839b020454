#include "platform/sdl/text_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>

namespace sdlrender {
namespace {

// IPAGothic carries the Japanese of the story and the staff roll; asking fontconfig for a
// Japanese-capable face keeps Japanese readable should another face stand in for it.
constexpr const char* kDefaultFamily = "IPAGothic";

struct FaceFile {
    std::string path;
    int index = 0;
};

// Faces are looked up one at a time: the start-up lookup runs on a thread of its own, and a
// lookup asked for meanwhile waits for it (fontconfig is not to be used from two threads).
std::mutex lookupLock;

FaceFile FindFaceFile(const std::string& family) {
    std::lock_guard<std::mutex> hold(lookupLock);
    static std::map<std::string, FaceFile> found;
    auto known = found.find(family);
    if (known != found.end()) return known->second;

    FaceFile result;
    if (FcInit()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult status = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &status)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                result.path = reinterpret_cast<const char*>(file);
            }
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
                result.index = index;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    found.emplace(family, result);
    return result;
}

SDL_Color ToSdlColor(uint32_t color) {
    return SDL_Color{Uint8((color >> 16) & 255), Uint8((color >> 8) & 255), Uint8(color & 255),
                     255};
}

int StyleOf(const FontSpec& style) {
    return (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0);
}

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

TextFonts::TextFonts() {
    if (!TTF_WasInit()) TTF_Init();
}

TextFonts::~TextFonts() {
    if (!TTF_WasInit()) return;
    for (Font& font : fonts_) {
        if (font.edge) TTF_CloseFont(font.edge);
        if (font.body) TTF_CloseFont(font.body);
    }
}

std::string TextFonts::DefaultFaceFile() {
    return FindFaceFile(kDefaultFamily).path;
}

void TextFonts::FindDefaultFaceSoon() {
    // Reading fontconfig's settings and caches takes longer than everything else the game does
    // before its first frame; the title shows no text, so that wait moves off the start.
    static std::future<FaceFile> lookup =
        std::async(std::launch::async, [] { return FindFaceFile(kDefaultFamily); });
}

int TextFonts::Open(const FontSpec& request) {
    FontSpec style = request;
    if (style.size <= 0) style.size = 16;
    if (style.edgeSize <= 0) style.edgeSize = 1;
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].style == style) return int(i);
    }
    FaceFile face = FindFaceFile(style.face.empty() ? kDefaultFamily : style.face);
    if (face.path.empty()) return -1;
    if (!TTF_WasInit() && TTF_Init() != 0) return -1;
    TTF_Font* body = TTF_OpenFontIndex(face.path.c_str(), style.size, face.index);
    if (!body) return -1;
    TTF_SetFontStyle(body, StyleOf(style));
    fonts_.push_back(Font{style, body, nullptr, face.path, face.index});
    return int(fonts_.size() - 1);
}

bool TextFonts::IsOpen(int font) const {
    return font >= 0 && size_t(font) < fonts_.size();
}

int TextFonts::EdgeInset(int font) const {
    return IsOpen(font) ? fonts_[size_t(font)].style.edgeSize : 0;
}

bool TextFonts::HasGlyph(int font, uint32_t codePoint) const {
    return IsOpen(font) && TTF_GlyphIsProvided32(fonts_[size_t(font)].body, codePoint) != 0;
}

TTF_Font* TextFonts::EdgeFont(Font& font) {
    if (!font.edge) {
        font.edge = TTF_OpenFontIndex(font.file.c_str(), font.style.size, font.faceIndex);
        if (font.edge) {
            TTF_SetFontStyle(font.edge, StyleOf(font.style));
            TTF_SetFontOutline(font.edge, font.style.edgeSize);
        }
    }
    return font.edge;
}

SDL_Surface* TextFonts::RenderLine(Font& font, std::string_view utf8, uint32_t color,
                                   uint32_t edgeColor) {
    scratch_.assign(utf8);
    SDL_Surface* body = TTF_RenderUTF8_Blended(font.body, scratch_.c_str(), ToSdlColor(color));
    if (!body || edgeColor == 0) return body;
    TTF_Font* edgeFont = EdgeFont(font);
    SDL_Surface* edge =
        edgeFont ? TTF_RenderUTF8_Blended(edgeFont, scratch_.c_str(), ToSdlColor(edgeColor))
                 : nullptr;
    if (!edge) return body;
    // The outline glyphs are the body glyphs grown by the edge width on every side.
    SDL_Rect place{font.style.edgeSize, font.style.edgeSize, body->w, body->h};
    SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(body, nullptr, edge, &place);
    SDL_FreeSurface(body);
    return edge;
}

SDL_Surface* TextFonts::RenderVertical(Font& font, std::string_view utf8, uint32_t color,
                                       uint32_t edgeColor) {
    // Each character stands upright under the previous one, one line height apart.
    std::vector<SDL_Surface*> glyphs;
    int width = 0;
    size_t at = 0;
    while (at < utf8.size()) {
        size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
        if (SDL_Surface* glyph = RenderLine(font, utf8.substr(at, length), color, edgeColor)) {
            width = std::max(width, glyph->w);
            glyphs.push_back(glyph);
        }
        at += length;
    }
    if (glyphs.empty()) return nullptr;
    int step = TTF_FontLineSkip(font.body);
    int height = step * int(glyphs.size() - 1) + glyphs.back()->h;
    SDL_Surface* column =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (column) {
            SDL_Rect place{(width - glyphs[i]->w) / 2, step * int(i), glyphs[i]->w, glyphs[i]->h};
            SDL_SetSurfaceBlendMode(glyphs[i], SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(glyphs[i], nullptr, column, &place);
        }
        SDL_FreeSurface(glyphs[i]);
    }
    return column;
}

SDL_Surface* TextFonts::Render(int font, std::string_view utf8, uint32_t color, uint32_t edgeColor,
                               bool vertical) {
    if (!IsOpen(font) || utf8.empty()) return nullptr;
    Font& chosen = fonts_[size_t(font)];
    return vertical ? RenderVertical(chosen, utf8, color, edgeColor)
                    : RenderLine(chosen, utf8, color, edgeColor);
}

}  // namespace sdlrender
