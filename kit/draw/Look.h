// The kit's own look: how panels, buttons, labels, text areas, text fields
// and windows appear.  One plain, clean look, drawn into the window's
// surface, so that a headless capture shows what a person would see.
#pragma once

#include <string>

#include "kit/objects/object.h"

namespace kit {

// Button styles (the "style" of a button in the resource file).
inline constexpr std::uint32_t kButtonPush = 0;
inline constexpr std::uint32_t kButtonCheck = 1;
inline constexpr std::uint32_t kButtonRadio = 2;

// Draws a widget's look (a window: its background and status line) in its
// port, within the port's clip.  User-drawn widgets ("widget") and panels
// draw nothing: what lies under them shows.
void DrawLook(Widget* w);

// The text a label shows: the part before "<NDSEP>" (the rest is help).
std::string ShownLabel(const std::string& label);

// Where a text field's text begins, from the field's left edge.
inline constexpr int kFieldTextInset = 3;

// Height of a window's status line.
inline constexpr int kStatusLineHeight = 18;

}  // namespace kit
