/*
 * Wraps a notebook's child tree on attaching, and reads and sets the active page through the kit's
 * notebook calls. A page change passes through the inherited handling first and is then reported
 * to the superview under the notebook's own name.
 */
#include "framework/AOINotebook.h"

#include "kit/widgets/nbook.h"

namespace {

const AWidgetClassRegistrar gNotebookClass("Notebook", &CreateAttachedWrapper<AOINotebook>);

}  // namespace

void AOINotebook::Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject) {
    AttachChildren(nextHandler, superView, kitObject);
}

std::intptr_t AOINotebook::Notify(int code) {
    const std::intptr_t answer = AOIPanel::Notify(code);
    if (code == kit::kNfyNotebookPageChanged) NotifyActivated(code);
    return answer;
}

int AOINotebook::GetActivePage() { return NBOOK_GetActivePageNumber(GetKitWidget()); }

void AOINotebook::ActivatePage(int page) { NBOOK_ActivateNthPage(GetKitWidget(), page); }

void AOINotebook::NotifyActivated(int code) { ChildNotify(GetName(), this, code, kChildClick); }
