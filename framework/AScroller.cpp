#include "framework/AScroller.h"

#include <algorithm>

#include "kit/core/keys.h"
#include "kit/dialogs/print.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/sarea.h"

namespace {

// The margin added to the content's extent.
constexpr std::int32_t kExtentMargin = 20;

AOIWidget* CreateScroller(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    auto* scroller = new AScroller();
    scroller->Attach(nextHandler, parent, child);
    return scroller;
}

const AWidgetClassRegistrar gRegisterScroller("Scroller", &CreateScroller);

}  // namespace

void AScroller::Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject) {
    AttachKitWidget(nextHandler, superView, kitObject);
}

std::intptr_t AScroller::Notify(int code) {
    kit::Widget* area = fKitWidget;
    if (area == nullptr) return 0;
    if (code == kit::kNfyDrawPart) {
        const int part = kit::CurrentNotify().part;
        if (part == 1) {
            UpdateFrame();
            Redraw();
        }
        return 0;
    }
    if (code == kit::kNfyPrintPart) {
        if (kit::CurrentNotify().part == 1) SAREA_PartPrintContents(area, 1);
        return 0;
    }
    if (code == kit::kNfyPrintLayout) {
        SAREA_PrintCalcLayout(area, 0, -16);
        return 0;
    }
    const std::intptr_t answer = AOIWidget::Notify(code);
    switch (code) {
        case kit::kNfyPress: {
            if (!WGT_HasFocus(area, 0)) {
                WGT_GainFocus(area);
                break;
            }
            if (WGT_IsMouseHandled(area)) break;
            WGT_MouseHandled(area);
            const kit::Point at = WGT_QueryUserEventLoc(area);
            if (SAREA_Locate(area, at) != 1) break;
            if (EVENT_MouseUserIsClickDouble()) {
                DoubleClick(at);
            } else {
                MouseDown(at);
            }
            break;
        }
        case kit::kNfyKey:
            if (EVENT_KbUserGetCode() == kit::kKeyChar) {
                HandleKey(kit::kKeyChar, EVENT_KbUserGetAsciiChar());
            } else {
                HandleKey(EVENT_KbUserGetCode(), 0);
            }
            break;
        case kit::kNfyFocus: WGT_FocusHandled(area); break;
        default: break;
    }
    return answer;
}

AView* AScroller::FindScroller(int) { return this; }

void AScroller::GetContentSize(ALocalSize& size) {
    const kit::Rect part = SAREA_PartToRect(fKitWidget, 1);
    size = ALocalSize{part.w + 2, part.h + 2};
}

void AScroller::GetContentOrigin(ALocalPoint& origin) {
    GetScrollPosition(origin);
    if (PRINT_IsPrinting()) {
        // A printed page draws part 1 from its own origin.
        const kit::Rect part = SAREA_PartToRect(fKitWidget, 1);
        origin = ALocalPoint{origin.x - part.x, origin.y - part.y};
    }
}

void AScroller::ComputeSize(ALocalSize& size) {
    const kit::Rect part = SAREA_PartToRect(fKitWidget, 1);
    size = ALocalSize{part.x + part.w, part.y + part.h};
}

void AScroller::InvalidatePortRect(const kit::Rect& portRect) {
    if (fKitWidget != nullptr) DRAW_InvalRect(fKitWidget, portRect);
}

void AScroller::TakeFocus() {
    if (fKitWidget != nullptr) WGT_GainFocus(fKitWidget);
}

void AScroller::ScrollTo(ALocalPoint point, int update) {
    const kit::ScrollInfo info = SAREA_QueryInfo(fKitWidget);
    const std::int32_t x = std::max(0, std::min(point.x, info.extentWidth - info.visibleWidth));
    const std::int32_t y = std::max(0, std::min(point.y, info.extentHeight - info.visibleHeight));
    SAREA_Scroll(fKitWidget, x, y);
    if (update != 0) EVENT_Update();
    UpdateFrame();
}

void AScroller::ScrollBy(ALocalPoint delta, int update) {
    ALocalPoint at;
    GetScrollPosition(at);
    ScrollTo(ALocalPoint{at.x + delta.x, at.y + delta.y}, update);
}

void AScroller::GetScrollPosition(ALocalPoint& point) {
    const kit::ScrollInfo info = SAREA_QueryInfo(fKitWidget);
    point = ALocalPoint{info.scrollX, info.scrollY};
}

