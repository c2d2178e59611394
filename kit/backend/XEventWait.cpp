#include "kit/backend/XEventWait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cassert>

namespace kit {

void* XConnectionOf(SDL_Window* window) {
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

void WaitForXEvent(void* connection, int timeoutMs) {
    assert(connection);
    Display* display = static_cast<Display*>(connection);
    // Events already read wait in Xlib's queue, where the socket does not
    // show them.
    if (XPending(display) > 0) return;
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    // An interrupted wait ends early: the caller looks and waits again.
    ::poll(&socket, 1, std::max(0, timeoutMs));
}

}  // namespace kit
