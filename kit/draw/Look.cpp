#include "kit/draw/Look.h"

#include <cairo.h>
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

[[maybe_unused]] const bool gInstalled = (detail::InstallWindowPainter(&DrawWindowLook), true);

}  // namespace

namespace look {

void InPort(Widget* w, const std::function<void(cairo_t*)>& draw) {
    if (w) PortOf(w)->Custom(draw);
}

void Set(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void FillBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c) {
    if (w <= 0 || h <= 0) return;
    Set(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void FrameBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c) {
    if (w <= 0 || h <= 0) return;
    Set(cr, c);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
}

const Font* FontOf(const Widget* w) { return w->font ? w->font : DefaultFont(); }

double LineHeightIn(cairo_t* cr) {
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    return std::max(std::ceil(fe.height), std::ceil(fe.ascent) + std::ceil(fe.descent));
}

double LineHeight(const Font* font) {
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
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    FontOf(w)->Apply(cr);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double ascent = std::ceil(fe.ascent), lineHeight = LineHeightIn(cr);
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back() += c;
    }
    const double block = lineHeight * double(lines.size());
    double top = middle ? y + std::floor((height - block) / 2) : y;
    Set(cr, w->enabled ? kTextColor : kDimmedColor);
    std::size_t lineStart = 0;
    for (const std::string& line : lines) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, line.c_str(), &te);
        const double left = align == Align::Center ? x + std::floor((width - te.x_advance) / 2) : x;
        cairo_move_to(cr, left, top + ascent);
        cairo_show_text(cr, line.c_str());
        if (underlined >= lineStart && underlined < lineStart + line.size()) {
            const std::size_t at = underlined - lineStart;
            cairo_text_extents_t before, letter;
            cairo_text_extents(cr, line.substr(0, at).c_str(), &before);
            cairo_text_extents(cr, line.substr(at, 1).c_str(), &letter);
            cairo_rectangle(cr, std::round(left + before.x_advance), top + ascent + 2,
                            std::max(1.0, std::round(letter.x_advance)), 1);
            cairo_fill(cr);
        }
        lineStart += line.size() + 1;
        top += lineHeight;
    }
    cairo_restore(cr);
}

void DrawField(cairo_t* cr, const Widget* w) {
    const double width = w->box.w, height = w->box.h;
    FillBox(cr, 0, 0, width, height, w->enabled ? kFieldColor : kWindowColor);
    FrameBox(cr, 0, 0, width, height, kBorderColor);
}

}  // namespace look
}  // namespace kit
