// TBUT_ text buttons: push buttons, check boxes and radio buttons (the look
// comes from the resource's style).  A check box or radio button is
// selected while its value is not 0; radio groups are kept by the program.
#pragma once

#include "kit/objects/object.h"

#include <string>

namespace kit {

// A text button.  Its default handling of a press follows the pointer until
// the button comes up; released over the button, a check box (style 1)
// toggles, a radio button (style 2) becomes selected, and the button is told
// 150 (activation).
class TextButton : public Widget {
public:
    TextButton();
    std::intptr_t DefaultNotify(int code) override;
};

}  // namespace kit

void TBUT_SetSelected(kit::Widget* button, int selected);
int TBUT_IsSelected(kit::Widget* button);
void TBUT_SetLabel(kit::Widget* button, const std::string& label);
std::string TBUT_GetLabel(kit::Widget* button);
