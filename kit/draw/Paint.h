// The draw pass of an update: the part of a window waiting to be drawn is
// drawn by the window and by every shown widget in it, each told 109 (whose
// default handling draws the kit's look) with its port clipped to that part.
#pragma once

#include "kit/objects/object.h"

namespace kit {

// Draws `area` (window coordinates) of the window: the window first, then
// its widgets, parents before children and children in order, so that later
// ones lie on top.  Each is told 109 with its port clipped to the area.
// Widgets that are hidden, or lie outside the area, are not told.  Last, the
// painter of menu bars draws the window's bar and the menus open on it.
void PaintWindow(Window* window, const Rect& area);

// The same for the window's whole invalid area, part by part; the area is
// then empty.
// Answers whether there was anything to draw.
bool PaintInvalid(Window* window);

// What draws a window's menu bar and its open menus into the window's
// surface, over everything else; the widget room installs it.
using BarPainter = void (*)(Window* window);
void InstallBarPainter(BarPainter painter);

}  // namespace kit
