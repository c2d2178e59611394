/*
 * Asks the user for a point and has the layer show it. The command takes the drawing area from the
 * layer's scale manager, shows its ranges in a modal dialog and fills in the lower bounds as first
 * values. The dialog checks the typed values against the same area.
 */
#include "document/commands/AGotoPosCommand.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/Alerts.h"
#include "framework/base/NumberText.h"

namespace {

std::string RangeText(double from, double to) {
    return numtext::PrintFixed(from, 8, 2) + "..." + numtext::PrintFixed(to, 8, 2);
}

}  // namespace

AGotoPosDialog::AGotoPosDialog(ACommandHandler* nextHandler, const ARealRect& extent)
    : ADialogBox(nextHandler, 0, "LoomwrightMod", "dGotoPosDBox"), fExtent(extent) {}

int AGotoPosDialog::ValidateValues() {
    double x = 0.0;
    double y = 0.0;
    // Both fields must hold numbers; otherwise the range test is skipped and the alert appears.
    const bool numbers = GetFieldReal("X", x) != 0 && GetFieldReal("Y", y) != 0;
    // For an area that starts at 10 and is 90 wide, x may be 10 or 100 but not 100.5.
    if (numbers && x >= fExtent.x && x <= fExtent.x + fExtent.width && y >= fExtent.y &&
        y <= fExtent.y + fExtent.height) {
        return 1;
    }
    InfoAlert("Please type numbers within the valid range");
    return 0;
}

AGotoPosCommand::AGotoPosCommand(std::int32_t number, ALayer* layer) : fLayer(layer) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, false, false, next);
}

void AGotoPosCommand::DoIt() {
    if (fLayer == nullptr || fLayer->GetScaleManager() == nullptr) return;
    const ARealRect extent = fLayer->GetScaleManager()->GetDrawingArea();
    // Closing the dialog frees it.
    auto* dialog = new AGotoPosDialog(nullptr, extent);
    dialog->OpenWindow();
    dialog->SetAreaText("xRange", RangeText(extent.x, extent.x + extent.width));
    dialog->SetFieldReal("X", extent.x);
    dialog->SetAreaText("yRange", RangeText(extent.y, extent.y + extent.height));
    dialog->SetFieldReal("Y", extent.y);
    const int answer = dialog->RunModal();
    double x = extent.x;
    double y = extent.y;
    // The fields must be read before Close, which frees the dialog.
    dialog->GetFieldReal("X", x);
    dialog->GetFieldReal("Y", y);
    dialog->Close(0);
    // The values are read after a cancel too, but only a nonzero answer uses them.
    if (answer != 0) fLayer->ShowPosition(ARealPoint(x, y), 1);
}
