/*
 * Paints a small square icon with cairo: a disc or triangle in a colour of its own, and on it a
 * bold character or a cross. The kind given at construction picks the branch in Draw, which paints
 * inside the callback it hands to look::InPort. Positions derive mostly from kAlertIconSize, while
 * line widths, font sizes and small margins are fixed numbers, so another size needs those
 * adjusted as well.
 */
#include "kit/dialogs/AlertIcon.h"

#include "kit/draw/Look.h"

#include <cairo.h>
#include <cmath>

namespace kit::dialogs {
namespace {

constexpr look::Rgb kBlue{0x2A / 255.0, 0x6C / 255.0, 0xC8 / 255.0};
constexpr look::Rgb kYellow{0xF5 / 255.0, 0xC2 / 255.0, 0x11 / 255.0};
constexpr look::Rgb kRed{0xD0 / 255.0, 0x2B / 255.0, 0x2B / 255.0};
constexpr look::Rgb kWhite{1, 1, 1};
constexpr look::Rgb kInk{0.1, 0.1, 0.1};

// The radius is one less than half the size: for s = 32, a circle of radius 15 around (16, 16),
// which leaves a margin of 1 for the smoothed edge.
void Disc(cairo_t* cr, double s, const look::Rgb& fill) {
    look::Set(cr, fill);
    cairo_arc(cr, s / 2, s / 2, s / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A glyph of bold text centred at (x, y).
void Glyph(cairo_t* cr, const char* text, double x, double y, double size, const look::Rgb& color) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text, &te);
    look::Set(cr, color);
    // The bearings lead from the pen position to the ink of the text, so taking them off centres
    // the ink itself. With x = 16, width 10 and x_bearing 1, the pen goes to 16 - 5 - 1 = 10.
    cairo_move_to(cr, std::round(x - te.width / 2 - te.x_bearing), std::round(y - te.height / 2 - te.y_bearing));
    cairo_show_text(cr, text);
}

}  // namespace

AlertIcon::AlertIcon(int kind) : Widget("alerticon"), kind_(kind) {}

void AlertIcon::Draw() {
    look::InPort(this, [this](cairo_t* cr) {
        const double s = kAlertIconSize;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        switch (kind_) {
            case kIconWarning:
                cairo_move_to(cr, s / 2, 1.5);
                cairo_line_to(cr, s - 1, s - 3);
                cairo_line_to(cr, 1, s - 3);
                cairo_close_path(cr);
                look::Set(cr, kYellow);
                // Keeps the path for the outline below; a plain cairo_fill would clear it and
                // leave the stroke nothing to draw.
                cairo_fill_preserve(cr);
                cairo_set_line_width(cr, 1.5);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                look::Set(cr, kInk);
                cairo_stroke(cr);
                Glyph(cr, "!", s / 2, s * 0.62, 20, kInk);
                break;
            case kIconCritical:
                Disc(cr, s, kRed);
                look::Set(cr, kWhite);
                cairo_set_line_width(cr, 4);
                // Two separate lines from 10.24 to 21.76, drawn by one stroke; the round caps add
                // half the line width, 2, at each end.
                cairo_move_to(cr, s * 0.32, s * 0.32);
                cairo_line_to(cr, s * 0.68, s * 0.68);
                cairo_move_to(cr, s * 0.68, s * 0.32);
                cairo_line_to(cr, s * 0.32, s * 0.68);
                cairo_stroke(cr);
                break;
            case kIconQuestion:
                Disc(cr, s, kBlue);
                Glyph(cr, "?", s / 2, s / 2, 22, kWhite);
                break;
            // An unknown kind is drawn as information.
            default:
                Disc(cr, s, kBlue);
                Glyph(cr, "i", s / 2, s / 2, 22, kWhite);
                break;
        }
    });
}

}  // namespace kit::dialogs
