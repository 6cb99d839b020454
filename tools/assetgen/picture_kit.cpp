#include "picture_kit.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace art {

Rgb Hex(unsigned rgb) {
    return Rgb{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}
// t is not clamped: 0 gives a, 1 gives b, and a value outside that range runs past the ends.
Rgb Mix(Rgb a, Rgb b, double t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Lighter(Rgb c, double t) {
    return Mix(c, kWhite, t);
}
Rgb Darker(Rgb c, double t) {
    return Mix(c, kInk, t);
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Must stay the same colour as kKey in the header. The top byte is zero, as in DrawnColor's
// results, so the two can be compared directly.
constexpr uint32_t kKeyRgb = (250u << 16) | (150u << 8) | 50u;
// Where a glow is cut off: it is drawn while at least this opaque (out of 255).
constexpr int kGlowCut = 40;

bool Solid(int alpha, Edge edge) {
    switch (edge) {
        case Edge::Opaque:
            return true;
        case Edge::Hard:
            return alpha >= 128;
        case Edge::Glow:
            return alpha >= kGlowCut;
    }
    return true;
}

// The drawn colour of a premultiplied pixel: an edge pixel keeps the colour of the shape, never
// the key's. In a glow the see-through part is lit towards white as it gets denser, so the glow
// still fades from its middle out to its coloured edge with no see-through pixels in it.
uint32_t DrawnColor(uint32_t p, Edge edge) {
    const int a = int(p >> 24);
    // Alpha 126 in a glow gives 0.55 * 86 / 215 = 0.22, which takes a channel of 100 to 134. Alpha
    // 255 gets no lift, so solid cores painted over a glow keep their own colours.
    const double lift =
        edge == Edge::Glow && a < 255 ? 0.55 * (a - kGlowCut) / (255.0 - kGlowCut) : 0;
    auto channel = [&](int shift) {
        const int c = int((p >> shift) & 255);
        const int straight = std::min(255, (c * 255 + a / 2) / a);
        return uint32_t(std::lround(straight + (255 - straight) * lift));
    };
    uint32_t rgb = (channel(16) << 16) | (channel(8) << 8) | channel(0);
    if (rgb == kKeyRgb) rgb ^= 1;  // a drawn pixel must never read as see-through
    return rgb;
}

// A glow's cut leaves a ragged pixel here and there where the drawing under it thins out: a
// drawn pixel with fewer than two drawn neighbours (of four) goes, and a see-through pinhole with
// three or four takes the colour of one of them.
void TidyGlowEdge(std::vector<uint32_t>& rgb, int width, int height) {
    // Neighbours are read from this copy, so pixels changed earlier in the scan don't affect later
    // ones. It is a single pass, and positions outside the picture count as see-through.
    const std::vector<uint32_t> before = rgb;
    auto drawn = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               before[size_t(y) * width + x] != kKeyRgb;
    };
    const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int neighbours = 0;
            uint32_t neighbour = kKeyRgb;
            for (const auto& step : steps) {
                if (!drawn(x + step[0], y + step[1])) continue;
                ++neighbours;
                neighbour = before[size_t(y + step[1]) * width + x + step[0]];
            }
            uint32_t& here = rgb[size_t(y) * width + x];
            if (drawn(x, y) && neighbours < 2) here = kKeyRgb;
            if (!drawn(x, y) && neighbours >= 3) here = neighbour;
        }
}

// 8-bit RGB rows with no row filter at the strongest compression. For these drawings (flat
// colours, gradients, outlines) that makes smaller files than the adaptive filters, and the
// game decodes them in about half the time: no row has to be unfiltered, and inflating runs
// of repeated bytes is quicker. The title picture is decoded before the first frame: stored
// (compression level 0) it costs a copy instead of inflating, 1.4 MB on disk instead of 140 KB.
bool WriteRgbPng(const std::string& path, const std::vector<uint32_t>& rgb, int width, int height,
                 bool stored) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(width) * 3);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, stored ? 0 : 9);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t c = rgb[size_t(y) * width + x];
                row[size_t(x) * 3] = png_byte(c >> 16);
                row[size_t(x) * 3 + 1] = png_byte(c >> 8);
                row[size_t(x) * 3 + 2] = png_byte(c);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

}  // namespace

bool Canvas::WritePng(const std::string& path, Edge edge, bool stored) const {
    cairo_surface_flush(surface_);
    const unsigned char* src = cairo_image_surface_get_data(surface_);
    const int srcStride = cairo_image_surface_get_stride(surface_);
    std::vector<uint32_t> rgb(size_t(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src + y * srcStride);
        for (int x = 0; x < width_; ++x) {
            const int a = int(s[x] >> 24);
            rgb[size_t(y) * width_ + x] =
                (!Solid(a, edge) || a == 0) ? kKeyRgb : DrawnColor(s[x], edge);
        }
    }
    if (edge == Edge::Glow) TidyGlowEdge(rgb, width_, height_);
    return WriteRgbPng(path, rgb, width_, height_, stored);
}

void SetColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void Fill(cairo_t* cr, Rgb c, double alpha) {
    SetColor(cr, c, alpha);
    cairo_fill_preserve(cr);
}

// The path is copied because the shading replaces it and cairo_restore does not bring it back.
// shadeAngle is a share of the shape's size: for a 100x100 shape, 0.6 moves the light circle's
// centre 30 left and 30 up, with a radius of 78.
void FillShadeStroke(cairo_t* cr, Rgb base, Rgb shade, double lineWidth, double shadeAngle) {
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_path_t* outline = cairo_copy_path(cr);
    Fill(cr, base);
    // Two-tone: the far side of the shape (away from a light at the upper left) in the shade.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double w = x2 - x1, h = y2 - y1;
    cairo_new_path(cr);
    cairo_arc(cr, cx - w * shadeAngle * 0.5, cy - h * shadeAngle * 0.5, std::max(w, h) * 0.78, 0,
              2 * M_PI);
    // With the even-odd rule the overlap of circle and rectangle stays unpainted, which leaves the
    // part beyond the circle in shade; the clip keeps it inside the shape.
    cairo_rectangle(cr, x1 - 2, y1 - 2, w + 4, h + 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(cr, shade);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The clip has to go before the outline is stroked, or the outer half of the line would be cut
    // off.
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    if (lineWidth > 0) {
        SetColor(cr, kInk);
        cairo_set_line_width(cr, lineWidth);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
}

void FillStroke(cairo_t* cr, Rgb base, double lineWidth, Rgb ink) {
    Fill(cr, base);
    SetColor(cr, ink);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius so opposite corners can't overlap: 158x11 with a radius of 8 gets 5.5,
    // making the short ends half circles.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Points are stored already transformed, so undoing the scale here keeps the ellipse while a
    // later stroke has an even width. Neither radius may be zero, since Cairo rejects that scale.
    cairo_restore(cr);
}

void VerticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Glow(cairo_t* cr, double cx, double cy, double radius, Rgb c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    // This stop lies on the straight line between the other two, so alpha falls evenly; a glow of
    // 0.8 sinks to the 40/255 cut at about 80% of its radius.
    cairo_pattern_add_color_stop_rgba(p, 0.45, c.r, c.g, c.b, alpha * 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up, as y grows downwards, and steps half a point at a time between outer
        // and inner corners: 45 degrees for four points.
        const double a = rotation - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2 == 0) ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

namespace {

void SelectFace(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Measures with the font set on the context, so SelectFace must run first. The advance width is
// used: text 40 wide at x 60 starts at 40 when centred and at 20 when right-aligned.
double AlignedX(cairo_t* cr, const std::string& s, double x, Align align) {
    if (align == Align::Left) return x;
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    const double w = e.x_advance;
    return align == Align::Center ? x - w / 2 : x - w;
}

}  // namespace

double TextWidth(cairo_t* cr, const std::string& utf8, double size, bool bold) {
    SelectFace(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    return e.x_advance;
}

void Text(cairo_t* cr, const std::string& utf8, double x, double y, double size, Rgb fill,
          Align align, bool bold) {
    SelectFace(cr, size, bold);
    cairo_move_to(cr, AlignedX(cr, utf8, x, align), y);
    SetColor(cr, fill);
    cairo_show_text(cr, utf8.c_str());
}

void OutlinedText(cairo_t* cr, const std::string& utf8, double x, double y, double size, Rgb fill,
                  Rgb outline, double outlineWidth, Align align, bool bold) {
    SelectFace(cr, size, bold);
    cairo_new_path(cr);
    cairo_move_to(cr, AlignedX(cr, utf8, x, align), y);
    cairo_text_path(cr, utf8.c_str());
    SetColor(cr, outline);
    // The fill covers the inner half of the stroke, so double the width leaves outlineWidth
    // showing outside the letters.
    cairo_set_line_width(cr, outlineWidth * 2);
    cairo_stroke_preserve(cr);
    SetColor(cr, fill);
    cairo_fill(cr);
}

void BannerText(cairo_t* cr, const std::string& utf8, double x, double y, double size, Rgb top,
                Rgb bottom, Rgb outline, double outlineWidth, Align align) {
    SelectFace(cr, size, true);
    cairo_new_path(cr);
    cairo_move_to(cr, AlignedX(cr, utf8, x, align), y);
    cairo_text_path(cr, utf8.c_str());
    SetColor(cr, outline);
    cairo_set_line_width(cr, outlineWidth * 2);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - size * 0.8, 0, y);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Three xorshift steps, then the low 24 bits over 2^24, so the result stays below 1. State 1
// becomes 270369 and gives about 0.016. A zero state would stay zero, which the constructor's + 1
// avoids for seed 0.
double Dice::Unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xFFFFFF) / double(0x1000000);
}

}  // namespace art
