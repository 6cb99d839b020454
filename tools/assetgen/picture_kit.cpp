#include "picture_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace art {

Rgb Hex(unsigned rgb) {
    return Rgb{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}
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

// 4x4 ordered-dither thresholds, 0..15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

bool Solid(int alpha, Edge edge, int x, int y) {
    switch (edge) {
        case Edge::Opaque:
            return true;
        case Edge::Hard:
            return alpha >= 128;
        case Edge::Dither:
            return alpha > kBayer[y & 3][x & 3] * 16 + 8;
    }
    return true;
}

}  // namespace

bool Canvas::WritePng(const std::string& path, Edge edge) const {
    cairo_surface_flush(surface_);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    const unsigned char* src = cairo_image_surface_get_data(surface_);
    unsigned char* dst = cairo_image_surface_get_data(out);
    const int srcStride = cairo_image_surface_get_stride(surface_);
    const int dstStride = cairo_image_surface_get_stride(out);
    const uint32_t key = (250u << 16) | (150u << 8) | 50u;
    for (int y = 0; y < height_; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src + y * srcStride);
        uint32_t* d = reinterpret_cast<uint32_t*>(dst + y * dstStride);
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = s[x];
            const int a = int(p >> 24);
            if (!Solid(a, edge, x, y) || a == 0) {
                d[x] = key;
                continue;
            }
            // Un-premultiply: an edge pixel keeps the colour of the shape, never the key's.
            auto channel = [&](int shift) {
                const int c = int((p >> shift) & 255);
                return uint32_t(std::min(255, (c * 255 + a / 2) / a));
            };
            uint32_t rgb = (channel(16) << 16) | (channel(8) << 8) | channel(0);
            if (rgb == key) rgb ^= 1;  // a drawn pixel must never read as see-through
            d[x] = rgb;
        }
    }
    cairo_surface_mark_dirty(out);
    const bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return ok;
}

void SetColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void Fill(cairo_t* cr, Rgb c, double alpha) {
    SetColor(cr, c, alpha);
    cairo_fill_preserve(cr);
}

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
    cairo_rectangle(cr, x1 - 2, y1 - 2, w + 4, h + 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(cr, shade);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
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

double Dice::Unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xFFFFFF) / double(0x1000000);
}

}  // namespace art
