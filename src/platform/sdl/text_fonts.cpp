#include "platform/sdl/text_fonts.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <utility>

#include "platform/sdl/text_libraries.h"

namespace sdlrender {
namespace {

// The English of the story and the credits is set in a proportional Latin face; IPAGothic
// carries the Japanese headings of the staff roll and any character the Latin face lacks.
// Asking fontconfig for a Japanese-capable face keeps Japanese readable should another face
// stand in for IPAGothic.
constexpr const char* kJapaneseFamily = "IPAGothic";
constexpr const char* kLatinFamily = "DejaVu Sans";
// The game's texts are laid out for the Japanese face, whose Latin letters are half an em wide:
// the staff roll's "Produced", " by " and the maker's name stand side by side at fixed places,
// and the dialogue's lines share a 25-pixel pitch. At 86% of the asked size the Latin face's
// letters take about that room and keep clear of the next line.
constexpr int kLatinPercent = 86;

struct FaceFile {
    std::string path;
    int index = 0;
};

// Faces are looked up one at a time: the start-up lookup runs on a thread of its own, and a
// lookup asked for meanwhile waits for it (fontconfig is not to be used from two threads).
std::mutex lookupLock;
// The faces found so far. Made before main starts, so it outlives the start-up lookup's future
// (a static of its own): a game closed while the lookup still runs waits for it in that
// future's destructor, and the lookup must not find this map already gone.
std::map<std::pair<std::string, std::string>, FaceFile> found;

FaceFile FindFaceFile(const std::string& family, const char* language) {
    std::lock_guard<std::mutex> hold(lookupLock);
    const std::pair<std::string, std::string> key{family, language};
    auto known = found.find(key);
    if (known != found.end()) return known->second;

    FaceFile result;
    const TextLibraries* libraries = LoadTextLibraries();
    if (libraries && libraries->fc.Init()) {
        const FontconfigFunctions& fc = libraries->fc;
        FcPattern* pattern = fc.PatternCreate();
        fc.PatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        fc.PatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        fc.ConfigSubstitute(nullptr, pattern, FcMatchPattern);
        fc.DefaultSubstitute(pattern);
        FcResult status = FcResultNoMatch;
        if (FcPattern* match = fc.FontMatch(nullptr, pattern, &status)) {
            FcChar8* file = nullptr;
            if (fc.PatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                result.path = reinterpret_cast<const char*>(file);
            }
            int index = 0;
            if (fc.PatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
                result.index = index;
            }
            fc.PatternDestroy(match);
        }
        fc.PatternDestroy(pattern);
    }
    found.emplace(key, result);
    return result;
}

FaceFile JapaneseFace() {
    return FindFaceFile(kJapaneseFamily, "ja");
}
FaceFile LatinFace() {
    return FindFaceFile(kLatinFamily, "en");
}

// SDL2_ttf, once a font is open: no font opens before the library has loaded.
const TtfFunctions& Ttf() {
    return LoadedTextLibraries()->ttf;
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

// The character of the sequence at the start of `utf8` (of `length` bytes); a broken sequence
// gives its lead byte, which no face draws as anything but a box.
uint32_t CodePointAt(std::string_view utf8, size_t length) {
    const auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(utf8[i])); };
    if (length == 1) return byte(0);
    uint32_t code = byte(0) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return byte(0);
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return code;
}

// Japanese scripts, CJK punctuation and the full-width forms: drawn with the Japanese face even
// where the Latin face has a glyph, so that a Japanese text keeps one look.
bool IsJapanese(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

void CloseFace(TTF_Font*& font) {
    if (font) Ttf().CloseFont(font);
    font = nullptr;
}

}  // namespace

// SDL2_ttf starts with the first font opened, when the library is loaded.
TextFonts::TextFonts() = default;

TextFonts::~TextFonts() {
    const TextLibraries* libraries = LoadedTextLibraries();
    if (!libraries || !libraries->ttf.WasInit()) return;
    for (Font& font : fonts_) {
        for (Face* face : {&font.main, &font.latin}) {
            CloseFace(face->edge);
            CloseFace(face->body);
        }
    }
}

std::string TextFonts::DefaultFaceFile() {
    return JapaneseFace().path;
}

std::string TextFonts::LatinFaceFile() {
    return LatinFace().path;
}

void TextFonts::FindDefaultFaceSoon() {
    // Reading fontconfig's settings and caches takes longer than everything else the game does
    // before its first frame; the title shows no text, so that wait moves off the start.
    static std::future<void> lookup = std::async(std::launch::async, [] {
        JapaneseFace();
        LatinFace();
    });
}

int TextFonts::Open(const FontSpec& request) {
    FontSpec style = request;
    if (style.size <= 0) style.size = 16;
    if (style.edgeSize <= 0) style.edgeSize = 1;
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].style == style) return int(i);
    }
    const bool pair = style.face.empty();
    FaceFile file = pair ? JapaneseFace() : FindFaceFile(style.face, "ja");
    const TextLibraries* libraries = LoadTextLibraries();
    if (file.path.empty() || !libraries) return -1;
    if (!libraries->ttf.WasInit() && libraries->ttf.Init() != 0) return -1;
    Font font{style, {}, {}, 0};
    font.main = Face{Ttf().OpenFontIndex(file.path.c_str(), style.size, file.index), nullptr,
                     file.path, file.index, style.size};
    if (!font.main.body) return -1;
    Ttf().SetFontStyle(font.main.body, StyleOf(style));
    font.baseline = Ttf().FontAscent(font.main.body);
    // Without the Latin face the Japanese one draws everything, as a monospaced Latin.
    FaceFile latin = pair ? LatinFace() : FaceFile{};
    if (!latin.path.empty()) {
        const int size = std::max(1, (style.size * kLatinPercent + 50) / 100);
        font.latin = Face{Ttf().OpenFontIndex(latin.path.c_str(), size, latin.index), nullptr,
                          latin.path, latin.index, size};
        if (font.latin.body) {
            Ttf().SetFontStyle(font.latin.body, StyleOf(style));
            font.baseline = std::max(font.baseline, Ttf().FontAscent(font.latin.body));
        }
    }
    fonts_.push_back(std::move(font));
    return int(fonts_.size() - 1);
}

