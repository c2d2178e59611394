// Help mode of a window.  While it lasts the window shows the help cursor;
// a press on one of its controls shows the control's help text (the part of
// its label after "<NDSEP>", or of the nearest panel around it that has
// one) in the window's status line instead of acting; no pointer, key or
// menu input reaches the window, and Escape ends the mode.
#pragma once

#include "kit/objects/object.h"

// Begins help mode in the widget's window.
void WGT_DefActivateHelp(kit::Widget* port);
// Ends help mode in the widget's window (nothing when it is not on).
void WGT_DefDeactivateHelp(kit::Widget* port);
bool WGT_IsHelpActive(kit::Widget* port);
