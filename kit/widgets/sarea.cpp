#include "kit/widgets/sarea.h"

#include "kit/draw/Look.h"
#include "kit/draw/draw.h"
#include "kit/widgets/sover.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <algorithm>

namespace kit {

namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<ScrollArea>("scrollarea");

ScrollArea* AsArea(Widget* w) { return dynamic_cast<ScrollArea*>(w); }

std::int16_t Cut(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

ScrollBar::ScrollBar(bool isVertical) : Widget("scrollbar"), vertical(isVertical) {}

void ScrollBar::Draw() {}

namespace {

// How a scroll bar of a given length shows the extent: the arrows at both
// ends, the trough between them and the thumb in the trough.
struct BarLayout {
    int arrow = 0;        // length of each arrow box
    int troughFrom = 0;   // the trough, along the bar
    int troughTo = 0;
    int thumbFrom = 0;    // the thumb, along the bar (empty when all shows)
    int thumbLength = 0;
    std::int32_t room = 0;  // the largest scroll position

    BarLayout(int length, std::int32_t extent, std::int32_t visible, std::int32_t at) {
        arrow = std::min(kScrollBarWidth, length / 2);
        troughFrom = arrow;
        troughTo = length - arrow;
        room = std::max(0, extent - visible);
        const int trough = std::max(0, troughTo - troughFrom);
        if (room <= 0 || trough <= 0) return;
        const double share = static_cast<double>(visible) / std::max(1, extent);
        thumbLength = std::min(trough, std::max(8, static_cast<int>(trough * share)));
        const double along = static_cast<double>(std::clamp(at, 0, room)) / room;
        thumbFrom = troughFrom + static_cast<int>((trough - thumbLength) * along + 0.5);
    }
    // Scroll positions per pixel of thumb movement.
    double PerPixel() const {
        const int free = troughTo - troughFrom - thumbLength;
        return free > 0 ? static_cast<double>(room) / free : 0.0;
    }
};

enum class BarZone { LineBack, PageBack, Thumb, PageOn, LineOn };

BarZone ZoneAt(const BarLayout& layout, int along) {
    if (along < layout.troughFrom) return BarZone::LineBack;
    if (along >= layout.troughTo) return BarZone::LineOn;
    if (layout.thumbLength == 0) return along < (layout.troughFrom + layout.troughTo) / 2 ? BarZone::PageBack
                                                                                          : BarZone::PageOn;
    if (along < layout.thumbFrom) return BarZone::PageBack;
    if (along >= layout.thumbFrom + layout.thumbLength) return BarZone::PageOn;
    return BarZone::Thumb;
}

void DrawArrow(cairo_t* cr, const Rect& box, bool vertical, bool forward) {
    const double cx = box.x + box.w / 2.0, cy = box.y + box.h / 2.0, h = 3.5;
    look::Set(cr, look::kTextColor);
    if (vertical) {
        const double d = forward ? h : -h;
        cairo_move_to(cr, cx - h, cy - d / 2);
        cairo_line_to(cr, cx + h, cy - d / 2);
        cairo_line_to(cr, cx, cy + d / 2);
    } else {
        const double d = forward ? h : -h;
        cairo_move_to(cr, cx - d / 2, cy - h);
        cairo_line_to(cr, cx - d / 2, cy + h);
        cairo_line_to(cr, cx + d / 2, cy);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

ScrollArea::ScrollArea()
    : Widget("scrollarea"),
      horizontal_(std::make_unique<ScrollBar>(false)),
      vertical_(std::make_unique<ScrollBar>(true)) {
    horizontal = horizontal_.get();
    vertical = vertical_.get();
    horizontal->parent = this;
    vertical->parent = this;
}

ScrollArea::~ScrollArea() {
    if (auto* o = dynamic_cast<Overview*>(overview)) o->area = nullptr;
}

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

Point ScrollArea::MaxScroll() const {
    const Rect content = PartRect(1);
    return {Cut(std::max(0, info.extentWidth - content.w)), Cut(std::max(0, info.extentHeight - content.h))};
}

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
        for (int part : {4, 5}) {
            const Rect r = PartRect(part);
            look::FillBox(cr, r.x, r.y, r.w, r.h, look::kFaceColor);
            const bool v = part == 5;
            const BarLayout layout(v ? r.h : r.w, v ? shown.extentHeight : shown.extentWidth,
                                   v ? shown.visibleHeight : shown.visibleWidth, v ? shown.scrollY : shown.scrollX);
            const Rect back = v ? Rect{r.x, r.y, r.w, Cut(layout.arrow)} : Rect{r.x, r.y, Cut(layout.arrow), r.h};
            const Rect on = v ? Rect{r.x, Cut(r.y + layout.troughTo), r.w, Cut(layout.arrow)}
                              : Rect{Cut(r.x + layout.troughTo), r.y, Cut(layout.arrow), r.h};
            DrawArrow(cr, back, v, false);
            DrawArrow(cr, on, v, true);
            if (layout.thumbLength == 0) continue;
            if (v) look::FillBox(cr, r.x + 2, r.y + layout.thumbFrom, r.w - 4, layout.thumbLength, look::kBorderColor);
            else look::FillBox(cr, r.x + layout.thumbFrom, r.y + 2, layout.thumbLength, r.h - 4, look::kBorderColor);
        }
        look::FrameBox(cr, 0, 0, box.w, box.h, look::kBorderColor);
    });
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
        TrackBar(part == 5, at);
        return 1;
    }
    return Widget::HandleInput(code);
}

bool ScrollArea::Wheel(int dx, int dy) {
    if ((EVENT_KbUserGetMods() & kModShift) != 0 && dx == 0) std::swap(dx, dy);
    ScrollClamped(info.scrollX + dx * kWheelLines * std::max(1, horizontal->step),
                  info.scrollY + dy * kWheelLines * std::max(1, vertical->step));
    return true;
}

void ScrollArea::TrackBar(bool isVertical, Point press) {
    const Rect bar = PartRect(isVertical ? 5 : 4);
    const auto along = [&](Point p) { return isVertical ? p.y - bar.y : p.x - bar.x; };
    const auto layoutNow = [&] {
        const ScrollInfo shown = SAREA_QueryInfo(this);
        return BarLayout(isVertical ? bar.h : bar.w, isVertical ? shown.extentHeight : shown.extentWidth,
                         isVertical ? shown.visibleHeight : shown.visibleWidth,
                         isVertical ? shown.scrollY : shown.scrollX);
    };
    const auto position = [&] { return isVertical ? info.scrollY : info.scrollX; };
    const auto scrollTo = [&](std::int32_t v) {
        if (isVertical) ScrollClamped(info.scrollX, v);
        else ScrollClamped(v, info.scrollY);
    };
    const std::int32_t step = std::max(1, (isVertical ? vertical : horizontal)->step);
    const Rect content = PartRect(1);
    const std::int32_t page = std::max(step, (isVertical ? content.h : content.w) - step);
    const BarZone zone = ZoneAt(layoutNow(), along(press));
    const std::int32_t thumbStart = position();
    const double perPixel = layoutNow().PerPixel();
    // One step of the gesture at a pointer point: the arrows and the trough
    // repeat while the pointer stays where it was pressed.
    const auto act = [&](Point p) {
        const BarLayout layout = layoutNow();
        switch (zone) {
            case BarZone::LineBack: scrollTo(position() - step); break;
            case BarZone::LineOn: scrollTo(position() + step); break;
            case BarZone::PageBack:
                if (ZoneAt(layout, along(p)) == BarZone::PageBack) scrollTo(position() - page);
                break;
            case BarZone::PageOn:
                if (ZoneAt(layout, along(p)) == BarZone::PageOn) scrollTo(position() + page);
                break;
            case BarZone::Thumb:
                scrollTo(thumbStart + static_cast<std::int32_t>((along(p) - along(press)) * perPixel));
                break;
        }
    };
    act(press);
    EVENT_TrackDownBegin(this);
    while (EVENT_TrackDown()) {
        if (EVENT_GetType() == kEvRelease) break;
        Point p = EVENT_GetCurAbsLoc();
        WGT_ConvertAbsToWgt(this, p);
        if (zone == BarZone::Thumb && EVENT_GetType() != kEvMove) continue;
        act(p);
        EVENT_Update();
    }
    EVENT_TrackDownEnd();
}

}  // namespace kit

