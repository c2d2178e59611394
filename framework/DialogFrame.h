// The frame a dialog runs in: opened, used, closed however the use ends.
#pragma once

#include <functional>

class ADialogBox;

// Opens the dialog, runs the body with it and closes it (closing frees it);
// an error raised while opening or in the body closes the dialog and passes
// on.  The catch-and-rethrow stays: closing may raise, and a guard's
// destructor must not.
void WithOpenDialog(ADialogBox& dialog, const std::function<void(ADialogBox&)>& body);
