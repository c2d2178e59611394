/*
 * Wraps kit widgets of the class "CommandButton", whose factory is registered during static
 * initialisation, colours their icons by enabled state, and hands a click on to the tool manager
 * with the stored command name.
 */
#include "framework/ACommandButton.h"

#include "framework/AToolManager.h"
#include "kit/objects/wgt.h"

namespace {

AOIWidget* CreateCommandButton(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                               std::intptr_t) {
    return new ACommandButton(nextHandler, parent, child);
}

const AWidgetClassRegistrar gRegisterCommandButton("CommandButton", &CreateCommandButton);

}  // namespace

void ACommandButton::SetEnabled(int enabled) {
    if (fKitWidget != nullptr) {
        WGT_SetFgColor(fKitWidget, (enabled != 0 ? EnabledIconForeground() : DimmedIconForeground()).Get());
        WGT_SetBgColor(fKitWidget, (enabled != 0 ? EnabledIconBackground() : DimmedIconBackground()).Get());
    }
    AIButton::SetEnabled(enabled);
}

void ACommandButton::Click(int) {
    // A button without a target ignores the click.
    if (fTarget != nullptr) fTarget->RunCommandButton(fCommandName);
}
