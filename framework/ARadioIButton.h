// Icon buttons of a group in which one member is selected: every member is
// a dependent of the group's superview, so one announcement of update 150
// by the superview, with the activated member as data, deselects the others.
#pragma once

#include "framework/AIButton.h"

class ARadioIButton : public AIButton {
public:
    // Makes the button and its superview dependents of each other.
    ARadioIButton(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget);
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;
};
