/*
 * Turns the notifications of a kit scroll area into calls on the framework's views and keeps its
 * scrolling range fitted to the content. Notify is the entry point: it serves drawing, printing
 * and pointer codes itself and lets the base class go first for the rest, such as presses and
 * keys. Scroll position and extent are not stored here but read from the kit when needed, and
 * changes to them end in UpdateFrame. Part 1 is the content, and Attach has to bind the widget
 * before the scrolling methods are used.
 */
#include "framework/AScroller.h"

#include <algorithm>

#include "framework/ARulerBase.h"
#include "kit/core/keys.h"
#include "kit/dialogs/print.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/sarea.h"
#include "kit/widgets/sover.h"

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

// Both rulers are given this scroller before Attach has bound a kit widget to it. Either may be
// null, which is why drawing and presses test them first.
AScroller::AScroller()
    : fHorizontalRuler(ARulerBase::Make(0, this)),
      fVerticalRuler(ARulerBase::Make(1, this)),
      fNextStatusTime(TIME_QueryCurVal()) {}

AScroller::~AScroller() {
    delete fHorizontalRuler;
    delete fVerticalRuler;
}

void AScroller::Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject) {
    AttachKitWidget(nextHandler, superView, kitObject);
}

// Codes that return from the first switch bypass the base class, except that PointerOver passes on
// events outside the content. The others go to the base class first, and its answer is returned
// whatever the second switch then does.
std::intptr_t AScroller::Notify(int code) {
    kit::Widget* area = fKitWidget;
    if (area == nullptr) return 0;
    switch (code) {
        case kit::kNfyCursor:
        case kit::kNfyMouseOver: PointerOver(code); return 0;
        // A part 2 or 3 without a ruler draws nothing: the last branch excludes both numbers
        // instead of letting them redraw the content.
        case kit::kNfyDrawPart: {
            const kit::NotifyRecord& record = kit::CurrentNotify();
            ALocalPoint origin;
            GetScrollPosition(origin);
            if (record.part == 2 && fHorizontalRuler != nullptr) {
                fHorizontalRuler->Draw(SAREA_PartToRect(area, 2), origin);
            } else if (record.part == 3 && fVerticalRuler != nullptr) {
                fVerticalRuler->Draw(SAREA_PartToRect(area, 3), origin);
            } else if (record.part != 2 && record.part != 3) {
                UpdateFrame();
                SAREA_PattAlign(area);
                Redraw();
            }
            return 0;
        }
        case kit::kNfyPrintPart:
            if (kit::CurrentNotify().part == 1) SAREA_PartPrintContents(area, 1);
            return 0;
        case kit::kNfyPrintLayout: SAREA_PrintCalcLayout(area, 0, -16); return 0;
        default: break;
    }
    const std::intptr_t answer = AOIWidget::Notify(code);
    switch (code) {
        case kit::kNfyLeave: UpdateCursorAndStatus(); break;
        case kit::kNfyPress: Press(); break;
        case kit::kNfyKey:
            if (EVENT_KbUserGetCode() == kit::kKeyChar) {
                HandleKey(kit::kKeyChar, EVENT_KbUserGetAsciiChar());
            } else {
                HandleKey(EVENT_KbUserGetCode(), 0);
            }
            break;
        // Without a centre the scroll position is kept but limited again, since a larger area may
        // leave less range to scroll.
        case kit::kNfyMoved:
        case kit::kNfyResized: SetScrollArea(nullptr, 1); break;
        case kit::kNfyFocus: WGT_FocusHandled(area); break;
        default: break;
    }
    return answer;
}

void AScroller::PointerOver(int code) {
    kit::Widget* area = fKitWidget;
    const kit::Point at = WGT_QueryUserEventLoc(area);
    if (SAREA_Locate(area, at) == 1) {
        const TIME_Val now = TIME_QueryCurVal();
        // If the next time is 1000 and the pointer moves again at 2000, each move advances it to
        // 1200, 1400 and so on; five pass at that instant, until 2000 is no longer greater than
        // 2000.
        if (code == kit::kNfyCursor && TIME_ValCmp(now, fNextStatusTime) > 0) {
            // Advanced from its own value, so that after a rest the status
            // follows every move until the throttle has caught up.
            fNextStatusTime = TIME_ValAdd(fNextStatusTime, TIME_MillisecsToVal(kStatusIntervalMs));
            fLastStatusTime = static_cast<std::int32_t>(now.millisecs & 0xFFFFFFFF);
            ShowStatusAtPoint(at, 0);
        }
    } else {
        AOIWidget::Notify(code);
        UpdateCursorAndStatus();
    }
    if (code == kit::kNfyCursor) {
        WGT_CursorHandled(area);
    } else {
        WGT_MouseHandled(area);
    }
}

