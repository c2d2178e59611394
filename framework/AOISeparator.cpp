/*
 * Lets a bar be dragged to shift the border between two neighbouring widgets. Attach works out the
 * bar's direction and finds the neighbours by comparing box edges; Drag depends on what it stored.
 * While the pointer moves, only a line on the parent follows it, and the boxes are changed once,
 * after tracking ends, by the distance between the first and the last pointer position.
 */
#include "framework/AOISeparator.h"

#include <cstdlib>

#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

namespace {

// Near compares with less-than, so edges 0 or 1 pixel apart touch and edges 2 apart do not.
constexpr int kTouching = 2;
constexpr int kNfyIgnored[] = {121, 122, 152};

const AWidgetClassRegistrar gSeparatorClass("Separator", &CreateAttachedWrapper<AOISeparator>);

bool Near(int a, int b) { return std::abs(a - b) < kTouching; }

}  // namespace

void AOISeparator::Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject) {
    AttachChildren(nextHandler, superView, kitObject);
    kit::Widget* separator = GetKitWidget();
    if (separator == nullptr) return;
    const kit::Rect res = WGT_GetResBox(separator);
    // The direction comes from the resource box, while the neighbours are sought with the current
    // boxes. A bar 4 wide and 200 high is vertical, and so is a square one.
    fVertical = res.w <= res.h ? 1 : 0;
    const kit::Rect own = WGT_GetBox(separator);
    auto* parent = dynamic_cast<kit::Widget*>(WGT_GetParent(separator));
    if (parent == nullptr) return;
    for (int i = 0; i < PANEL_GetNumChildren(parent); ++i) {
        kit::Widget* child = PANEL_GetNthChild(parent, i);
        if (child == nullptr || child == separator) continue;
        const kit::Rect box = WGT_GetBox(child);
        if (fVertical != 0) {
            // For a bar at x 100, a child at x 0 with a width of 99, 100 or 101 is the one before.
            // Only this axis is compared, and a later match replaces an earlier one.
            if (Near(box.x + box.w, own.x)) {
                fBefore = child;
            } else if (Near(box.x, own.x + own.w)) {
                fAfter = child;
            }
        } else if (Near(box.y + box.h, own.y)) {
            fBefore = child;
        } else if (Near(box.y, own.y + own.h)) {
            fAfter = child;
        }
    }
}

std::intptr_t AOISeparator::Notify(int code) {
    // These codes are answered here and reach neither the panel's handling nor the kit's default.
    for (int ignored : kNfyIgnored)
        if (code == ignored) return 0;
    if (code == kit::kNfyPress) {
        Drag();
        return 1;
    }
    return AOIPanel::Notify(code);
}

void AOISeparator::Drag() {
    kit::Widget* separator = GetKitWidget();
    auto* parent = separator != nullptr ? dynamic_cast<kit::Widget*>(WGT_GetParent(separator)) : nullptr;
    if (parent == nullptr) return;
    WGT_MouseHandled(separator);
    const kit::Rect area = WGT_GetBox(parent);
    kit::Color* saved = DRAW_GetOnColor(parent);
    // The extra reference keeps the parent's colour alive while another one is set in its place;
    // it is given back after the colour is restored.
    if (saved != nullptr) kit::Ref(saved);
    DRAW_SetColors(parent, COLOR_Invert(COLOR_Transparent), COLOR_Transparent);
    DRAW_SetPen(parent, PEN_Solid());
    // The pointer is read in absolute coordinates but the line is drawn in the parent, so each
    // reading is converted to the parent's coordinates.
    const auto pointer = [&] {
        kit::Point at = EventQueryLastMouseAbsLoc();
        WGT_ConvertAbsToWgt(parent, at);
        return at;
    };
    const auto drawLine = [&](kit::Point at) {
        if (fVertical != 0) {
            DRAW_Line(parent, kit::Point{at.x, 0}, kit::Point{at.x, static_cast<std::int16_t>(area.h)});
        } else {
            DRAW_Line(parent, kit::Point{0, at.y}, kit::Point{static_cast<std::int16_t>(area.w), at.y});
        }
    };
    const kit::Point start = pointer();
    kit::Point shown = start;
    drawLine(shown);
    EVENT_TrackDownBegin(separator);
    while (EVENT_TrackDown()) {
        const kit::Point at = pointer();
        if (at == shown) continue;
        // Drawing the inverted line a second time at the same place removes it, so the old line
        // goes before the new one is drawn.
        drawLine(shown);
        shown = at;
        drawLine(shown);
    }
    EVENT_TrackDownEnd();
    // One line is still showing; it must be removed before the inverting colour is replaced.
    drawLine(shown);
    DRAW_SetColors(parent, saved, DRAW_GetOffColor(parent));
    if (saved != nullptr) kit::Unref(saved);

    const int d = fVertical != 0 ? shown.x - start.x : shown.y - start.y;
    if (d == 0) return;
    const auto moved = [&](kit::Rect box, int dx, int dy, int dw, int dh) {
        return kit::Rect{static_cast<std::int16_t>(box.x + dx), static_cast<std::int16_t>(box.y + dy),
                         static_cast<std::int16_t>(box.w + dw), static_cast<std::int16_t>(box.h + dh)};
    };
    // Dragging a vertical bar from x 100 to x 130 gives dx 30 and dy 0: the widget before becomes
    // 30 wider, the one after starts 30 further right and is 30 narrower, so its far edge stays
    // where it was.
    const int dx = fVertical != 0 ? d : 0, dy = fVertical != 0 ? 0 : d;
    PANEL_SetBox(separator, moved(WGT_GetBox(separator), dx, dy, 0, 0));
    if (fBefore != nullptr) WGT_SetBox(fBefore, moved(WGT_GetBox(fBefore), 0, 0, dx, dy));
    if (fAfter != nullptr) WGT_SetBox(fAfter, moved(WGT_GetBox(fAfter), dx, dy, -dx, -dy));
}
