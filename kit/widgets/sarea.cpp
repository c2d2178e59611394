/*
 * Shows a window onto content larger than the widget, and moves that window by bars, wheel or hand
 * drag. PartRect divides the box into content, rulers and bars, and the drawing, hit testing and
 * scroll limits take their geometry from it. The scroll position lives in `info`; bar, wheel and
 * hand scrolling end in SAREA_Scroll, which stores the new position before asking for any redraw.
 * ScrollDrawn then tries to move the pixels already on the surface, and the whole area is
 * invalidated if it can't. Draw paints the background and bars itself and leaves the content and
 * rulers to kNfyDrawPart notifications.
 */
#include "kit/widgets/sarea.h"

#include "kit/draw/Look.h"
#include "kit/draw/Geometry.h"
#include "kit/draw/WindowSurface.h"
#include "kit/draw/draw.h"
#include "kit/objects/internal.h"
#include "kit/widgets/mbar.h"
#include "kit/widgets/sover.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kit {

namespace {

// Only the side effect of the initializer counts: the class is registered during static
// initialization, and the flag is not read here.
[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<ScrollArea>("scrollarea");

// Gives null for a null pointer as well as for another kind of widget, so the SAREA_ functions
// need just one test for both.
ScrollArea* AsArea(Widget* w) { return dynamic_cast<ScrollArea*>(w); }

// Limits to 16 bits instead of wrapping: 40000 becomes 32767, where a plain cast would give
// -25536.
std::int16_t Cut(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Whether a shown widget drawn after w (a later sibling of w or of one of its
// parents) covers part of r, in surface coordinates.
bool CoveredByLaterWidget(Widget* w, const Rect& r) {
    // Climbs from w to its window, checking at each level the siblings that follow the branch
    // being climbed. A parent that is no panel has no child order to read, so the answer is then
    // the cautious one, covered.
    for (Widget* inner = w; inner->AsWindow() == nullptr;) {
        Widget* up = inner->parent != nullptr ? inner->parent->AsWidget() : nullptr;
        Panel* panel = up != nullptr ? up->AsPanel() : nullptr;
        if (panel == nullptr) return true;
        bool after = false;
        for (const auto& child : panel->children) {
            if (child.get() == inner) {
                after = true;
            } else if (after && child->visible && !Intersect(TargetOf(child.get()).visible, r).Empty()) {
                return true;
            }
        }
        inner = panel;
    }
    return false;
}

// A scroll by (dx, dy) content pixels that keeps what is already drawn: the
// content's pixels move on the window's surface, and only what comes into
// view, the scroll bars and rulers of the axes that moved, and whatever was
// waiting to be drawn (where it moved to) are drawn again.  Answers false
// where the pixels cannot be trusted to move (the area not wholly in view,
// covered by a widget drawn after it or by an open menu, being printed, or
// its window not drawn yet): the caller draws it all.
bool ScrollDrawn(ScrollArea* a, int dx, int dy) {
    Window* window = a->GetWindow();
    // While printPart is set, part 1 is the size of the page and doesn't match what lies on the
    // surface.
    if (window == nullptr || !window->open || window->surface == nullptr || !a->printPart.Empty() ||
        !OpenMenus(window).empty()) {
        return false;
    }
    const Rect content = a->PartRect(1);
    const PortTarget target = TargetOf(a);
    if (target.surface == nullptr || content.Empty()) return false;
    const Rect onSurface = Offset(content, target.originX, target.originY);
    // The visible rectangle must hold the entire content: pixels clipped away were not drawn, and
    // moving them would bring garbage into view.
    if (!(Intersect(target.visible, onSurface) == onSurface) || CoveredByLaterWidget(a, onSurface)) return false;
    if (!MoveSurfaceArea(window, onSurface, dx, dy)) return false;
    // Window coordinates of the area's own, and the content there.
    const int toAreaX = -target.originX;
    // Window coordinates start below the menu bar, surface coordinates above it. With an area
    // origin at surface y 50 and a bar 20 high, toAreaY is -30, so content at area y 16 lies at
    // window y 46.
    const int toAreaY = detail::MenuBarHeight(window) - target.originY;
    const Rect inWindow = Offset(content, -toAreaX, -toAreaY);
    // Stale pixels waiting for a redraw have just been moved along with the rest, so their new
    // place must be invalidated too. With content from x 0 to 100, a pending part at 90 to 100 and
    // dx -20, the range 70 to 80 is added. What moves out of the content is dropped.
    for (const Rect& part : detail::InvalidParts(window)) {
        const Rect moved = Intersect(Offset(Intersect(part, inWindow), dx, dy), inWindow);
        if (moved.Empty()) continue;
        const Rect own = Offset(moved, toAreaX, toAreaY);
        WGT_Inval(a, &own);
    }
    // A scroll further than the content's size exposes no more than the whole content, so the
    // strips are limited to it.
    const int stripW = std::min(std::abs(dx), static_cast<int>(content.w));
    const int stripH = std::min(std::abs(dy), static_cast<int>(content.h));
    std::vector<Rect> again;
    // Both rulers and both bars whatever the axis: what a ruler shows may
    // be aligned with the content along either axis (a pattern's origin).
    again.push_back(a->PartRect(2));
    again.push_back(a->PartRect(3));
    again.push_back(a->PartRect(4));
    again.push_back(a->PartRect(5));
    if (dx != 0) {
        // A positive dx moves the pixels right and uncovers the left edge; a negative one uncovers
        // the right edge.
        again.push_back(MakeRect(dx > 0 ? content.x : RightOf(content) - stripW, content.y, stripW, content.h));
    }
    if (dy != 0) {
        // Beside the strip along x, so that the two stay apart.
        const int x = dx > 0 ? content.x + stripW : content.x;
        again.push_back(MakeRect(x, dy > 0 ? content.y : BottomOf(content) - stripH, content.w - stripW, stripH));
    }
    for (const Rect& r : again) {
        if (!r.Empty()) WGT_Inval(a, &r);
    }
    return true;
}

}  // namespace

// The unique pointers own the bars, and the public raw pointers are views of them. The bars mainly
// carry the line step; Draw and TrackBar paint and track them as parts of the area.
ScrollArea::ScrollArea()
    : Widget("scrollarea"),
      horizontal_(std::make_unique<ScrollBar>(false)),
      vertical_(std::make_unique<ScrollBar>(true)) {
    horizontal = horizontal_.get();
    vertical = vertical_.get();
    horizontal->parent = this;
    vertical->parent = this;
}

// The overview is not owned and may outlive the area, so its pointer back is cleared here.
ScrollArea::~ScrollArea() {
    if (auto* o = dynamic_cast<Overview*>(overview)) o->area = nullptr;
}

// A box of 200 by 150 with rulers has a margin of 16, so the content is 200 - 16 - 14 = 170 wide
// and 120 high, and the vertical bar starts at x 186. A box too small for margin and bar gives a
// size of 0, not a negative one.
Rect ScrollArea::PartRect(int part) const {
    const int margin = (style & 1) != 0 ? kRulerMargin : 0;
    const int contentW = std::max(0, box.w - margin - kScrollBarWidth);
    const int contentH = std::max(0, box.h - margin - kScrollBarWidth);
    if (part == 1 && !printPart.Empty()) return printPart;
    switch (part) {
        case 1: return {Cut(margin), Cut(margin), Cut(contentW), Cut(contentH)};
        case 2: return margin != 0 ? Rect{Cut(margin), 0, Cut(contentW), Cut(margin)} : Rect{};
        case 3: return margin != 0 ? Rect{0, Cut(margin), Cut(margin), Cut(contentH)} : Rect{};
        case 4: return {Cut(margin), Cut(box.h - kScrollBarWidth), Cut(contentW), Cut(kScrollBarWidth)};
        case 5: return {Cut(box.w - kScrollBarWidth), Cut(margin), Cut(kScrollBarWidth), Cut(contentH)};
        default: return {};
    }
}

// The result is limited to 16 bits by Cut, while ScrollClamped works out the same limits in 32
// bits.
Point ScrollArea::MaxScroll() const {
    const Rect content = PartRect(1);
    return {Cut(std::max(0, info.extentWidth - content.w)), Cut(std::max(0, info.extentHeight - content.h))};
}

// With an extent of 500 and content 170 wide the largest x is 330: a request for 400 gives 330,
// and -5 gives 0. Content that fits entirely stays at 0.
void ScrollArea::ScrollClamped(std::int32_t x, std::int32_t y) {
    const Rect content = PartRect(1);
    SAREA_Scroll(this, std::clamp(x, 0, std::max(0, info.extentWidth - content.w)),
                 std::clamp(y, 0, std::max(0, info.extentHeight - content.h)));
}

void ScrollArea::InvalOverview() {
    if (overview != nullptr) WGT_Inval(overview, nullptr);
}

void ScrollArea::Draw() {
    const ScrollInfo shown = SAREA_QueryInfo(this);
    look::InPort(this, [&](cairo_t* cr) {
        look::FillBox(cr, 0, 0, box.w, box.h, look::kWindowColor);
        const Rect content = PartRect(1);
        look::FillBox(cr, content.x, content.y, content.w, content.h, look::kFieldColor);
        scrollbar::Draw(cr, PartRect(4), false, {shown.extentWidth, shown.visibleWidth, shown.scrollX});
        scrollbar::Draw(cr, PartRect(5), true, {shown.extentHeight, shown.visibleHeight, shown.scrollY});
        look::FrameBox(cr, 0, 0, box.w, box.h, look::kBorderColor);
    });
    // Sent after the background is filled, since the fill would otherwise wipe out what the
    // program draws.
    for (int part : {1, 2, 3}) {
        if (PartRect(part).Empty()) continue;
        NotifyRecord record;
        record.part = part;
        Notify(kNfyDrawPart, record);
    }
}

std::intptr_t ScrollArea::HandleInput(int code) {
    if (code != kNfyPress) return Widget::HandleInput(code);
    const Point at = WGT_QueryUserEventLoc(this);
    for (int part : {4, 5}) {
        if (!PartRect(part).Contains(at)) continue;
        WGT_MouseHandled(this);
        // Runs its own event loop, so this returns only once the gesture is over.
        TrackBar(part == 5, at);
        return 1;
    }
    return Widget::HandleInput(code);
}

bool ScrollArea::Wheel(int dx, int dy) {
    // Shift turns a vertical notch sideways, but a wheel event that already has a sideways
    // movement is left as it is.
    if ((EVENT_KbUserGetMods() & kModShift) != 0 && dx == 0) std::swap(dx, dy);
    // One notch at the default step of 16 moves 3 * 16 = 48 pixels.
    ScrollClamped(info.scrollX + dx * kWheelLines * std::max(1, horizontal->step),
                  info.scrollY + dy * kWheelLines * std::max(1, vertical->step));
    return true;
}

void ScrollArea::TrackBar(bool isVertical, Point press) {
    scrollbar::Gesture g;
    g.owner = this;
    g.bar = PartRect(isVertical ? 5 : 4);
    g.vertical = isVertical;
    g.step = std::max(1, (isVertical ? vertical : horizontal)->step);
    const Rect content = PartRect(1);
    // A page is one step less than the visible length, so that a line of the old view stays in
    // sight: height 120 and step 16 give 104. It never falls below one step.
    g.page = std::max(g.step, (isVertical ? content.h : content.w) - g.step);
    // A callback and not a fixed value, because the position changes with each scroll of the
    // gesture.
    g.range = [this, isVertical] {
        const ScrollInfo shown = SAREA_QueryInfo(this);
        return isVertical ? scrollbar::Range{shown.extentHeight, shown.visibleHeight, shown.scrollY}
                          : scrollbar::Range{shown.extentWidth, shown.visibleWidth, shown.scrollX};
    };
    // The other axis keeps its current position.
    g.scrollTo = [this, isVertical](std::int32_t v) {
        if (isVertical) ScrollClamped(info.scrollX, v);
        else ScrollClamped(v, info.scrollY);
    };
    scrollbar::Track(g, press);
}

}  // namespace kit

kit::ScrollInfo SAREA_QueryInfo(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return {};
    kit::ScrollInfo info = a->info;
    const kit::Rect content = a->PartRect(1);
    // The stored visible size is overwritten with that of part 1, so whatever a caller put there
    // through SAREA_SetInfo is not seen here.
    info.visibleWidth = content.w;
    info.visibleHeight = content.h;
    return info;
}

// Takes the scroll position as given, without limiting it, and redraws everything because the
// extent may have changed with it.
void SAREA_SetInfo(kit::Widget* area, const kit::ScrollInfo& info) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return;
    a->info = info;
    WGT_Inval(area, nullptr);
    a->InvalOverview();
}

kit::Rect SAREA_PartToRect(kit::Widget* area, int part) {
    kit::ScrollArea* a = kit::AsArea(area);
    return a != nullptr ? a->PartRect(part) : kit::Rect{};
}

int SAREA_Locate(kit::Widget* area, kit::Point point) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return 0;
    for (int part : {1, 2, 3}) {
        if (a->PartRect(part).Contains(point)) return part;
    }
    // Both bars answer 4, unlike in PartRect, where the vertical one is 5. The corners between
    // bars and rulers belong to no part and answer 0.
    if (a->PartRect(4).Contains(point) || a->PartRect(5).Contains(point)) return 4;
    return 0;
}