void AScroller::GetViewCenter(ALocalPoint& point) {
    const kit::ScrollInfo info = SAREA_QueryInfo(fKitWidget);
    point = ALocalPoint{info.scrollX + info.visibleWidth / 2, info.scrollY + info.visibleHeight / 2};
}

void AScroller::ComputeAutoScroll(ALocalPoint point, ALocalPoint& delta) {
    delta = ALocalPoint{};
    ALocalPoint steps;
    GetScrollSteps(steps);
    ALocalRect visible;
    GetVisibleRect(visible);
    const kit::ScrollInfo info = SAREA_QueryInfo(fKitWidget);
    if (point.x < visible.x) {
        delta.x = -AutoScrollAmount(visible.x - point.x, steps.x, info.scrollX);
    } else if (point.x >= visible.x + visible.width) {
        delta.x = AutoScrollAmount(point.x - (visible.x + visible.width), steps.x,
                                   info.extentWidth - info.scrollX - info.visibleWidth);
    }
    if (point.y < visible.y) {
        delta.y = -AutoScrollAmount(visible.y - point.y, steps.y, info.scrollY);
    } else if (point.y >= visible.y + visible.height) {
        delta.y = AutoScrollAmount(point.y - (visible.y + visible.height), steps.y,
                                   info.extentHeight - info.scrollY - info.visibleHeight);
    }
}

void AScroller::GetContentPartOrigin(ALocalPoint& point) {
    const kit::Rect part = SAREA_PartToRect(fKitWidget, 1);
    point = ALocalPoint{part.x, part.y};
}

void AScroller::HandScroll() {
    SAREA_HandScroll(fKitWidget);
    UpdateFrame();
}

void AScroller::InvalidateContent() { SAREA_InvalPart(fKitWidget, 1); }

void AScroller::InvalidateScrollBars() {
    SAREA_InvalPart(fKitWidget, 2);
    SAREA_InvalPart(fKitWidget, 3);
}

std::int32_t AScroller::AutoScrollAmount(std::int32_t distance, std::int32_t step, std::int32_t room) {
    if (step == 0) return 0;
    std::int32_t amount = (distance + step / 2) / step * step;
    if (amount < step) return step;
    if (amount > room) amount = room;
    return amount;
}

void AScroller::GetScrollSteps(ALocalPoint& steps) {
    kit::Widget* horizontal = SAREA_GetHorizontalBar(fKitWidget);
    kit::Widget* vertical = SAREA_GetVerticalBar(fKitWidget);
    steps = ALocalPoint{horizontal != nullptr ? SB_GetStep(horizontal) : 0,
                        vertical != nullptr ? SB_GetStep(vertical) : 0};
}

void AScroller::SetScrollArea(const ALocalPoint* center, int addMargin) {
    kit::ScrollInfo info = SAREA_QueryInfo(fKitWidget);
    ALocalRect content;
    bool any = false;
    for (int i = 0; i < CountSubViews(); ++i) {
        AView* view = GetSubView(i);
        if (view == nullptr) continue;
        ALocalRect r;
        view->GetVisibleRect(r);
        if (!any) {
            content = r;
            any = true;
            continue;
        }
        const std::int32_t right = std::max(content.x + content.width, r.x + r.width);
        const std::int32_t bottom = std::max(content.y + content.height, r.y + r.height);
        content.x = std::min(content.x, r.x);
        content.y = std::min(content.y, r.y);
        content.width = right - content.x;
        content.height = bottom - content.y;
    }
    if (!any) GetVisibleRect(content);
    const std::int32_t margin = addMargin != 0 ? kExtentMargin : 0;
    info.extentX = info.extentY = 0;
    info.extentWidth = info.visibleWidth <= content.width ? content.width + margin : info.visibleWidth;
    info.extentHeight = info.visibleHeight <= content.height ? content.height + margin : info.visibleHeight;
    std::int32_t x = info.scrollX, y = info.scrollY;
    if (center != nullptr) {
        x = center->x - info.visibleWidth / 2;
        y = center->y - info.visibleHeight / 2;
    }
    x = std::max(0, std::min(x, info.extentWidth - info.visibleWidth));
    y = std::max(0, std::min(y, info.extentHeight - info.visibleHeight));
    info.contentX = content.x;
    info.contentY = content.y;
    info.contentWidth = content.width;
    info.contentHeight = content.height;
    info.scrollX = x;
    info.scrollY = y;
    SAREA_SetInfo(fKitWidget, info);
    UpdateFrame();
}