bool TextFonts::IsOpen(int font) const {
    return font >= 0 && size_t(font) < fonts_.size();
}

int TextFonts::EdgeInset(int font) const {
    return IsOpen(font) ? fonts_[size_t(font)].style.edgeSize : 0;
}

bool TextFonts::HasGlyph(int font, uint32_t codePoint) const {
    if (!IsOpen(font)) return false;
    const Font& chosen = fonts_[size_t(font)];
    for (const Face* face : {&chosen.main, &chosen.latin}) {
        if (face->body && Ttf().GlyphIsProvided32(face->body, codePoint) != 0) return true;
    }
    return false;
}

TTF_Font* TextFonts::EdgeFont(const Font& font, Face& face) {
    if (!face.edge) {
        face.edge = Ttf().OpenFontIndex(face.file.c_str(), face.size, face.index);
        if (face.edge) {
            Ttf().SetFontStyle(face.edge, StyleOf(font.style));
            Ttf().SetFontOutline(face.edge, font.style.edgeSize);
        }
    }
    return face.edge;
}

TextFonts::Face* TextFonts::FaceFor(Font& font, uint32_t codePoint) {
    if (font.latin.body && !IsJapanese(codePoint) &&
        Ttf().GlyphIsProvided32(font.latin.body, codePoint) != 0) {
        return &font.latin;
    }
    return &font.main;
}

SDL_Surface* TextFonts::RenderRun(Font& font, Face& face, std::string_view utf8, uint32_t color,
                                  uint32_t edgeColor) {
    scratch_.assign(utf8);
    SDL_Surface* body = Ttf().RenderUTF8_Blended(face.body, scratch_.c_str(), ToSdlColor(color));
    if (!body || edgeColor == 0) return body;
    TTF_Font* edgeFont = EdgeFont(font, face);
    SDL_Surface* edge =
        edgeFont ? Ttf().RenderUTF8_Blended(edgeFont, scratch_.c_str(), ToSdlColor(edgeColor))
                 : nullptr;
    if (!edge) return body;
    // The outline glyphs are the body glyphs grown by the edge width on every side.
    SDL_Rect place{font.style.edgeSize, font.style.edgeSize, body->w, body->h};
    SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(body, nullptr, edge, &place);
    SDL_FreeSurface(body);
    return edge;
}

SDL_Surface* TextFonts::RenderLine(Font& font, std::string_view utf8, uint32_t color,
                                   uint32_t edgeColor) {
    // The line falls into runs of one face each; the runs are set side by side on the baseline
    // both faces share, so a line keeps its place whichever faces it uses.
    struct Run {
        SDL_Surface* surface;
        int top;
    };
    std::vector<Run> runs;
    const int inset = edgeColor != 0 ? font.style.edgeSize : 0;
    int width = 0;
    int height = 0;
    size_t start = 0;
    while (start < utf8.size()) {
        Face* face = nullptr;
        size_t end = start;
        while (end < utf8.size()) {
            const size_t length =
                std::min(SequenceLength(static_cast<unsigned char>(utf8[end])), utf8.size() - end);
            Face* here = FaceFor(font, CodePointAt(utf8.substr(end), length));
            if (face && here != face) break;
            face = here;
            end += length;
        }
        if (SDL_Surface* surface =
                RenderRun(font, *face, utf8.substr(start, end - start), color, edgeColor)) {
            const int top = font.baseline - Ttf().FontAscent(face->body);
            // Outlined runs overlap by their edges: the letters keep their spacing.
            width += surface->w - (runs.empty() ? 0 : 2 * inset);
            height = std::max(height, top + surface->h);
            runs.push_back({surface, top});
        }
        start = end;
    }
    if (runs.size() == 1 && runs[0].top == 0) return runs[0].surface;
    SDL_Surface* line = runs.empty() ? nullptr
                                     : SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                                                      SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (const Run& run : runs) {
        if (line) {
            // Copied, not blended: blending onto the empty line would darken the smoothed
            // edges of the letters. Only outlined runs overlap, in their edges' margins.
            SDL_Rect place{x, run.top, run.surface->w, run.surface->h};
            SDL_SetSurfaceBlendMode(run.surface, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(run.surface, nullptr, line, &place);
        }
        x += run.surface->w - 2 * inset;
        SDL_FreeSurface(run.surface);
    }
    return line;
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
    int step = Ttf().FontLineSkip(font.main.body);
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
