#include "kit/backend/XMapWait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace kit {

MapWait MapAndWait(SDL_Window* window, int timeoutMs) {
    if (!window) return MapWait::NotX11;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return MapWait::NotX11;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    const auto mapped = [&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, xwindow, &attributes) != 0 && attributes.map_state != IsUnmapped;
    };
    if (mapped()) return MapWait::Mapped;
    XMapRaised(display, xwindow);
    XFlush(display);
    // The map request goes to the window manager, when there is one; the
    // attributes answer once the window is mapped.  Polling them leaves the
    // events in the queue for SDL.
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        if (mapped()) return MapWait::Mapped;
        if (static_cast<int>(SDL_GetTicks() - start) >= timeoutMs) return MapWait::TimedOut;
        SDL_Delay(5);
    }
}

}  // namespace kit
