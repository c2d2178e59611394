// Showing a window on X11 without waiting for ever.  SDL's own show waits
// for the server to map the window with no bound, and a window manager that
// loses the map request (one still starting, one that hangs) would keep the
// program waiting: this maps the window and waits a bounded time.
#pragma once

struct SDL_Window;

namespace kit {

enum class MapWait {
    Mapped,    // the window is mapped
    TimedOut,  // asked, but not mapped within the bound: it shows when the window manager maps it
    NotX11,    // not an X11 window: SDL's own show is the way
};

// How long a window may take to be mapped before the program goes on.
inline constexpr int kMapWaitMs = 2000;

// Asks the X server to map the window (raised) and waits for it to be
// mapped, at most `timeoutMs`.
MapWait MapAndWait(SDL_Window* window, int timeoutMs = kMapWaitMs);

}  // namespace kit
