/*
 * Plays the person at the desktop: moves, clicks and keys go to the X server over a connection
 * separate from SDL's. Open must succeed first, since the other methods use the connection and the
 * loaded XTEST functions unchecked. Pointer warps wait for the server to handle them, while clicks
 * and keys are only flushed, so a caller has to poll for their effect.
 */
#include "Xvfb.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace kit::testsupport {

bool FakeInput::Open(const std::string& display, std::string* why) {
    library_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        if (why) *why = "libXtst.so.6 cannot be loaded";
        return false;
    }
    motion_ = reinterpret_cast<decltype(motion_)>(dlsym(library_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<decltype(button_)>(dlsym(library_, "XTestFakeButtonEvent"));
    key_ = reinterpret_cast<decltype(key_)>(dlsym(library_, "XTestFakeKeyEvent"));
    display_ = XOpenDisplay(display.c_str());
    // What did open stays in the members, for the destructor to release.
    if (!motion_ || !button_ || !key_ || !display_) {
        if (why) *why = "the display " + display + " or the XTEST functions cannot be reached";
        return false;
    }
    return true;
}

FakeInput::~FakeInput() {
    // The connection closes before the library goes, as libXtst may have hooked its own code into
    // that closing.
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
    if (library_) dlclose(library_);
}

bool FakeInput::ShowsSdlWindow(std::uint32_t sdlWindowId, Point at) {
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    // SDL reads the version the caller was built with from here, so it is filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    Display* x = static_cast<Display*>(display_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, info.info.x11.window, &attributes) == 0 || attributes.map_state != IsViewable) return false;
    int screenX = 0;
    int screenY = 0;
    ::Window child = 0;
    // A window manager may put the window inside a frame, so its corner is translated to root
    // coordinates before it is compared.
    XTranslateCoordinates(x, info.info.x11.window, DefaultRootWindow(x), 0, 0, &screenX, &screenY, &child);
    return screenX == at.x && screenY == at.y;
}

void FakeInput::MapAWindowNobodyMade() {
    Display* x = static_cast<Display*>(display_);
    XMapWindow(x, 0x3fffffe);
    XSync(x, False);
}

void FakeInput::MovePointer(int x, int y) {
    Display* d = static_cast<Display*>(display_);
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    XSync(d, False);
}

void FakeInput::Click(int x, int y, int count) {
    motion_(display_, -1, x, y, 0);
    for (int i = 0; i < count; ++i) {
        // Press, then release: a count of 2 sends down, up, down, up with no delay.
        button_(display_, 1, 1, 0);
        button_(display_, 1, 0, 0);
    }
    XFlush(static_cast<Display*>(display_));
}

void FakeInput::Key(unsigned long keysym) {
    // Only the key itself is pressed, no Shift: a capital's keysym types the small letter.
    const unsigned code = XKeysymToKeycode(static_cast<Display*>(display_), keysym);
    key_(display_, code, 1, 0);
    key_(display_, code, 0, 0);
    XFlush(static_cast<Display*>(display_));
}

}  // namespace kit::testsupport
