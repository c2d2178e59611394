#include "kit/draw/Look.h"

#include <cmath>

#include "kit/draw/WindowSurface.h"
#include "kit/widgets/ted.h"

namespace kit {
namespace {

struct Rgb {
    double r, g, b;
};

constexpr Rgb kWindowColor{0xEC / 255.0, 0xEC / 255.0, 0xEC / 255.0};
constexpr Rgb kFieldColor{1, 1, 1};
constexpr Rgb kBorderColor{0x8C / 255.0, 0x8C / 255.0, 0x8C / 255.0};
constexpr Rgb kFaceColor{0xE1 / 255.0, 0xE1 / 255.0, 0xE1 / 255.0};
constexpr Rgb kPressedColor{0xC4 / 255.0, 0xC4 / 255.0, 0xC4 / 255.0};
constexpr Rgb kTextColor{0, 0, 0};
constexpr Rgb kDimmedColor{0x8C / 255.0, 0x8C / 255.0, 0x8C / 255.0};
constexpr Rgb kLineColor{0xB4 / 255.0, 0xB4 / 255.0, 0xB4 / 255.0};
constexpr Rgb kSelectionColor{0xB4 / 255.0, 0xD5 / 255.0, 0xFF / 255.0};

void Set(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void FillBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c) {
    if (w <= 0 || h <= 0) return;
    Set(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// A one-pixel frame just inside the box.
void FrameBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c) {
    if (w <= 0 || h <= 0) return;
    Set(cr, c);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
}

const Font* FontOf(const Widget* w) { return w->font ? w->font : DefaultFont(); }

enum class Align { Left, Center };

// One or more lines of text in a box: left or centred, at the top or
// centred vertically.
void ShowText(cairo_t* cr, const Widget* w, const std::string& text, double x, double y,
              double width, double height, Align align, bool middle) {
    if (text.empty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    FontOf(w)->Apply(cr);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double ascent = std::ceil(fe.ascent), lineHeight = std::max(std::ceil(fe.height), ascent + std::ceil(fe.descent));
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back() += c;
    }
    const double block = lineHeight * double(lines.size());
    double top = middle ? y + std::floor((height - block) / 2) : y;
    Set(cr, w->enabled ? kTextColor : kDimmedColor);
    for (const std::string& line : lines) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, line.c_str(), &te);
        const double left = align == Align::Center ? x + std::floor((width - te.x_advance) / 2) : x;
        cairo_move_to(cr, left, top + ascent);
        cairo_show_text(cr, line.c_str());
        top += lineHeight;
    }
    cairo_restore(cr);
}

void DrawWindow(cairo_t* cr, Window* w) {
    const double width = w->box.w, height = w->box.h;
    FillBox(cr, 0, 0, width, height, kWindowColor);
    if (w->hasStatus) {
        const double top = height - kStatusLineHeight;
        FillBox(cr, 0, top, width, 1, kLineColor);
        ShowText(cr, w, w->statusText, 4, top + 1, width - 8, kStatusLineHeight - 1, Align::Left, true);
    }
}

void DrawField(cairo_t* cr, Widget* w, const std::string& text) {
    const double width = w->box.w, height = w->box.h;
    FillBox(cr, 0, 0, width, height, w->enabled ? kFieldColor : kWindowColor);
    FrameBox(cr, 0, 0, width, height, kBorderColor);
    ShowText(cr, w, text, kFieldTextInset, 1, width - 2 * kFieldTextInset, height - 2, Align::Left, true);
}

// The selection (or the insertion point) of the text field that has its
// window's keyboard focus, under and beside its text.
void DrawFieldSelection(cairo_t* cr, TextField* field) {
    Window* window = field->GetWindow();
    if (!window || window->focus != field || !field->enabled) return;
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    const double width = field->box.w, height = field->box.h;
    cairo_save(cr);
    cairo_rectangle(cr, 1, 1, width - 2, height - 2);
    cairo_clip(cr);
    FontOf(field)->Apply(cr);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double lineHeight = std::max(std::ceil(fe.height), std::ceil(fe.ascent) + std::ceil(fe.descent));
    const double top = 1 + std::floor((height - 2 - lineHeight) / 2);
    const auto xAt = [&](std::int32_t position) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, field->text.substr(0, static_cast<std::size_t>(position)).c_str(), &te);
        return kFieldTextInset + std::round(te.x_advance);
    };
    if (start == end) {
        Set(cr, kTextColor);
        cairo_rectangle(cr, xAt(start), top, 1, lineHeight);
        cairo_fill(cr);
    } else {
        const double left = xAt(start);
        FillBox(cr, left, top, xAt(end) - left, lineHeight, kSelectionColor);
    }
    cairo_restore(cr);
}

