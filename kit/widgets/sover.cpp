/*
 * Shows the visible part of a scroll area as a small red frame and turns presses and drags into
 * scrolling. Factor supplies the scale, worked out afresh from the area's ScrollInfo at each call;
 * 0 means there is nothing to map, so it is tested before any division. The overview and its area
 * point at each other without owning, and SOVER_LinkSArea and the destructor keep the two pointers
 * in step.
 */
#include "kit/widgets/sover.h"

#include "kit/draw/Look.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/sarea.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<Overview>("overview");

Overview* AsOverview(Widget* w) { return dynamic_cast<Overview*>(w); }

std::int16_t Cut(double v) { return static_cast<std::int16_t>(std::clamp(std::floor(v), -32768.0, 32767.0)); }

// Where a pointer point of the overview lies in the content.
std::int32_t ToContent(double overviewPixels, double factor) {
    return static_cast<std::int32_t>(std::lround(overviewPixels / factor));
}

}  // namespace

Overview::Overview() : Widget("overview") {}

Overview::~Overview() {
    // The area may point at another overview by now, so its pointer is cleared only when it names
    // this one; left set, it would dangle.
    if (area != nullptr && area->overview == this) area->overview = nullptr;
}

double Overview::Factor() const {
    if (area == nullptr) return 0.0;
    const ScrollInfo info = SAREA_QueryInfo(area);
    const double w = std::max(info.extentWidth, info.visibleWidth);
    const double h = std::max(info.extentHeight, info.visibleHeight);
    // One pixel on each side is kept for the border. A box of 102 by 52 over an extent of 1000 by
    // 1000 gives min(0.1, 0.05) = 0.05.
    if (w <= 0 || h <= 0 || box.w <= 2 || box.h <= 2) return 0.0;
    return std::min((box.w - 2) / w, (box.h - 2) / h);
}

Rect Overview::VisibleFrame() const {
    const double f = Factor();
    if (f <= 0.0) return {};
    const ScrollInfo info = SAREA_QueryInfo(area);
    const Point from = SOVER_Point32ToPoint(const_cast<Overview*>(this), info.scrollX, info.scrollY);
    // A huge extent would shrink the frame to nothing; 2 pixels keep it visible and keep the w - 1
    // and h - 1 in Draw positive.
    return {from.x, from.y, Cut(std::max(2.0, info.visibleWidth * f)), Cut(std::max(2.0, info.visibleHeight * f))};
}

void Overview::Draw() {
    const Rect frame = VisibleFrame();
    look::InPort(this, [&](cairo_t* cr) {
        look::FillBox(cr, 0, 0, box.w, box.h, look::kFieldColor);
        if (!frame.Empty()) {
            look::Set(cr, look::Rgb{0.85, 0.1, 0.1});
            cairo_set_line_width(cr, 1.0);
            cairo_rectangle(cr, frame.x + 0.5, frame.y + 0.5, frame.w - 1, frame.h - 1);
            cairo_stroke(cr);
        }
        look::FrameBox(cr, 0, 0, box.w, box.h, look::kBorderColor);
    });
}

std::intptr_t Overview::HandleInput(int code) {
    if (code != kNfyPress || area == nullptr) return Widget::HandleInput(code);
    const double f = Factor();
    if (f <= 0.0) return Widget::HandleInput(code);
    WGT_MouseHandled(this);
    const Point press = WGT_QueryUserEventLoc(this);
    Rect frame = VisibleFrame();
    if (!frame.Contains(press)) {
        // Centre the frame on the point first; the drag goes on from there.
        const ScrollInfo info = SAREA_QueryInfo(area);
        area->ScrollClamped(ToContent(press.x - 1, f) - info.visibleWidth / 2,
                            ToContent(press.y - 1, f) - info.visibleHeight / 2);
        EVENT_Update();
    }
    // Read after any centring, so that the drag starts from where the area really stands.
    const ScrollInfo start = SAREA_QueryInfo(area);
    EVENT_TrackDownBegin(this);
    while (EVENT_TrackDown()) {
        if (EVENT_GetType() != kEvMove && EVENT_GetType() != kEvRelease) continue;
        Point p = EVENT_GetCurAbsLoc();
        WGT_ConvertAbsToWgt(this, p);
        // The whole distance from the press is added to the starting scroll, not the step since
        // the last event, so rounding doesn't build up. At a factor of 0.05, 10 pixels to the
        // right scroll by 200.
        area->ScrollClamped(start.scrollX + ToContent(p.x - press.x, f), start.scrollY + ToContent(p.y - press.y, f));
        EVENT_Update();
        if (EVENT_GetType() == kEvRelease) break;
    }
    EVENT_TrackDownEnd();
    return 1;
}

}  // namespace kit

void SOVER_LinkSArea(kit::Widget* overview, kit::Widget* area) {
    kit::Overview* o = kit::AsOverview(overview);
    if (o == nullptr) return;
    // The old area lets go first; otherwise it would keep pointing at an overview that now shows
    // another area.
    if (o->area != nullptr && o->area->overview == o) o->area->overview = nullptr;
    o->area = dynamic_cast<kit::ScrollArea*>(area);
    if (o->area != nullptr) {
        if (auto* previous = kit::AsOverview(o->area->overview); previous != nullptr && previous != o) {
            previous->area = nullptr;
            WGT_Inval(previous, nullptr);
        }
        o->area->overview = o;
    }
    WGT_Inval(o, nullptr);
}

kit::Widget* SOVER_GetSArea(kit::Widget* overview) {
    kit::Overview* o = kit::AsOverview(overview);
    return o != nullptr ? o->area : nullptr;
}

kit::Point SOVER_Point32ToPoint(kit::Widget* overview, std::int32_t x, std::int32_t y) {
    kit::Overview* o = kit::AsOverview(overview);
    const double f = o != nullptr ? o->Factor() : 0.0;
    if (f <= 0.0) return {};
    const kit::ScrollInfo info = SAREA_QueryInfo(o->area);
    // With an extent starting at -100 and a factor of 0.05, x = 300 lands on 1 + 400 * 0.05 = 21.
    return {kit::Cut(1 + (x - info.extentX) * f), kit::Cut(1 + (y - info.extentY) * f)};
}
