/*
 * Checks the two bounds typed into a dialog, and fills them in from the layer's automatic range on
 * request.
 */
#include "document/layers/AColorRangeDialog.h"

#include "document/layers/ALayer.h"
#include "framework/Alerts.h"

AColorRangeDialog::AColorRangeDialog(ACommandHandler* nextHandler, ALayer* layer)
    : ADialogBox(nextHandler, 0, "ColorsMod", "dMinMaxDBox"), fLayer(layer) {}

int AColorRangeDialog::ValidateValues() {
    double minimum = 0.0;
    double maximum = 0.0;
    // Equal bounds pass, such as 5 and 5.
    if (GetFieldReal("Max", maximum) != 0 && GetFieldReal("Min", minimum) != 0 && minimum <= maximum) return 1;
    InfoAlert("Please type valid numbers and make sure Minimum value is smaller than the Maximum value");
    return 0;
}

void AColorRangeDialog::AutoRange(AOIWidget*, std::intptr_t) {
    if (fLayer == nullptr) return;
    // The layer's present bounds go in first, so both variables hold its values before
    // GetAutoRange works on them.
    double minimum = fLayer->GetColorMinimum();
    double maximum = fLayer->GetColorMaximum();
    fLayer->GetAutoRange(minimum, maximum);
    SetFieldReal("Min", minimum);
    SetFieldReal("Max", maximum);
}
