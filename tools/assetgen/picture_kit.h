// Drawing helpers shared by every picture of the game: a Cairo canvas of the picture's size,
// the game's palette, outlined two-tone shapes, text, and the final step that turns the
// anti-aliased drawing into pixels over the transparent key colour (250, 150, 50).
#pragma once

#include <cairo.h>

#include <string>

namespace art {

struct Rgb {
    double r, g, b;
};

constexpr Rgb kKey{250 / 255.0, 150 / 255.0, 50 / 255.0};
constexpr Rgb kInk{0.11, 0.09, 0.16};  // the dark outline of every sprite
constexpr Rgb kWhite{1, 1, 1};

Rgb Hex(unsigned rgb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lighter(Rgb c, double t);  // towards white
Rgb Darker(Rgb c, double t);   // towards the ink

// How the edge of a sprite meets the key colour when the picture is finished.
enum class Edge {
    Opaque,  // the picture covers itself fully (backgrounds, panels)
    Hard,    // alpha >= 1/2 becomes solid, the rest the key colour: crisp sprite outlines
    Glow,    // a soft glow kept down to a clean edge where it has faded to a sixth: inside it the
             // colour brightens towards the middle, outside is the key colour; no lone pixels
};

class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Finishes the picture over the key colour and writes it as an RGB PNG; `stored` leaves
    // its pixels uncompressed (for the picture the game decodes before its first frame).
    bool WritePng(const std::string& path, Edge edge, bool stored = false) const;

  private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void Fill(cairo_t* cr, Rgb c, double alpha = 1.0);  // fills the current path, keeps it
// Fills the current path in `base`, shades its lower-right part with `shade` (two-tone), and
// strokes it in ink. Consumes the path.
void FillShadeStroke(cairo_t* cr, Rgb base, Rgb shade, double lineWidth, double shadeAngle = 0.6);
void FillStroke(cairo_t* cr, Rgb base, double lineWidth, Rgb ink = kInk);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void VerticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom);
// A soft radial glow (alpha falls to 0 at `radius`).
void Glow(cairo_t* cr, double cx, double cy, double radius, Rgb c, double alpha);
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double rotation = 0);

// Text in the game's sans face. Positions are the left end of the baseline unless centred.
enum class Align { Left, Center, Right };
void Text(cairo_t* cr, const std::string& utf8, double x, double y, double size, Rgb fill,
          Align align = Align::Left, bool bold = true);
// Text with a dark outline around the letters, legible on any background.
void OutlinedText(cairo_t* cr, const std::string& utf8, double x, double y, double size, Rgb fill,
                  Rgb outline, double outlineWidth, Align align = Align::Left, bool bold = true);
// Text filled with a vertical gradient and an outline: titles and banners.
void BannerText(cairo_t* cr, const std::string& utf8, double x, double y, double size, Rgb top,
                Rgb bottom, Rgb outline, double outlineWidth, Align align = Align::Center);
double TextWidth(cairo_t* cr, const std::string& utf8, double size, bool bold = true);

// A small deterministic random source, so every build draws the same picture.
class Dice {
  public:
    explicit Dice(unsigned seed) : state_(seed * 2654435761u + 1) {}
    double Unit();  // 0..1
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

  private:
    unsigned state_;
};

}  // namespace art