void AScroller::Press() {
    kit::Widget* area = fKitWidget;
    // A press on an unfocused area only takes the focus here; it takes another press to reach the
    // content or a ruler.
    if (!WGT_HasFocus(area, 0)) {
        WGT_GainFocus(area);
        return;
    }
    // The base class has seen the press before this, so one already marked as handled is not
    // delivered a second time.
    if (WGT_IsMouseHandled(area)) return;
    WGT_MouseHandled(area);
    const kit::Point at = WGT_QueryUserEventLoc(area);
    const bool twice = EVENT_MouseUserIsClickDouble();
    switch (SAREA_Locate(area, at)) {
        case 1:
            UpdateFrame();
            if (twice) {
                DoubleClick(at);
            } else {
                MouseDown(at);
            }
            break;
        case 2:
        case 3: {
            ARulerBase* ruler = SAREA_Locate(area, at) == 2 ? fHorizontalRuler : fVerticalRuler;
            if (ruler == nullptr) break;
            if (twice) {
                ruler->DoubleClick(at);
            } else {
                ruler->MouseDown(at);
            }
            break;
        }
        default: break;
    }
}

AView* AScroller::FindScroller(int) { return this; }

void AScroller::GetContentSize(ALocalSize& size) {
    const kit::Rect part = SAREA_PartToRect(fKitWidget, 1);
    size = ALocalSize{part.w + 2, part.h + 2};
}

void AScroller::GetContentOrigin(ALocalPoint& origin) {
    GetScrollPosition(origin);
    // On screen the root view already lies at the content part's corner; a
    // page is drawn from the page's own corner, so printing takes it off.
    if (!PRINT_IsPrinting()) return;
    ALocalPoint part;
    // With scroll position (100, 50) and part 1 at (20, 20) the printed origin is (80, 30); on
    // screen it stays (100, 50).
    GetContentPartOrigin(part);
    origin = ALocalPoint{origin.x - part.x, origin.y - part.y};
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
    // The lower limit is applied last, so an extent smaller than the visible part gives 0 rather
    // than a negative position. With extent 500 and visible 200, a request for 450 becomes 300 and
    // one for -10 becomes 0.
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

// The axes are treated separately, and each stays 0 while the point is inside. The far edge counts
// as outside: with a visible range from 0, 200 wide, x = 200 has distance 0 but still asks for one
// step. The room passed on is what is left to scroll on that side.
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

kit::Widget* AScroller::GetCompanion() { return fKitWidget != nullptr ? SAREA_GetCompanion(fKitWidget) : nullptr; }

AView* AScroller::GetCompanionClient() {
    kit::Widget* companion = GetCompanion();
    return companion != nullptr ? dynamic_cast<AView*>(WrapperOf(companion)) : nullptr;
}

void AScroller::InvalidateRulerParts() {
    SAREA_InvalPart(fKitWidget, 2);
    SAREA_InvalPart(fKitWidget, 3);
}

std::int32_t AScroller::AutoScrollAmount(std::int32_t distance, std::int32_t step, std::int32_t room) {
    // A missing scroll bar gives step 0, which turns automatic scrolling off on that axis and must
    // not reach the division below.
    if (step == 0) return 0;
    // Adding half a step rounds to the nearest one: with step 16, distance 30 gives 38 / 16 = 2
    // steps, so 32, cut to 20 if only 20 is left. Distance 5 rounds to 0 and returns 16.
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
        // The first rectangle replaces the default one, so that (0, 0) is not pulled into the
        // union.
        if (!any) {
            content = r;
            any = true;
            continue;
        }
        // The far edges are taken before x and y move, because they depend on the old origin.
        // Ranges from 10 to 30 and from 0 to 15 give x 0 and width 30.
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
    // Content at least as large as the visible part gets the margin: 500 in a visible 300 makes
    // 520, a scroll range of 220. Smaller content takes the visible size, so that axis has no
    // range.
    info.extentWidth = info.visibleWidth <= content.width ? content.width + margin : info.visibleWidth;
    info.extentHeight = info.visibleHeight <= content.height ? content.height + margin : info.visibleHeight;
    std::int32_t x = info.scrollX, y = info.scrollY;
    if (center != nullptr) {
        x = center->x - info.visibleWidth / 2;
        y = center->y - info.visibleHeight / 2;
    }
    // Limits a kept position and a centred one alike. In the example above a centre at 400 asks
    // for 400 - 150 = 250 and ends at 220.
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
