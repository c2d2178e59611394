/*
 * Asks for one whole number between two bounds: opening shows the bounds, and validation keeps the
 * typed number for GetNumber only if it lies within them, both ends included.
 */
#include "meshlayers/AGotoElemNodeDialog.h"

#include "framework/Alerts.h"

AGotoElemNodeDialog::AGotoElemNodeDialog(const std::string& title, std::int32_t minimum, std::int32_t maximum)
    : ADialogBox(nullptr, 0, "Mesh", "dGotoDBox"), title_(title), minimum_(minimum), maximum_(maximum),
      number_(minimum) {}

void AGotoElemNodeDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    SetAreaText("Title", title_);
    SetAreaText("Range", std::to_string(minimum_) + "..." + std::to_string(maximum_));
    SetFieldInteger("Num", minimum_);
    // The number is typed at once: the field has the keys, its text selected.
    FocusNextField(1);
}

int AGotoElemNodeDialog::ValidateValues() {
    std::int32_t typed = 0;
    if (GetFieldInteger("Num", typed) == 0 || typed < minimum_ || typed > maximum_) {
        InfoAlert(kOutOfRange);
        return 0;
    }
    // Until an entry passes, number_ stays at the minimum set by the constructor.
    number_ = typed;
    return 1;
}
