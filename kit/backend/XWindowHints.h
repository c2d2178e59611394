// What the X window manager is told about a window beyond what SDL says:
// a modal dialog's state, a resizable window's smallest size.  Nothing
// happens on other video drivers.
#pragma once

struct SDL_Window;

namespace kit {

// Marks a window that is not mapped yet as modal for the window it is
// transient for (_NET_WM_STATE_MODAL), so that the window manager keeps it
// above that window and sends clicks there to it.
void MarkModalBeforeMapping(SDL_Window* window);
// Tells the window manager the smallest size a person may give a resizable
// window that is not mapped yet.  (SDL's own call also moves, resizes and
// raises the unmapped window, after which Openbox at times never maps it.)
void SetMinimumSizeHint(SDL_Window* window, int width, int height);

}  // namespace kit
