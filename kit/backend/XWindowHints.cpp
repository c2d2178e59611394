/*
 * Writes and reads window properties and positions through the Xlib display and window id that SDL
 * reports. Each function first asks SDL for those handles and gives up before any X call when the
 * window is null or not on X11.
 */
#include "kit/backend/XWindowHints.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kit {

void MarkModalBeforeMapping(SDL_Window* window) {
    if (!window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    // Appending keeps the states already in the property, which a replace would drop.
    XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&modal), 1);
    XFlush(display);
}

bool WindowScreenPosition(SDL_Window* window, int& x, int& y) {
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    XSync(display, False);
    ::Window child = 0;
    // Translates the window's origin (0, 0) to root coordinates, which holds even when a window
    // manager has put the window inside a frame and its own x and y are relative to that.
    return XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &x, &y, &child) !=
           0;
}

bool WindowFrameExtents(SDL_Window* window, FrameExtents& extents) {
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    // True asks for an existing atom only: None means that nothing on this server has named the
    // property yet.
    const Atom name = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (name == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, info.info.x11.window, name, 0, 4, False, XA_CARDINAL, &type, &format,
                                         &count, &after, &data) == Success;
    // Success alone proves little: a window without the property also gives Success, with type
    // None and count 0.
    const bool whole = read && data && type == XA_CARDINAL && format == 32 && count == 4;
    if (whole) {
        // Format 32 comes as longs, whatever their size.
        const auto* values = reinterpret_cast<const long*>(data);
        extents = FrameExtents{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
    }
    // Freed outside the branch above, since Xlib also allocates for a property of the wrong type
    // or length.
    if (data) XFree(data);
    return whole;
}

}  // namespace kit
