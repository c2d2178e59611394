// IBUT_ icon buttons.  An icon button holds a list of icons and a value, the
// index of the icon it shows.  The resource file names the icons in the
// button's text, blank-separated, as icons of the button's own module:
//     iconbutton Arrow*ToolButton box 0 0 28 28 text "iArrow iArrowPop"
// Buttons with more than two icons hold them in pairs, one pair a variant:
// the even index is the normal picture, the odd index the picture shown in
// the pop-up of the variants.  Each icon has an enabled state of its own.
#pragma once

#include "kit/core/array.h"
#include "kit/objects/object.h"

#include <string>
#include <vector>

namespace kit {

// Its default handling of a press follows the pointer until the button
// comes up; released over the enabled button, the button is told 150
// (activation).  It draws the icon that its value picks on its background
// colour (the pressed colour while selected), framed with its pen in its
// foreground colour; a button that holds variants to choose from shows a
// small triangle in its bottom right corner, as drawing programs mark them.
class IconButton : public Widget {
public:
    IconButton();
    ~IconButton() override;
    void Draw() override;
    std::intptr_t HandleInput(int code) override;

    // The icons, loaded from the text on first use.
    Array& Icons();
    std::vector<std::string>& Names();
    std::vector<bool>& Enabled();
    bool selected = false;
    bool variantMark = false;

private:
    void Load();
    bool loaded_ = false;
    Array icons_;
    std::vector<std::string> names_;
    std::vector<bool> enabled_;
};

}  // namespace kit

// The button's icon array: the first word is the count; each element holds
// a kit::Icon* (ARRAY_GenGetI gives its address).  None for another widget.
kit::Array* IBUT_GetIcons(kit::Widget* button);
std::int32_t IBUT_GetValue(kit::Widget* button);
// Shows the icon with that index (values outside the list are kept but show nothing).
void IBUT_SetValue(kit::Widget* button, std::int32_t value);
// The pressed look.
void IBUT_Select(kit::Widget* button);
void IBUT_Unselect(kit::Widget* button);
bool IBUT_IsSelected(kit::Widget* button);
// The corner mark of a button whose variants can be chosen.
void IBUT_SetVariantMark(kit::Widget* button, bool shown);
bool IBUT_HasVariantMark(kit::Widget* button);
// The resource name of icon `index` ("" outside the list).
std::string IBUT_GetIconName(kit::Widget* button, int index);
// The enabled state of one icon (every icon starts enabled).
void IBUT_SetIconEnabled(kit::Widget* button, int index, bool enabled);
bool IBUT_IsIconEnabled(kit::Widget* button, int index);
