/*
 * Tiles PNG screenshots into a grid on a dark sheet, each scaled to a common width with its label
 * below. The exit code is 2 for bad usage, 1 if a shot can't be read or the sheet can't be
 * written, 0 otherwise; an unreadable shot ends the run before anything is written.
 */
#include "screenshot_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture_kit.h"

namespace {

constexpr int kCellW = 400, kCellH = 330, kShotW = 384, kShotH = 288;

}  // namespace

int WriteScreenshotSheet(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: assetgen --sheet OUT.png COLUMNS LABEL=SHOT.png...\n");
        return 2;
    }
    const std::string out = argv[2];
    // atoi gives 0 for text that is no number; at least 1 keeps the divisions below valid.
    const int columns = std::max(1, std::atoi(argv[3]));
    const int count = argc - 4;
    // Rounds up: 7 shots in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    art::Canvas sheet(columns * kCellW, rows * kCellH);
    cairo_t* cr = sheet.cr();
    art::SetColor(cr, art::Hex(0x26232e));
    cairo_paint(cr);
    for (int i = 0; i < count; ++i) {
        const std::string arg = argv[4 + i];
        const size_t eq = arg.find('=');
        // Only the first '=' splits, so a path may contain more; without one, the argument is both
        // label and path.
        const std::string label = eq == std::string::npos ? arg : arg.substr(0, eq);
        const std::string file = eq == std::string::npos ? arg : arg.substr(eq + 1);
        const double cx = (i % columns) * kCellW + (kCellW - kShotW) / 2.0;
        const double cy = (i / columns) * kCellH + 8;
        cairo_surface_t* shot = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(shot) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "assetgen: cannot read %s\n", file.c_str());
            cairo_surface_destroy(shot);
            return 1;
        }
        // Only the width is fitted: a 768x576 shot scales by 0.5 to 384x288, but a taller shape
        // would reach into the label.
        const double scale = double(kShotW) / cairo_image_surface_get_width(shot);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, shot, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(shot);
        art::Text(cr, label, cx + kShotW / 2.0, cy + kShotH + 24, 16, art::kWhite,
                  art::Align::Center);
    }
    return sheet.WritePng(out, art::Edge::Opaque) ? 0 : 1;
}
