// The game's fonts: faces found through fontconfig, opened with SDL2_ttf, and lines of text
// rendered into surfaces (with an optional one-pixel edge) for the canvas to draw. The default
// font is a pair of faces: a proportional Latin face for the English of the story and the credits,
// and the Japanese face for the Japanese headings (and any character the Latin face lacks).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <string_view>
#include <vector>

namespace sdlrender {

// A font as the game asks for it. An empty face is the default face.
struct FontSpec {
    std::string face;
    int size = 16;
    bool bold = false;
    bool italic = false;
    int edgeSize = 1;  // width of the edge drawn when a text has an edge colour

    bool operator==(const FontSpec&) const = default;
};

class TextFonts {
  public:
    TextFonts();
    ~TextFonts();
    TextFonts(const TextFonts&) = delete;
    TextFonts& operator=(const TextFonts&) = delete;

    // The index of an open font with this style (the same index for the same style, since the
    // game makes its fonts again each time a battle session starts), or -1 when no font file
    // can be opened.
    int Open(const FontSpec& style);
    bool IsOpen(int font) const;

    // The text as a surface in `color`, surrounded by an edge in `edgeColor` unless that is 0;
    // vertical text stacks the characters top to bottom. Nullptr for empty text or failure.
    // The surface's (0, 0) is where the top-left of the text goes, less `EdgeInset` on both axes
    // when it has an edge.
    SDL_Surface* Render(int font, std::string_view utf8, uint32_t color, uint32_t edgeColor,
                        bool vertical);
    int EdgeInset(int font) const;

    // The files of the default font's faces (DejaVu Sans and IPAGothic, or what fontconfig
    // offers in their place).
    static std::string DefaultFaceFile();
    static std::string LatinFaceFile();
    // Starts looking for the default faces on a thread of its own (once); the first font opened
    // waits for it if it has not finished.
    static void FindDefaultFaceSoon();
    // True when the font has a glyph for the character (in either face of the default font).
    bool HasGlyph(int font, uint32_t codePoint) const;

  private:
    // One face of a font at the font's size.
    struct Face {
        TTF_Font* body = nullptr;
        TTF_Font* edge = nullptr;  // the same face with an outline, opened on first use
        std::string file;
        int index = 0;
        int size = 0;
    };
    struct Font {
        FontSpec style;
        Face main;         // the requested face; for the default font the Japanese one
        Face latin;        // the default font's Latin face (no body for a named face)
        int baseline = 0;  // from the top of a line to the baseline shared by both faces
    };
    TTF_Font* EdgeFont(const Font& font, Face& face);
    Face* FaceFor(Font& font, uint32_t codePoint);
    SDL_Surface* RenderRun(Font& font, Face& face, std::string_view utf8, uint32_t color,
                           uint32_t edgeColor);
    SDL_Surface* RenderLine(Font& font, std::string_view utf8, uint32_t color, uint32_t edgeColor);
    SDL_Surface* RenderVertical(Font& font, std::string_view utf8, uint32_t color,
                                uint32_t edgeColor);

    std::vector<Font> fonts_;
    std::string scratch_;  // NUL-terminated copy of the text for SDL_ttf
};

}  // namespace sdlrender
