/*
 * Builds the wrapper tree below a kit panel by handing the children to WrapKitChild; a child whose
 * creator attaches a panel wrapper goes one level deeper in the same way. A lookup by index
 * answers null both for a missing child and for one without a wrapper.
 */
#include "framework/AOIPanel.h"

#include "kit/objects/wgt.h"

namespace {

const AWidgetClassRegistrar gRegisterPanel("Panel", &CreatePanelWrapper<AOIPanel>);

}  // namespace

std::uint32_t AOIPanel::TypeCode() const { return kTypeCode; }

void AOIPanel::AttachChildren(ACommandHandler* nextHandler, AView* superView, kit::Widget* panel) {
    // The panel comes first, because WrapKitChild reads the next handler for the children from
    // this wrapper.
    AttachKitWidget(nextHandler, superView, panel);
    if (fKitWidget == nullptr) return;
    // The count is asked again each time: a wrapper may add children.
    for (int i = 0; i < PANEL_GetNumChildren(fKitWidget); ++i) {
        WrapKitChild(PANEL_GetNthChild(fKitWidget, i), this);
    }
}

AOIWidget* AOIPanel::GetChildWrapper(int index) {
    if (fKitWidget == nullptr) return nullptr;
    kit::Widget* child = PANEL_GetNthChild(fKitWidget, index);
    return child != nullptr ? dynamic_cast<AOIWidget*>(WrapperOf(child)) : nullptr;
}
