/*
 * Fills a kit combo box from a list of texts and reads the labels back from it.
 */
#include "framework/ASimpleCBoxView.h"

#include <new>

namespace {

AOIWidget* CreateSimpleCBoxView(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) ASimpleCBoxView(nextHandler, parent, child);
}

const AWidgetClassRegistrar gSimpleCBoxClass("SimpleCBox", &CreateSimpleCBoxView);

}  // namespace

void ASimpleCBoxView::SetItems(const std::vector<std::string>& items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) AddItem(*it, 0, 0);
}

std::string ASimpleCBoxView::ItemText(std::intptr_t, int index) {
    // The label read is the current element's, so the box's cursor moves first and stays there
    // afterwards.
    CBOX_GoIndex(GetKitWidget(), index);
    return CBOX_CurGetLabel(GetKitWidget());
}
