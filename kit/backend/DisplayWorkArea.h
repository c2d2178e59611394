// The work area of the SDL display: where a window's own area may lie so
// that the window shows whole, the frame the window manager draws around
// it included.
#pragma once

#include "kit/draw/Geometry.h"

namespace kit {

// The screen less the desktop's panels (the display's usable bounds), less
// the largest frame the window manager has drawn around one of the
// display's windows since it started; the whole screen of 1280x1024 while
// SDL is not running.
Rect DisplayWorkArea();

}  // namespace kit
