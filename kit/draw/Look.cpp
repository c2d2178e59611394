/*
 * Draws the window's background and status line, and holds the colours and drawing pieces that
 * widgets share. The current look is one index, gLook, into a table of palettes. SetCurrentLook
 * changes it, while ColorOf and Bevelled read it at each use, so a new look shows at the next
 * drawing without anything being rebuilt. The box, frame and text pieces work on a Cairo context
 * in widget coordinates, which InPort supplies from the widget's port.
 */
#include "kit/draw/Look.h"

#include "kit/core/char.h"

#include <cairo.h>
#include <cassert>
#include <cmath>

#include "kit/draw/Port.h"
#include "kit/draw/WindowSurface.h"
#include "kit/draw/font.h"
#include "kit/objects/internal.h"

namespace kit {

std::string ShownLabel(const std::string& label) {
    const std::size_t sep = label.find("<NDSEP>");
    return sep == std::string::npos ? label : label.substr(0, sep);
}

// The background goes first because it covers the whole window. In a window 200 high, the status
// line's rule is at 182 and its text box runs from 183 to 200.
void DrawWindowLook(Window* window) {
    if (!window) return;
    look::InPort(window, [&](cairo_t* cr) {
        const double width = window->box.w, height = window->box.h;
        look::FillBox(cr, 0, 0, width, height, look::kWindowColor);
        if (window->hasStatus) {
            const double top = height - kStatusLineHeight;
            look::FillBox(cr, 0, top, width, 1, look::kLineColor);
            look::ShowText(cr, window, window->statusText, 4, top + 1, width - 8, kStatusLineHeight - 1,
                           look::Align::Left, true);
        }
    });
}

namespace {

// Only the initialiser matters: it registers DrawWindowLook while statics are set up, and the
// comma expression then yields true. Nothing reads the constant, hence the attribute.
[[maybe_unused]] const bool gInstalled = (detail::InstallWindowPainter(&DrawWindowLook), true);

}  // namespace

namespace look {

namespace {

// Splits 0xRRGGBB into parts from 0 to 1: 0x8C8C8C gives 140 / 255, about 0.549, for each.
constexpr Rgb Hex(unsigned v) {
    return Rgb{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

// The colours are indexed by Role, so each row of the table must keep the enum's order. A role
// added without a value in a row would be zero there, which is black.
struct Palette {
    Rgb colors[static_cast<int>(Role::Count)];
    bool bevelled;
};

// Window, field, border, face, pressed, text, dimmed, line, selection, light,
// shadow, thumb; by look number.  The first is the kit's plain look.
constexpr Palette kPalettes[kLastLook + 1] = {
    // 0 Macintosh
    {{Hex(0xECECEC), Hex(0xFFFFFF), Hex(0x8C8C8C), Hex(0xE1E1E1), Hex(0xC4C4C4), Hex(0x000000), Hex(0x8C8C8C),
      Hex(0xB4B4B4), Hex(0xB4D5FF), Hex(0xFFFFFF), Hex(0x8C8C8C), Hex(0x8C8C8C)},
     false},
    // 1 Windows
    {{Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0x000000), Hex(0xC0C0C0), Hex(0x909090), Hex(0x000000), Hex(0x808080),
      Hex(0x808080), Hex(0xB0C4FF), Hex(0xFFFFFF), Hex(0x808080), Hex(0x808080)},
     true},
    // 2 Windows 95
    {{Hex(0xC0C0C0), Hex(0xFFFFFF), Hex(0x000000), Hex(0xC0C0C0), Hex(0xA8A8A8), Hex(0x000000), Hex(0x808080),
      Hex(0x808080), Hex(0xA6CAF0), Hex(0xFFFFFF), Hex(0x808080), Hex(0x808080)},
     true},
    // 3 Motif
    {{Hex(0xAEB2C3), Hex(0xFFFFFF), Hex(0x3C3F4D), Hex(0xAEB2C3), Hex(0x8C90A3), Hex(0x000000), Hex(0x62667A),
      Hex(0x8C90A3), Hex(0xE2E5F0), Hex(0xE4E7F2), Hex(0x5D6073), Hex(0x8C90A3)},
     true},
    // 4 Presentation Manager
    {{Hex(0xCCCCCC), Hex(0xFFFFFF), Hex(0x000000), Hex(0xCCCCCC), Hex(0x999999), Hex(0x000000), Hex(0x808080),
      Hex(0x999999), Hex(0xC0C0E8), Hex(0xFFFFFF), Hex(0x666666), Hex(0x999999)},
     true},
    // 5 Native
    {{Hex(0xF6F5F4), Hex(0xFFFFFF), Hex(0xCDC7C2), Hex(0xEDEBE9), Hex(0xD6D1CD), Hex(0x2E3436), Hex(0x929595),
      Hex(0xD8D4D0), Hex(0xC4DAF5), Hex(0xFFFFFF), Hex(0xCDC7C2), Hex(0xCDC7C2)},
     false},
};

// An index into kPalettes. SetCurrentLook is its only writer and checks the range, so the readers
// index without a check.
int gLook = kStartLook;

// A frame of two edges: the first colour above and left, the second below
// and right.
void Edges(cairo_t* cr, double x, double y, double w, double h, const Rgb& upper, const Rgb& lower) {
    // The upper lines stop one pixel short, which leaves the top right and bottom left corners to
    // the lower colour. In a 10 by 10 box the top line covers columns 0 to 8 and the right line
    // fills column 9 over its full height.
    FillBox(cr, x, y, w - 1, 1, upper);
    FillBox(cr, x, y, 1, h - 1, upper);
    FillBox(cr, x, y + h - 1, w, 1, lower);
    FillBox(cr, x + w - 1, y, 1, h, lower);
}

}  // namespace

void SetCurrentLook(int look) {
    // A number outside the range is ignored and the look stays as it was.
    if (look >= kFirstLook && look <= kLastLook) gLook = look;
}

int CurrentLook() { return gLook; }

Rgb ColorOf(Role role) {
    // Count is one past the last colour, so it must not be used as an index.
    assert(role != Role::Count);
    return kPalettes[gLook].colors[static_cast<int>(role)];
}

bool Bevelled() { return kPalettes[gLook].bevelled; }

void InPort(Widget* w, const std::function<void(cairo_t*)>& draw) {
    if (w) PortOf(w)->Custom(draw);
}

void Set(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void FillBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c) {
    // Callers may pass a box that has shrunk to nothing. The return comes before Set, so the
    // context's colour changes only when something is filled.
    if (w <= 0 || h <= 0) return;
    Set(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void FrameBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c) {
    if (w <= 0 || h <= 0) return;
    Set(cr, c);
    cairo_set_line_width(cr, 1);
    // A stroke lies half on each side of its path, so the half pixel puts it on whole pixels. A
    // box 10 wide at 0 gives a path from 0.5 to 9.5, which lights columns 0 and 9.
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
}

void FrameBox(cairo_t* cr, double x, double y, double w, double h, LookColor c) {
    if (c.role != Role::Border || !Bevelled()) {
        // The cast selects the overload for a plain Rgb; without it this function would call
        // itself without end.
        FrameBox(cr, x, y, w, h, static_cast<Rgb>(c));
        return;
    }
    // Edges draws its lower lines one pixel thick whatever the box, so an empty box has to be
    // stopped here: with a height of 0 the bottom line would land at y - 1.
    if (w <= 0 || h <= 0) return;
    // Raised: a light edge and the border outside, the shadow inside it.
    Edges(cr, x, y, w, h, ColorOf(Role::Light), ColorOf(Role::Border));
    // The second ring needs at least 5 pixels each way, so that one is left inside the two rings.
    if (w > 4 && h > 4) Edges(cr, x + 1, y + 1, w - 2, h - 2, ColorOf(Role::Face), ColorOf(Role::Shadow));
}

const Font* FontOf(const Widget* w) { return w->font ? w->font : DefaultFont(); }

double LineHeightIn(cairo_t* cr) {
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Rounding ascent and descent separately can need more than the font's own height: 13.0 with
    // ascent 10.4 and descent 2.6 gives 11 + 3 = 14. A whole number keeps successive baselines
    // evenly spaced.
    return std::max(std::ceil(fe.height), std::ceil(fe.ascent) + std::ceil(fe.descent));
}

double LineHeight(const Font* font) {
    // Cairo measures a font through a context, so a one-pixel surface serves as one. It is made
    // and destroyed on each call.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    (font ? font : DefaultFont())->Apply(cr);
    const double height = LineHeightIn(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return height;
}

void ShowText(cairo_t* cr, const Widget* w, const std::string& text, double x, double y, double width,
              double height, Align align, bool middle, std::size_t underlined) {
    if (text.empty()) return;
    // The clip and font set below last only until the matching restore.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    FontOf(w)->Apply(cr);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double ascent = std::ceil(fe.ascent), lineHeight = LineHeightIn(cr);
    // Starts with one line, so text without a newline still has somewhere to go.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back() += c;
    }
    const double block = lineHeight * double(lines.size());
    // Text taller than the box gets a negative offset, so it sticks out above and below and the
    // clip cuts it. A 14 pixel line in a box of 17 starts floor(1.5) = 1 below the top.
    double top = middle ? y + std::floor((height - block) / 2) : y;
    Set(cr, w->enabled ? kTextColor : kDimmedColor);
    std::size_t lineStart = 0;
    for (const std::string& line : lines) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, CHAR_ToUtf8(line).c_str(), &te);
        const double left = align == Align::Center ? x + std::floor((width - te.x_advance) / 2) : x;
        cairo_move_to(cr, left, top + ascent);
        cairo_show_text(cr, CHAR_ToUtf8(line).c_str());
        // The default npos is the largest value, so it falls in no line; nor does the place of a
        // newline.
        if (underlined >= lineStart && underlined < lineStart + line.size()) {
            const std::size_t at = underlined - lineStart;
            cairo_text_extents_t before, letter;
            // The part before the letter is measured to find where the letter starts. Both pieces
            // are cut before conversion, because `underlined` counts places in the text as it was
            // given.
            cairo_text_extents(cr, CHAR_ToUtf8(line.substr(0, at)).c_str(), &before);
            cairo_text_extents(cr, CHAR_ToUtf8(line.substr(at, 1)).c_str(), &letter);
            cairo_rectangle(cr, std::round(left + before.x_advance), top + ascent + 2,
                            std::max(1.0, std::round(letter.x_advance)), 1);
            cairo_fill(cr);
        }
        // The extra 1 is the newline taken out by the split: in "ab\ncd" the second line starts at
        // 3.
        lineStart += line.size() + 1;
        top += lineHeight;
    }
    cairo_restore(cr);
}

// Draws from 0, 0, so the context must be in the widget's own coordinates, as within InPort.
void DrawField(cairo_t* cr, const Widget* w) {
    const double width = w->box.w, height = w->box.h;
    FillBox(cr, 0, 0, width, height, w->enabled ? kFieldColor : kWindowColor);
    if (!Bevelled()) {
        FrameBox(cr, 0, 0, width, height, static_cast<Rgb>(kBorderColor));
        return;
    }
    // Sunken: the shadow above and left, the light below and right, the
    // border inside.
    if (width <= 0 || height <= 0) return;
    // The light and dark sides are the reverse of the raised frame in FrameBox, which makes the
    // field look pressed in.
    Edges(cr, 0, 0, width, height, ColorOf(Role::Shadow), ColorOf(Role::Light));
    if (width > 4 && height > 4) Edges(cr, 1, 1, width - 2, height - 2, ColorOf(Role::Border), kFaceColor);
}

}  // namespace look
}  // namespace kit
