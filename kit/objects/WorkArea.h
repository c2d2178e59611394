// Where the program's windows may lie so that they show whole: the work
// area.  Every frame the program gives a window (WIN_ConfigureAbsFrame,
// WIN_Configure, WIN_SetBox) is kept inside it.
#pragma once

#include <functional>

#include "kit/objects/object.h"

namespace kit {

// The work area for a window's frame (its area and menu bar): the whole
// screen of the backend in use, unless a display backend that knows more
// (the desktop's panels, the frame the window manager draws around a
// window) has installed its own answer.
Rect WorkArea();
// Installs the display's answer; an empty function puts back the default.
void SetWorkAreaSource(std::function<Rect()> source);

// The frame moved into the area: a frame that sticks out moves in, and one
// larger than the area keeps its top left corner at the area's.
Rect FitIntoArea(const Rect& frame, const Rect& area);

}  // namespace kit
