// The surface of a top-level window and the ports of its widgets.
#pragma once

#include "kit/draw/CairoSurface.h"
#include "kit/draw/Port.h"
#include "kit/objects/object.h"

namespace kit {

// The pixels a window's widgets draw into.
struct WindowSurface : Surface {
    CairoSurface pixels;
    // Something was drawn that the display has not been given yet.
    bool unshown = false;
};

// Colours of the kit's own look (opaque ARGB).
inline constexpr std::uint32_t kLookWindow = 0xFFECECEC;

// The window's surface, made (filled with the window colour) when it has
// none or when the window's size changed.  It holds the whole frame: the
// menu bar (detail::MenuBarHeight high, at the top) above the client area.
CairoSurface* SurfaceOf(Window* window);

// Where a widget draws: its window's surface, its origin there and the
// part of the surface it covers (cut by its parents; empty when it or a
// parent is invisible).  No surface for a widget outside every window.
PortTarget TargetOf(Widget* w);

// While a widget is printed, it and everything in it draw on the printed
// page instead of their window: the target describes the page (the widget's
// origin on it, the part that may be drawn, where that lies on the device).
// A null target ends the redirection.
void RedirectToPrint(Widget* w, const PortTarget* target);

// Moves the pixels of `area` (surface units) of the window's surface by
// (dx, dy) within that area, as a scroll moves what is already drawn: what
// would leave the area is dropped, and the part uncovered keeps its old
// pixels for the caller to draw again.  Answers false, moving nothing, when
// the window has no surface yet or the area does not lie inside it.
bool MoveSurfaceArea(Window* window, const Rect& area, int dx, int dy);

// Whether something was drawn in the window since the display was last given
// its picture; the mark is taken away.
bool TakeUnshownDrawing(Window* window);

// The widget's port, made on first use.
Port* PortOf(Widget* w);

}  // namespace kit
