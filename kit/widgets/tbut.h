// TBUT_ text buttons: push buttons, check boxes and radio buttons (the look
// comes from the resource's style).  A check box or radio button is
// selected while its value is not 0; radio groups are kept by the program.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>
#include <string>

namespace kit {

// A text button.  Its default handling of a press follows the pointer until
// the button comes up; released over the button, a check box (style 1)
// toggles, a radio button (style 2) becomes selected, and the button is told
// 150 (activation); Space does the same for a check box or radio button that
// has the keyboard focus, which it shows with a dotted frame.  "&" in the label marks the letter that Alt and the
// letter press the button by (drawn underlined; "&&" is an ampersand).
class TextButton : public Widget {
public:
    TextButton();
    void Draw() override;
    std::intptr_t HandleInput(int code) override;
    bool TakeMnemonic(int ch) override;

private:
    // A click: the check box toggles, the radio button is selected, and the
    // button is told 150.
    void Press();
};

// Button styles (the "style" of a button in the resource file).
inline constexpr std::uint32_t kButtonPush = 0;
inline constexpr std::uint32_t kButtonCheck = 1;
inline constexpr std::uint32_t kButtonRadio = 2;
// A push button that Return presses in its dialog: drawn with a dark frame.
inline constexpr std::uint32_t kButtonDefault = 3;

}  // namespace kit

void TBUT_SetSelected(kit::Widget* button, int selected);
int TBUT_IsSelected(kit::Widget* button);
void TBUT_SetLabel(kit::Widget* button, const std::string& label);
std::string TBUT_GetLabel(kit::Widget* button);