kit::ScrollInfo SAREA_QueryInfo(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return {};
    kit::ScrollInfo info = a->info;
    const kit::Rect content = a->PartRect(1);
    info.visibleWidth = content.w;
    info.visibleHeight = content.h;
    return info;
}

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
    if (a->PartRect(4).Contains(point) || a->PartRect(5).Contains(point)) return 4;
    return 0;
}

void SAREA_Scroll(kit::Widget* area, std::int32_t x, std::int32_t y) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return;
    if (a->info.scrollX == x && a->info.scrollY == y) return;
    a->info.scrollX = x;
    a->info.scrollY = y;
    WGT_Inval(area, nullptr);
    a->InvalOverview();
}

void SAREA_HandScroll(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    if (a == nullptr) return;
    kit::Point last = EventQueryLastMouseAbsLoc();
    EVENT_TrackDownBegin(area);
    while (EVENT_TrackDown()) {
        const kit::Point now = EVENT_GetCurAbsLoc();
        const kit::ScrollInfo info = SAREA_QueryInfo(area);
        const std::int32_t maxX = std::max(0, info.extentWidth - info.visibleWidth);
        const std::int32_t maxY = std::max(0, info.extentHeight - info.visibleHeight);
        SAREA_Scroll(area, std::clamp(info.scrollX - (now.x - last.x), 0, maxX),
                     std::clamp(info.scrollY - (now.y - last.y), 0, maxY));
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
    DRAW_SetPatternOrigin(area, kit::Point{kit::Cut(content.x - a->info.scrollX), kit::Cut(content.y - a->info.scrollY)});
}

kit::Widget* SAREA_GetCompanion(kit::Widget* area) {
    kit::ScrollArea* a = kit::AsArea(area);
    return a != nullptr ? a->overview : nullptr;
}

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
    kit::NotifyRecord record;
    record.part = part;
    area->Notify(kit::kNfyDrawPart, record);
}
