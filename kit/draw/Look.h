// The kit's looks, drawn into the window's surface, so that a headless
// capture shows what a person would see.  Each widget class draws itself
// (Widget::Draw) with these colours and pieces, which follow the current
// look; this room draws only the window's own background and status line.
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

// The looks of the kit (DSPLY_SetLook): 0 Macintosh, the kit's own plain
// look and the one it starts in; 1 Windows, 2 Windows 95, 3 Motif, 4
// Presentation Manager, 5 Native.  Each has its own colours; the Windows,
// Windows 95, Motif and Presentation Manager looks frame buttons and panels
// raised and fields sunken, with a light and a shadow edge, where the
// others draw one flat line.
inline constexpr int kFirstLook = 0;
inline constexpr int kLastLook = 5;
inline constexpr int kStartLook = 0;
void SetCurrentLook(int look);
int CurrentLook();

// The colours a look gives each part of a widget.
enum class Role { Window, Field, Border, Face, Pressed, Text, Dimmed, Line, Selection, Light, Shadow, Thumb, Count };
Rgb ColorOf(Role role);
bool Bevelled();

// A colour of the current look: it reads the look each time it is used.
struct LookColor {
    Role role;
    operator Rgb() const { return ColorOf(role); }
};

inline constexpr LookColor kWindowColor{Role::Window};
inline constexpr LookColor kFieldColor{Role::Field};
inline constexpr LookColor kBorderColor{Role::Border};
inline constexpr LookColor kFaceColor{Role::Face};
inline constexpr LookColor kPressedColor{Role::Pressed};
inline constexpr LookColor kTextColor{Role::Text};
inline constexpr LookColor kDimmedColor{Role::Dimmed};
inline constexpr LookColor kLineColor{Role::Line};
inline constexpr LookColor kSelectionColor{Role::Selection};
// A scroll bar's thumb.
inline constexpr LookColor kThumbColor{Role::Thumb};

// Draws in the widget's port, within its clip, in widget coordinates.
void InPort(Widget* w, const std::function<void(cairo_t*)>& draw);

void Set(cairo_t* cr, const Rgb& c);
void FillBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c);
// A one-pixel frame just inside the box.
void FrameBox(cairo_t* cr, double x, double y, double w, double h, const Rgb& c);
// The same in a colour of the look; a bevelled look draws the border's
// frame raised (light above and left, shadow below and right).
void FrameBox(cairo_t* cr, double x, double y, double w, double h, LookColor c);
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

// An empty field: white (the window's colour when disabled) in a frame,
// sunken in a bevelled look.
void DrawField(cairo_t* cr, const Widget* w);

}  // namespace look
}  // namespace kit