void SAREA_Scroll(kit::Widget* area, std::int32_t x, std::int32_t y) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return;
    if (a->info.scrollX == x && a->info.scrollY == y) return;
    // Old minus new, the way the pixels move: scrolling from 100 to 130 gives -30, so the content
    // goes left.
    const int dx = a->info.scrollX - x;
    const int dy = a->info.scrollY - y;
    a->info.scrollX = x;
    a->info.scrollY = y;
    if (!kit::ScrollDrawn(a, dx, dy)) WGT_Inval(area, nullptr);
    a->InvalOverview();
}

void SAREA_HandScroll(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return;
    // With a button down the content moves from where it was taken hold of:
    // the steps a caller spent telling a drag from a click are followed too.
    kit::Point last = EVENT_KbGetMods() & kit::kModButtons ? EventQueryLastPressAbsLoc() : EventQueryLastMouseAbsLoc();
    EVENT_TrackDownBegin(area);
    while (EVENT_TrackDown()) {
        const kit::Point now = EVENT_GetCurAbsLoc();
        const kit::ScrollInfo info = SAREA_QueryInfo(area);
        const std::int32_t maxX = std::max(0, info.extentWidth - info.visibleWidth);
        const std::int32_t maxY = std::max(0, info.extentHeight - info.visibleHeight);
        // The content follows the pointer, so moving the pointer right lowers scrollX.
        SAREA_Scroll(area, std::clamp(info.scrollX - (now.x - last.x), 0, maxX),
                     std::clamp(info.scrollY - (now.y - last.y), 0, maxY));
        // Updated even when the scroll was limited, so the content responds as soon as the pointer
        // turns back: at position 0, 30 right and then 10 left ends at 10.
        last = now;
    }
    EVENT_TrackDownEnd();
}

