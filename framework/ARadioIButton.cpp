/*
 * An icon button that gives up its selection when another member of its group is activated,
 * created by widget class name through the registrar.
 */
#include "framework/ARadioIButton.h"

namespace {

// The superview's announcement that one member of a group was activated.
constexpr std::int32_t kMemberActivated = 150;

AOIWidget* CreateRadioIButton(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                              std::intptr_t) {
    return new ARadioIButton(nextHandler, parent, child);
}

const AWidgetClassRegistrar gRegisterRadioIButton("RadioIButton", &CreateRadioIButton);

}  // namespace

ARadioIButton::ARadioIButton(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget)
    : AIButton(nextHandler, superView, widget, 0) {
    if (superView != nullptr) {
        // The links run both ways, so each side hears the other's changes; a button without a
        // superview joins no group.
        superView->AddDependent(this);
        AddDependent(superView);
    }
}

void ARadioIButton::Update(std::int32_t what, AObject* sender, AChangeData data) {
    // Members are told apart by address: when B of A, B and C is activated, A and C are deselected
    // and B is left alone.
    if (what == kMemberActivated && data != AsChangeData(this)) SetSelected(0);
    AIButton::Update(what, sender, data);
}
