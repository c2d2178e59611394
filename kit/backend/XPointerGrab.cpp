#include "kit/backend/XPointerGrab.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace kit {
namespace {

// Whether an open menu holds the pointer.
bool gHeld = false;

using UngrabProc = int (*)(Display*, Time);

UngrabProc RealUngrab() {
    static const auto real = reinterpret_cast<UngrabProc>(dlsym(RTLD_NEXT, "XUngrabPointer"));
    return real;
}

bool X11Of(SDL_Window* window, Display** display, ::Window* xwindow) {
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

}  // namespace

bool GrabPointerFor(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return false;
    constexpr unsigned kMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const int answer =
        XGrabPointer(display, xwindow, True, kMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(display);
    gHeld = gHeld || answer == GrabSuccess;
    return answer == GrabSuccess;
}

void ReleasePointer(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    gHeld = false;
    if (!X11Of(window, &display, &xwindow)) return;
    if (const UngrabProc ungrab = RealUngrab()) ungrab(display, CurrentTime);
    XFlush(display);
}

std::optional<PointerPlace> PointerNow(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return std::nullopt;
    ::Window root = 0, child = 0;
    unsigned mask = 0;
    PointerPlace at;
    if (!XQueryPointer(display, xwindow, &root, &child, &at.screenX, &at.screenY, &at.x, &at.y, &mask))
        return std::nullopt;
    return at;
}

std::optional<OutsidePointer> PointerOutside(const SDL_SysWMmsg* message, SDL_Window* window) {
    if (!message || message->subsystem != SDL_SYSWM_X11 || !window) return std::nullopt;
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return std::nullopt;
    const XEvent& e = message->msg.x11.event;
    OutsidePointer out;
    switch (e.type) {
        case ButtonPress:
        case ButtonRelease:
            if (e.xbutton.window != xwindow) return std::nullopt;
            out.kind = e.type == ButtonPress ? OutsidePointer::Kind::Press : OutsidePointer::Kind::Release;
            out.button = static_cast<int>(e.xbutton.button);
            out.x = e.xbutton.x;
            out.y = e.xbutton.y;
            break;
        case MotionNotify:
            if (e.xmotion.window != xwindow) return std::nullopt;
            out.x = e.xmotion.x;
            out.y = e.xmotion.y;
            break;
        default:
            return std::nullopt;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (out.x >= 0 && out.y >= 0 && out.x < w && out.y < h) return std::nullopt;
    return out;
}

}  // namespace kit

// SDL 2 lets the pointer go whenever the pointer enters one of its windows
// (a grab moves it into the grabbing window, so a grab of its own undoes it
// at once), and whenever a window gains the keyboard.  While a menu holds
// the pointer, those releases are refused; the menu lets it go itself.
extern "C" int XUngrabPointer(Display* display, Time time) {
    if (kit::gHeld) return 1;
    const kit::UngrabProc ungrab = kit::RealUngrab();
    return ungrab ? ungrab(display, time) : 0;
}
