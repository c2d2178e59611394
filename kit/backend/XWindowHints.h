// What the X window manager is told about a window beyond what SDL says:
// a modal dialog's state.  Nothing happens on other video drivers.
#pragma once

struct SDL_Window;

namespace kit {

// Marks a window that is not mapped yet as modal for the window it is
// transient for (_NET_WM_STATE_MODAL), so that the window manager keeps it
// above that window and sends clicks there to it.
void MarkModalBeforeMapping(SDL_Window* window);

}  // namespace kit
