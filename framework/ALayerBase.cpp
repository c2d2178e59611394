/*
 * Turns mouse events on a layer into calls on the current tools, and turns drawing requests in
 * layer coordinates into kit drawing calls in port coordinates. MouseDown lets WaitForDrag decide
 * between a drag and a click before it picks the tool, and GetTool looks the tool up anew for each
 * event. The drawing helpers convert their points first, single ones through LocalToPort and whole
 * arrays through LocalsToPort, and then draw on the layer's port with whatever pen is set there.
 */
#include "framework/ALayerBase.h"

#include <cstdlib>

#include "framework/ACursorTool.h"
#include "framework/AToolManager.h"
#include "framework/ATracker.h"
#include "kit/core/keys.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

namespace {

// The points as the view's LocalToPort converts each: along the superview
// chain each level adds its offset and cuts the sum to 16 bits, which adds
// up to one addition of the whole offset, cut once.
void LocalsToPort(AView& view, const ALocalPoint* local, std::size_t count, kit::Point* port) {
    // Converting the origin yields the whole offset, so the superview chain is walked once and not
    // for each point. This holds only while LocalToPort is a pure shift. The sum is made in 64
    // bits and then wrapped: local 70000 with an offset of 10 gives 70010 - 65536 = 4474, as the
    // single conversion would.
    if (count == 0) return;
    kit::Point shift;
    view.LocalToPort(ALocalPoint{0, 0}, shift);
    const auto cut = [](std::int64_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); };
    for (std::size_t i = 0; i < count; ++i) {
        port[i].x = cut(std::int64_t{local[i].x} + shift.x);
        port[i].y = cut(std::int64_t{local[i].y} + shift.y);
    }
}

}  // namespace

// Once the conditions hold, the press belongs to the tools: if none answers the drag or click
// kind, the result is 0 and the view's own handling is not tried.
int ALayerBase::MouseDown(kit::Point position) {
    if (TakesMouseInput() != 0 && GetTool(AToolManager::kAnyKind) != nullptr &&
        (EVENT_KbUserGetMods() & kit::kModButton1) != 0) {
        ALocalPoint local;
        PortToLocal(position, local);
        // Tracks the pointer until the matter is settled, yet the tool gets the press point and
        // not the point reached, so a drag starts where the button went down.
        if (WaitForDrag(local) != 0) {
            ACursorTool* tool = GetTool(AToolManager::kDrag);
            return tool != nullptr ? tool->Drag(local) : 0;
        }
        ACursorTool* tool = GetTool(AToolManager::kClick);
        return tool != nullptr ? tool->Click(local) : 0;
    }
    return AView::MouseDown(position);
}

// Unlike a single press, a double click with no tool for it falls through to the view.
int ALayerBase::DoubleClick(kit::Point position) {
    if (TakesMouseInput() != 0 && (EVENT_KbUserGetMods() & kit::kModButton1) != 0) {
        if (ACursorTool* tool = GetTool(AToolManager::kDoubleClick)) {
            ALocalPoint local;
            PortToLocal(position, local);
            return tool->DoubleClick(local);
        }
    }
    return AView::DoubleClick(position);
}

void ALayerBase::MouseMoved(ALocalPoint& position, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
    ACursorTool* tool = GetTool(AToolManager::kMoved);
    if (tool == nullptr || tool->WantsMouseMoved() == 0) return;
    // A running tracker that does not allow snapping keeps the move from the tool altogether.
    ATracker* tracker = GetCurrentTracker();
    if (tracker == nullptr) {
        tool->MouseMoved(position, 0);
    } else if (tracker->AllowsSnapping() != 0) {
        tool->MouseMoved(position, 1);
    }
}

ACursorTool* ALayerBase::GetTool(int kindMask) {
    AToolManager* manager = GetToolManager();
    return manager != nullptr ? manager->GetTool(kindMask) : nullptr;
}

int ALayerBase::WaitForDrag(ALocalPoint press) {
    kit::Widget* port = GetPort();
    int drag = 0;
    EVENT_TrackDownBegin(port);
    EVENT_CxtCurSetTrackDelay(kit::kDefaultTrackDelayMs);
    while (EVENT_TrackDown()) {
        ALocalPoint now;
        PortToLocal(WGT_QueryUserEventLoc(port), now);
        // From a press at (10, 10), the point (14, 14) is still a click, as both distances are 4,
        // while (15, 10) makes it a drag.
        if (std::max(std::abs(now.x - press.x), std::abs(now.y - press.y)) >= kDragDistance) {
            drag = 1;
            break;
        }
    }
    // Reached both when the button comes up and after the break, so each TrackDownBegin gets its
    // end.
    EVENT_TrackDownEnd();
    return drag;
}