void DrawButton(cairo_t* cr, Widget* w) {
    const double width = w->box.w, height = w->box.h;
    const std::string label = ShownLabel(w->label);
    if (w->style == kButtonCheck || w->style == kButtonRadio) {
        const double size = std::min(13.0, height);
        const double top = std::floor((height - size) / 2);
        if (w->style == kButtonCheck) {
            FillBox(cr, 0, top, size, size, kFieldColor);
            FrameBox(cr, 0, top, size, size, kBorderColor);
            if (w->value) {
                Set(cr, w->enabled ? kTextColor : kDimmedColor);
                cairo_set_line_width(cr, 2);
                cairo_move_to(cr, 3, top + size / 2);
                cairo_line_to(cr, size / 2 - 0.5, top + size - 3.5);
                cairo_line_to(cr, size - 3, top + 3);
                cairo_stroke(cr);
            }
        } else {
            Set(cr, kFieldColor);
            cairo_arc(cr, size / 2, top + size / 2, size / 2 - 0.5, 0, 2 * M_PI);
            cairo_fill_preserve(cr);
            Set(cr, kBorderColor);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            if (w->value) {
                Set(cr, w->enabled ? kTextColor : kDimmedColor);
                cairo_arc(cr, size / 2, top + size / 2, size / 4, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        }
        ShowText(cr, w, label, size + 5, 0, width - size - 5, height, Align::Left, true);
        return;
    }
    FillBox(cr, 0, 0, width, height, w->value ? kPressedColor : kFaceColor);
    FrameBox(cr, 0, 0, width, height, kBorderColor);
    ShowText(cr, w, label, 2, 1, width - 4, height - 2, Align::Center, true);
}

}  // namespace

std::string ShownLabel(const std::string& label) {
    const std::size_t sep = label.find("<NDSEP>");
    return sep == std::string::npos ? label : label.substr(0, sep);
}

void DrawLook(Widget* w) {
    if (!w) return;
    Port* port = PortOf(w);
    const std::string& kind = w->ClassName();
    port->Custom([&](cairo_t* cr) {
        if (Window* window = w->AsWindow()) {
            DrawWindow(cr, window);
        } else if (kind == "textarea") {
            ShowText(cr, w, w->text.empty() ? ShownLabel(w->label) : w->text, 0, 0, w->box.w,
                     w->box.h, Align::Left, false);
        } else if (kind == "textfield") {
            auto* field = dynamic_cast<TextField*>(w);
            DrawField(cr, w, std::string());
            if (field) DrawFieldSelection(cr, field);
            ShowText(cr, w, w->text, kFieldTextInset, 1, w->box.w - 2 * kFieldTextInset, w->box.h - 2,
                     Align::Left, true);
        } else if (kind == "button") {
            DrawButton(cr, w);
        } else if (kind == "separator") {
            FillBox(cr, 0, 0, w->box.w, w->box.h, kLineColor);
        } else if (kind == "listbox" || kind == "combo" || kind == "scrollarea" ||
                   kind == "chart" || kind == "overview") {
            DrawField(cr, w, std::string());
        }
    });
}

}  // namespace kit
