/*
 * Runs the caller's work in an open dialog; the normal close stands outside the try, so its own
 * error cannot cause a second close.
 */
#include "framework/DialogFrame.h"

#include "framework/ADialogBox.h"

void WithOpenDialog(ADialogBox& dialog, const std::function<void(ADialogBox&)>& body) {
    try {
        dialog.OpenWindow();
        body(dialog);
    } catch (...) {
        dialog.Close(0);
        throw;
    }
    dialog.Close(0);
}
