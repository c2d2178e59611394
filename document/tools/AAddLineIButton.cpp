/*
 * Sets the button's frame pen from its value, both at a click and whenever the look is refreshed,
 * so the chosen kind of line stays visible.
 */
#include "document/tools/AAddLineIButton.h"

#include <new>

#include "framework/AKitResources.h"
#include "kit/objects/wgt.h"

namespace {

AOIWidget* CreateAddLineIButton(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) AAddLineIButton(nextHandler, parent, child);
}

const AWidgetClassRegistrar gRegistered("AddLineIButton", &CreateAddLineIButton);

}  // namespace

// Any value other than 0 counts as row lines.
int AAddLineIButton::ValuePen() { return GetValue() != 0 ? kRowLinesPen : kColumnLinesPen; }

void AAddLineIButton::Click(int code) {
    if (fKitWidget != nullptr) {
        const APen pen = APen::APenById(ValuePen());
        WGT_SetPen(fKitWidget, pen.Get());
    }
    AToolButton::Click(code);
}

void AAddLineIButton::UpdateLook() {
    // The base look goes first, so that the pen set below is the last one applied.
    AToolButton::UpdateLook();
    if (fKitWidget == nullptr || IsSelected() == 0 || !WGT_IsEnabled(fKitWidget)) return;
    const APen pen = APen::APenById(ValuePen());
    WGT_SetPen(fKitWidget, pen.Get());
}