void SAREA_InvalPart(kit::Widget* area, int part) {
    const kit::Rect r = SAREA_PartToRect(area, part);
    if (!r.Empty()) WGT_Inval(area, &r);
}

void SAREA_PattAlign(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return;
    const kit::Rect content = a->PartRect(1);
    // The anchor is where content point 0 lies now: content at x 16 scrolled by 20 gives -4. It
    // depends on the position at the time of the call, so it has to be set again after a scroll.
    DRAW_SetPatternOrigin(area, kit::Point{kit::Cut(content.x - a->info.scrollX), kit::Cut(content.y - a->info.scrollY)});
}

kit::Widget* SAREA_GetCompanion(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    return a != nullptr ? a->overview : nullptr;
}

// The area keeps ownership, so the pointer is good only as long as the area lives.
kit::Widget* SAREA_GetHorizontalBar(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    return a != nullptr ? a->horizontal : nullptr;
}

kit::Widget* SAREA_GetVerticalBar(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    return a != nullptr ? a->vertical : nullptr;
}

std::int32_t SB_GetStep(kit::Widget* bar) {
    auto* b = dynamic_cast<kit::ScrollBar*>(bar);
    return b != nullptr ? b->step : 0;
}

// Stored unchecked; Wheel and TrackBar raise a step below 1 to 1 when they use it.
void SB_SetStep(kit::Widget* bar, std::int32_t step) {
    if (auto* b = dynamic_cast<kit::ScrollBar*>(bar)) b->step = step;
}

