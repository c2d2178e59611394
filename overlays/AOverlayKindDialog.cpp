/*
 * Ties a dialog window to an object's lifetime: construction creates and opens it, destruction
 * closes it, and no delete is needed here.
 */
#include "overlays/AOverlayKindDialog.h"

#include "framework/ADialogBox.h"

namespace {

constexpr const char* kDialogModule = "OverlayMod";

}  // namespace

AOverlayKindDialog::AOverlayKindDialog(const char* resourceName)
    : dialog_(new ADialogBox(nullptr, 0, kDialogModule, resourceName)) {
    dialog_->OpenWindow();
}

// Closing the window frees the dialog.
AOverlayKindDialog::~AOverlayKindDialog() { dialog_->Close(0); }
