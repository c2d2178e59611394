// An overlay kind's settings dialog of "OverlayMod", open while the object
// lives and closed when it goes, however the kind's InfoDialog ends.
#pragma once

class ADialogBox;

class AOverlayKindDialog {
public:
    explicit AOverlayKindDialog(const char* resourceName);
    ~AOverlayKindDialog();
    AOverlayKindDialog(const AOverlayKindDialog&) = delete;
    AOverlayKindDialog& operator=(const AOverlayKindDialog&) = delete;

    ADialogBox* Get() const { return dialog_; }
    ADialogBox& operator*() const { return *dialog_; }
    ADialogBox* operator->() const { return dialog_; }

private:
    ADialogBox* dialog_;
};