void ALayerBase::DrawLine(const ALocalPoint& from, const ALocalPoint& to) {
    kit::Point a, b;
    LocalToPort(from, a);
    LocalToPort(to, b);
    DRAW_Line(GetPort(), a, b);
}

void ALayerBase::DrawLines(const std::vector<ALocalPoint>& ends) {
    // An odd last point has no partner and is dropped: 5 points draw 2 lines.
    const std::size_t pairs = ends.size() / 2;
    if (pairs == 0) return;
    std::vector<kit::Point> port(2 * pairs);
    LocalsToPort(*this, ends.data(), 2 * pairs, port.data());
    DRAW_Lines(GetPort(), port.data(), static_cast<int>(pairs));
}

void ALayerBase::DrawRect(const ALocalRect& rect) {
    kit::Point a, b;
    LocalToPort(ALocalPoint{rect.x, rect.y}, a);
    LocalToPort(ALocalPoint{rect.x + rect.width, rect.y + rect.height}, b);
    // Both corners count as covered, hence the + 1: x 10 and width 20 with no offset give corners
    // 10 and 30 and a port width of 21. Taking the smaller corner as origin lets a negative width
    // or height work too.
    const kit::Rect r{std::min(a.x, b.x), std::min(a.y, b.y), static_cast<std::int16_t>(std::abs(b.x - a.x) + 1),
                      static_cast<std::int16_t>(std::abs(b.y - a.y) + 1)};
    DRAW_Rect(GetPort(), r);
}

void ALayerBase::DrawRotatedRect(const ALocalRect& rect, const ALocalPoint& centre, double angle) {
    // The corners go round the outline in order; any other order would make the polygon cross
    // itself.
    const ALocalPoint corners[4] = {{rect.x, rect.y},
                                    {rect.x + rect.width, rect.y},
                                    {rect.x + rect.width, rect.y + rect.height},
                                    {rect.x, rect.y + rect.height}};
    std::vector<ALocalPoint> points;
    for (const ALocalPoint& corner : corners) {
        ALocalPoint turned;
        ToScreenRect(turned, corner, centre, -angle);
        points.push_back(turned);
    }
    DrawPolygon(points);
}

void ALayerBase::DrawPolygon(const std::vector<ALocalPoint>& points) {
    if (points.size() < 2) return;
    std::vector<kit::Point> port(points.size());
    LocalsToPort(*this, points.data(), points.size(), port.data());
    DRAW_Polygon(GetPort(), port.data(), static_cast<int>(port.size()), 0);
}

// The counts must not add up to more than the number of points: {3, 4} needs 7, the first 3 for
// polygon 0 and the next 4 for polygon 1.
void ALayerBase::DrawPolygons(const std::vector<ALocalPoint>& points, const std::vector<int>& counts) {
    if (counts.empty()) return;
    std::vector<kit::Point> port(points.size());
    LocalsToPort(*this, points.data(), points.size(), port.data());
    DRAW_Polygons(GetPort(), port.data(), counts.data(), static_cast<int>(counts.size()));
}

// Takes the same layout of points and counts as DrawPolygons, but the parts form one shape, so a
// part inside another cuts a hole instead of being filled over it.
void ALayerBase::DrawPolygonPath(const std::vector<ALocalPoint>& points, const std::vector<int>& counts) {
    if (counts.empty()) return;
    std::vector<kit::Point> port(points.size());
    LocalsToPort(*this, points.data(), points.size(), port.data());
    DRAW_PolygonPath(GetPort(), port.data(), counts.data(), static_cast<int>(counts.size()));
}

// Goes through the virtual DrawLine for each segment, so an override of that also changes
// polylines. Fewer than two points draw nothing.
void ALayerBase::DrawPolyline(const std::vector<ALocalPoint>& points) {
    for (std::size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i]);
}

void ALayerBase::SetPen(kit::Pen* pen) { DRAW_SetPen(GetPort(), pen); }

void ALayerBase::SetCursor(kit::Cursor* cursor) { WGT_UseCursor(GetPort(), cursor); }

void ALayerBase::InvalidateRect(const ALocalRect& rect) {
    kit::Rect port;
    LocalRectToPort(rect, port);
    InvalidatePortRect(port);
}