std::intptr_t kit::ScrollArea::DefaultNotify(int code) {
    if (code == kNfyPrintLayout) {
        SAREA_PrintCalcLayout(this, 0, 0);
        return 0;
    }
    if (code == kNfyPrintPart) {
        SAREA_PartPrintContents(this, CurrentNotify().part);
        return 0;
    }
    return Widget::DefaultNotify(code);
}

// An extent of 500 with adjust -20 prints 480; an extent of 10 would come to -10 and is raised to
// 1. Modes other than 1 use the extent.
void SAREA_PrintCalcLayout(kit::Widget* area, int mode, int adjust) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return;
    const kit::ScrollInfo info = SAREA_QueryInfo(area);
    const int w = (mode == 1 ? info.visibleWidth : info.extentWidth) + adjust;
    const int h = (mode == 1 ? info.visibleHeight : info.extentHeight) + adjust;
    a->printSize = {kit::Cut(std::max(1, w)), kit::Cut(std::max(1, h))};
}

void SAREA_PartPrintContents(kit::Widget* area, int part) {
    if (kit::AsArea(area) == nullptr) return;
    // The same notification that Draw sends, so one handler in the program serves both screen and
    // paper.
    kit::NotifyRecord record;
    record.part = part;
    area->Notify(kit::kNfyDrawPart, record);
}
