// The kit's own look: one plain, clean look, drawn into the window's
// surface, so that a headless capture shows what a person would see.  Each
// widget class draws itself (Widget::Draw) with these colours and pieces;
// this room draws only the window's own background and status line.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "kit/objects/object.h"

namespace kit {

// The text a label shows: the part before "<NDSEP>" (the rest is help).
std::string ShownLabel(const std::string& label);

// Where a text field's text begins, from the field's left edge.
inline constexpr int kFieldTextInset = 3;

// Height of a window's status line.
inline constexpr int kStatusLineHeight = 18;

// Draws a window's background and status line in its port.
void DrawWindowLook(Window* window);

namespace look {

struct Rgb {
    double r, g, b;
};

inline constexpr Rgb kWindowColor{0xEC / 255.0, 0xEC / 255.0, 0xEC / 255.0};
inline constexpr Rgb kFieldColor{1, 1, 1};
inline constexpr Rgb kBorderColor{0x8C / 255.0, 0x8C / 255.0, 0x8C / 255.0};
inline constexpr Rgb kFaceColor{0xE1 / 255.0, 0xE1 / 255.0, 0xE1 / 255.0};
inline constexpr Rgb kPressedColor{0xC4 / 255.0, 0xC4 / 255.0, 0xC4 / 255.0};
inline constexpr Rgb kTextColor{0, 0, 0};
inline constexpr Rgb kDimmedColor{0x8C / 255.0, 0x8C / 255.0, 0x8C / 255.0};
inline constexpr Rgb kLineColor{0xB4 / 255.0, 0xB4 / 255.0, 0xB4 / 255.0};
inline constexpr Rgb kSelectionColor{0xB4 / 255.0, 0xD5 / 255.0, 0xFF / 255.0};

// Draws in the widget's port, within its clip, in widget coordinates.
void InPort(Widget* w, const std::function<void(cairo_t*)>& draw);

void Set(cairo_t* cr, const Rgb& c);
void FillBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c);
// A one-pixel frame just inside the box.
void FrameBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c);
// The widget's font, or the kit's default font.
const Font* FontOf(const Widget* w);

// The distance between the lines of ShowText in the font (the default
// font when none), and in the font set on a context.
double LineHeight(const Font* font);
double LineHeightIn(cairo_t* cr);

enum class Align { Left, Center };

// One or more lines of text in a box: left or centred, at the top or
// centred vertically; dimmed when the widget is disabled.  The letter at
// `underlined` (a place in the text) is underlined: a keyboard mark.
void ShowText(cairo_t* cr, const Widget* w, const std::string& text, double x, double y, double width,
              double height, Align align, bool middle, std::size_t underlined = std::string::npos);

// An empty field: white (the window's colour when disabled) in a frame.
void DrawField(cairo_t* cr, const Widget* w);

}  // namespace look
}  // namespace kit
