/*
 * Rings the X server's bell over a lazily opened connection; Close nulls the pointer, so a later
 * Ring connects afresh.
 */
#include "kit/backend/XBell.h"

#include <X11/Xlib.h>

namespace kit {

bool XBell::Ring() {
    if (!display_) display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    ::XBell(static_cast<Display*>(display_), 0);
    XFlush(static_cast<Display*>(display_));
    return true;
}

void XBell::Close() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
    display_ = nullptr;
}

}  // namespace kit
