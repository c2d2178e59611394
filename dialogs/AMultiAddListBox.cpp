/*
 * Provides a list box that allows several selected rows and registers it under the class name
 * "MAListBox".
 */
#include "dialogs/AMultiAddListBox.h"

#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <new>

namespace {

AOIWidget* CreateMultiAddListBox(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) AMultiAddListBox(nextHandler, parent, child);
}

const AWidgetClassRegistrar sRegistrar("MAListBox", &CreateMultiAddListBox);

}  // namespace

AMultiAddListBox::AMultiAddListBox(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list) {
    // The flag is added to those already set, so the list's other selection settings stay.
    LBOX_SetSelFlags(list, LBOX_GetSelFlags(list) | kit::kSelMultiple);
}

AMultiAddListBox::~AMultiAddListBox() = default;
