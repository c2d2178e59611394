/*
 * Shows a scroller's content in reduced form inside a kit overview widget. Attach ties the object
 * to its kit widget, and SetScroller supplies the scroller and its scroll area. Drawing is handed
 * on to the scroller.
 */
#include "framework/ASOverView.h"

#include "framework/AScroller.h"
#include "kit/core/keys.h"
#include "kit/widgets/sover.h"

namespace {

AOIWidget* CreateOverView(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    auto* overview = new ASOverView();
    overview->Attach(nextHandler, parent, child);
    return overview;
}

const AWidgetClassRegistrar gRegisterOverView("SOver", &CreateOverView);

}  // namespace

void ASOverView::Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject) {
    AttachKitWidget(nextHandler, superView, kitObject);
}

std::intptr_t ASOverView::Notify(int code) {
    const std::intptr_t answer = AOIWidget::Notify(code);
    switch (code) {
        case kit::kNfyCreated:
            // Makes the link for a scroller that was set before the kit widget was created.
            if (fKitWidget != nullptr) SOVER_LinkSArea(fKitWidget, fScrollArea);
            break;
        case kit::kNfyDraw:
            UpdateFrame();
            Redraw();
            break;
        case kit::kNfyMoved:
        case kit::kNfyResized: GeometryChanged(); break;
        default: break;
    }
    return answer;
}

void ASOverView::Draw(const ALocalRect&) {
    // Without a scroller the overview stays empty.
    if (fScroller != nullptr) fScroller->DrawOverviewAll();
}

int ASOverView::MouseDown(kit::Point) { return 0; }

void ASOverView::SetScroller(AScroller* scroller) {
    fScroller = scroller;
    fScrollArea = scroller != nullptr ? scroller->GetPort() : nullptr;
    // Before the kit widget is ready the area is only stored, and the creation notice links it
    // later; afterwards a new scroller is linked at once.
    if (fKitWidget != nullptr && IsKitReady() != 0) SOVER_LinkSArea(fKitWidget, fScrollArea);
}
