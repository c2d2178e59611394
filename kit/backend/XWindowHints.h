// What the X window manager is told about a window beyond what SDL says,
// and asked of it: a modal dialog's state, and where the window really lies
// on the screen.  Nothing happens on other video drivers.
#pragma once

struct SDL_Window;

namespace kit {

// Marks a window that is not mapped yet as modal for the window it is
// transient for (_NET_WM_STATE_MODAL), so that the window manager keeps it
// above that window and sends clicks there to it.
void MarkModalBeforeMapping(SDL_Window* window);

// Where the window's own area (its frame and title bar left out) lies on
// the screen now, as the X server says once it has done what it was asked;
// false on other video drivers.
bool WindowScreenPosition(SDL_Window* window, int& x, int& y);

// What the window manager draws around the window (_NET_FRAME_EXTENTS):
// its border left, right, above (title bar included) and below.  False
// where no window manager says so (none runs, or another video driver).
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
bool WindowFrameExtents(SDL_Window* window, FrameExtents& extents);

}  // namespace kit
