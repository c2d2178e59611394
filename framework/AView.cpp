/*
 * Keeps a tree of views in which a parent owns its subviews, and passes drawing, menu commands,
 * pointer events and keys through it. Requests for the port, the window or a scroller climb to the
 * superview, as do invalidated rectangles, and a plain root has no answer to them, so a subclass
 * near the top has to supply one. Coordinates are converted level by level from each view's
 * location and origin. UpdateFrame refreshes origins and sizes from the top down, since a subview
 * asks its superview for both.
 */
#include "framework/AView.h"

#include <algorithm>
#include <climits>

#include "kit/draw/draw.h"
#include "kit/objects/wgt.h"


AView::~AView() {
    // Subviews are deleted with their parent. The destructor does not unlink a view from its own
    // superview, so a subview must be removed before it is deleted alone.
    for (int i = 0; i < fSubViews.Count(); ++i) delete fSubViews[i];
    fSubViews.Clear();
}

// ---- menu traffic

void UniteLocalRects(ALocalRect& a, const ALocalRect& b) {
    // An empty b changes nothing, and an empty a simply becomes b, so a union can be built up from
    // an empty rectangle.
    if (b.width <= 0 || b.height <= 0) return;
    if (a.width <= 0 || a.height <= 0) {
        a = b;
        return;
    }
    const std::int64_t left = std::min<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::min<std::int64_t>(a.y, b.y);
    // Edges are computed in 64 bits because position plus size can exceed 32. For example, {0, 0,
    // 10, 10} and {20, 5, 10, 10} give right 30 and bottom 15, so a becomes {0, 0, 30, 15}.
    const std::int64_t right = std::max<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom = std::max<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    // A union too wide or too high for the 32-bit size fields leaves a as it was.
    if (right - left > INT_MAX || bottom - top > INT_MAX) return;
    a = ALocalRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

void AView::DoMenuCommand(std::int32_t number) {
    // Subviews get the command before this view does, and one of them handling it does not stop
    // the others.
    for (int i = 0; i < CountSubViews(); ++i) {
        if (AView* view = GetSubView(i)) view->DoMenuCommandAgain(number);
    }
    ACommandHandler::DoMenuCommand(number);
}

void AView::DoMenuCommandAgain(std::int32_t number) {
    // An inactive view keeps the command from its whole subtree, because its subviews are reached
    // only through DoMenuCommand.
    if (IsActive() != 0) DoMenuCommand(number);
}

void AView::SetUpMenus() {
    for (int i = 0; i < CountSubViews(); ++i) {
        if (AView* view = GetSubView(i)) view->UpdateMenus();
    }
}

void AView::UpdateMenus() {
    if (IsActive() != 0) ACommandHandler::UpdateMenus();
}

// ---- the tree

void AView::InitView(ACommandHandler* nextHandler, AView* superView, ALocalPoint location) {
    fLocation = location;
    // Joining the tree hands ownership of this view to superView. The next handler is set last, so
    // the argument decides it whatever joining did.
    if (superView != nullptr) superView->AddSubView(this);
    SetNextHandler(nextHandler);
}

void AView::SetNextHandler(ACommandHandler* handler) { fNextHandler = handler; }

void AView::SetSuperView(AView* view) { fSuperView = view; }

void AView::AddSubView(AView* view) {
    if (view == nullptr) return;
    // The view is not taken out of an earlier superview's list; it must be removed there first, or
    // both parents would delete it.
    fSubViews.InsertAt(view, -1);
    view->SetSuperView(this);
}

void AView::RemoveSubView(AView* view) {
    const int index = fSubViews.IndexOf(view);
    if (index < 0) return;
    // The view is unlinked but not deleted, so ownership goes back to the caller. The notice goes
    // out after the unlinking.
    fSubViews.RemoveAt(index);
    view->SetSuperView(nullptr);
    SubViewRemoved(view);
}

std::int32_t AView::MoveSubView(AView* view, std::int32_t newIndex) {
    const int oldIndex = fSubViews.IndexOf(view);
    if (oldIndex < 0) return -1;
    fSubViews.RemoveAt(oldIndex);
    // The new index counts after the removal: moving A to 1 in A, B, C gives B, A, C. The old
    // index is returned, or -1 for a view that is not a subview.
    fSubViews.InsertAt(view, newIndex);
    return oldIndex;
}

void AView::SubViewRemoved(AView* view) {
    // The notice climbs the whole chain, so an ancestor can drop its own references to the removed
    // view.
    if (fSuperView != nullptr) fSuperView->SubViewRemoved(view);
}

std::int32_t AView::CountSubViews() const { return fSubViews.Count(); }

AView* AView::GetSubView(std::int32_t index) const {
    if (index < 0 || index >= fSubViews.Count()) return nullptr;
    return fSubViews[index];
}

AView* AView::GetSuperView() const { return fSuperView; }

// ---- drawing and idle work

void AView::Draw(const ALocalRect&) {}

int AView::Redraw() {
    kit::Widget* port = GetPort();
    if (port == nullptr) return 0;
    // The view's size placed at the sum of the locations along the chain.
    ALocalPoint root;
    // GetRootLocation adds up the origins that LocalToPort subtracts again, so only the locations
    // remain. With locations 10 and 5 and origins 0 and 20, the root value 20 becomes 30 and then
    // 15, which is 10 + 5.
    GetRootLocation(root);
    kit::Rect frame;
    LocalRectToPort(ALocalRect{root.x, root.y, fSize.width, fSize.height}, frame);
    if (!DRAW_ClipRect(port, frame)) {
        DRAW_ClipEnd(port);  // the kit pushes even an empty clip
        return 0;
    }
    ALocalRect area;
    // Asked for after the clip is set, so Draw receives only the part that needs painting, in
    // local coordinates.
    GetLocalClipBounds(area);
    Draw(area);
    // Back to front, so that subview 0 ends on top.
    for (int i = CountSubViews() - 1; i >= 0; --i) {
        if (AView* view = GetSubView(i)) view->Redraw();
    }
    DRAW_ClipEnd(port);
    return 1;
}

void AView::DoIdle() {}

void AView::IdleAll() {
    // Subviews do their idle work before this view does its own.
    for (int i = CountSubViews() - 1; i >= 0; --i) {
        if (AView* view = GetSubView(i)) view->IdleAll();
    }
    DoIdle();
}

void AView::DrawOverview() {}

void AView::DrawOverviewAll() {
    // Unlike Redraw, this draws the subviews first and the view itself last.
    for (int i = CountSubViews() - 1; i >= 0; --i) {
        if (AView* view = GetSubView(i)) view->DrawOverviewAll();
    }
    DrawOverview();
}

void AView::GetLocalClipBounds(ALocalRect& bounds) {
    kit::Rect portBounds;
    ClipBounds(portBounds);
    PortRectToLocal(portBounds, bounds);
}

void AView::ClipBounds(kit::Rect& bounds) {
    kit::Widget* port = GetPort();
    bounds = port != nullptr ? DRAW_QueryClipRgnBounds(port) : kit::Rect{};
}

void AView::GetClipRegion(std::vector<kit::Rect>& region) {
    kit::Widget* port = GetPort();
    region = port != nullptr ? DRAW_QueryClipRgn(port) : std::vector<kit::Rect>{};
}

void AView::InvalidateRect(const kit::Rect& portRect) { InvalidatePortRect(portRect); }

// Null for a view outside a tree that supplies a port; drawing and clip queries then do nothing or
// answer empty.
kit::Widget* AView::GetPort() { return fSuperView != nullptr ? fSuperView->GetPort() : nullptr; }

// ---- coordinates

void AView::PortToLocal(kit::Point portPoint, ALocalPoint& localPoint) {
    if (fSuperView != nullptr) {
        fSuperView->PortToLocal(portPoint, localPoint);
    } else {
        localPoint = ALocalPoint{portPoint.x, portPoint.y};
    }
    // Adds the origin and takes off the location at each level. With location 100 and origin 30,
    // port x 120 becomes 50, and LocalToPort turns 50 back into 120.
    localPoint.x = ToLocal32(std::int64_t{localPoint.x} + fOrigin.x - fLocation.x);
    localPoint.y = ToLocal32(std::int64_t{localPoint.y} + fOrigin.y - fLocation.y);
}

void AView::PortRectToLocal(const kit::Rect& portRect, ALocalRect& localRect) {
    ALocalPoint origin;
    PortToLocal(kit::Point{portRect.x, portRect.y}, origin);
    // Only the corner is converted; width and height carry over, since the conversion moves but
    // never scales.
    localRect = ALocalRect{origin.x, origin.y, portRect.w, portRect.h};
}

void AView::LocalToPort(ALocalPoint localPoint, kit::Point& portPoint) {
    std::int64_t x = localPoint.x;
    std::int64_t y = localPoint.y;
    if (fSuperView != nullptr) {
        // The superview's conversion first, then this view's difference.
        fSuperView->LocalToPort(localPoint, portPoint);
        x = portPoint.x;
        y = portPoint.y;
    }
    // The sum is formed in 64 bits, so it cannot wrap before ToPort16 receives it.
    portPoint.x = ToPort16(x + fLocation.x - fOrigin.x);
    portPoint.y = ToPort16(y + fLocation.y - fOrigin.y);
}

void AView::LocalRectToPort(const ALocalRect& localRect, kit::Rect& portRect) {
    kit::Point origin;
    LocalToPort(ALocalPoint{localRect.x, localRect.y}, origin);
    portRect = kit::Rect{origin.x, origin.y, ToPort16(localRect.width), ToPort16(localRect.height)};
}

void AView::GetVisibleRect(ALocalRect& rect) { rect = ALocalRect{0, 0, fSize.width, fSize.height}; }

AView* AView::FindScroller(int directOnly) {
    AView* scroller = fSuperView != nullptr ? fSuperView->FindScroller(0) : nullptr;
    // With directOnly set, a scroller further up does not count: the nearest one must be the
    // superview itself.
    if (directOnly != 0 && scroller != fSuperView) scroller = nullptr;
    return scroller;
}

AView* AView::GetScrollerCompanion() {
    AView* scroller = FindScroller(0);
    return scroller != nullptr ? scroller->GetCompanionClient() : nullptr;
}

AView* AView::GetCompanionClient() { return nullptr; }

namespace {

// The box origin of the port widget plus that of its parent.
void PortOffsets(kit::Widget* port, std::int64_t& dx, std::int64_t& dy) {
    dx = 0;
    dy = 0;
    if (port == nullptr) return;
    // Only the port and its direct parent count: boxes at (5, 5) and (100, 50) give the offset
    // (105, 55).
    const kit::Rect box = WGT_GetBox(port);
    dx += box.x;
    dy += box.y;
    kit::Object* parent = WGT_GetParent(port);
    if (kit::Widget* parentWidget = parent != nullptr ? parent->AsWidget() : nullptr) {
        const kit::Rect parentBox = WGT_GetBox(parentWidget);
        dx += parentBox.x;
        dy += parentBox.y;
    }
}

}  // namespace

void AView::LocalToAbs(ALocalPoint& point) {
    kit::Point portPoint;
    // Together with AbsToLocal this moves a point between views, as ATracker::ContinueTracking
    // does to compare the mouse position with the scroller's visible area.
    LocalToPort(point, portPoint);
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    PortOffsets(GetPort(), dx, dy);
    point = ALocalPoint{ToPort16(portPoint.x + dx), ToPort16(portPoint.y + dy)};
}

void AView::AbsToLocal(ALocalPoint& point) {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    PortOffsets(GetPort(), dx, dy);
    const kit::Point portPoint{ToPort16(point.x - dx), ToPort16(point.y - dy)};
    PortToLocal(portPoint, point);
}

void AView::SuperToLocal(ALocalPoint& point) {
    // One level of PortToLocal, for a point already in the superview's coordinates.
    point.x = ToLocal32(std::int64_t{point.x} + fOrigin.x - fLocation.x);
    point.y = ToLocal32(std::int64_t{point.y} + fOrigin.y - fLocation.y);
}

void AView::MouseMoved(ALocalPoint&, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {}

// Leaves the size untouched, so a subview that asks through ComputeSize keeps the size it had.
void AView::GetContentSize(ALocalSize&) {}

ACommandHandler* AView::GetNextHandler() const { return fNextHandler; }

int AView::IsActive() { return 1; }

int AView::ViewQuery(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) { return 0; }

AWindow* AView::GetWindow() { return fSuperView != nullptr ? fSuperView->GetWindow() : nullptr; }

AWindow* AView::GetTopWindow() { return GetWindow(); }

// ---- frame

void AView::UpdateFrame() {
    // The hooks work on copies that start with the present values, so a hook that sets nothing
    // keeps the old ones. This view is finished before its subviews, which read from it.
    ALocalPoint origin = fOrigin;
    GetOriginFromSuperView(origin);
    fOrigin = origin;
    ALocalSize size = fSize;
    ComputeSize(size);
    fSize = size;
    for (int i = 0; i < CountSubViews(); ++i) {
        if (AView* view = GetSubView(i)) view->UpdateFrame();
    }
}

void AView::GetOriginFromSuperView(ALocalPoint& origin) {
    if (fSuperView != nullptr) {
        fSuperView->GetContentOrigin(origin);
    } else {
        origin = ALocalPoint{};
    }
}

void AView::GetContentOrigin(ALocalPoint& origin) { origin = ALocalPoint{}; }

void AView::ComputeSize(ALocalSize& size) {
    if (fSuperView != nullptr) {
        fSuperView->GetContentSize(size);
    } else if (kit::Widget* port = GetPort()) {
        // Only a root view takes its size from the port's box; without a port the size stays as it
        // was.
        const kit::Rect box = WGT_GetBox(port);
        size = ALocalSize{box.w, box.h};
    }
}

void AView::GetRootLocation(ALocalPoint& location) {
    if (fSuperView != nullptr) {
        fSuperView->GetRootLocation(location);
    } else {
        location = ALocalPoint{};
    }
    // Despite its name, the result sums the origins along the chain and leaves the locations out.
    location.x = ToLocal32(std::int64_t{location.x} + fOrigin.x);
    location.y = ToLocal32(std::int64_t{location.y} + fOrigin.y);
}

// ---- pointer and keys

int AView::MouseDown(kit::Point position) {
    // Subview 0 is asked first, matching Redraw, which paints it last and so on top. The first
    // nonzero answer ends the search, and the position is passed on unconverted.
    for (int i = 0; i < CountSubViews(); ++i) {
        AView* view = GetSubView(i);
        if (view == nullptr) continue;
        if (const int handled = view->MouseDown(position)) return handled;
    }
    return 0;
}

int AView::MouseUp(kit::Point position) {
    for (int i = 0; i < CountSubViews(); ++i) {
        AView* view = GetSubView(i);
        if (view == nullptr) continue;
        if (const int handled = view->MouseUp(position)) return handled;
    }
    return 0;
}

int AView::DoubleClick(kit::Point position) {
    int answer = 0;
    for (int i = 0; i < CountSubViews(); ++i) {
        // Every subview gets the double click, and the last one's answer is returned: answers of 1
        // and then 0 give 0.
        if (AView* view = GetSubView(i)) answer = view->DoubleClick(position);
    }
    return answer;
}

int AView::MouseNotify(std::intptr_t value) {
    int answer = 0;
    for (int i = 0; i < CountSubViews(); ++i) {
        if (AView* view = GetSubView(i)) answer = view->MouseNotify(value);
    }
    return answer;
}

int AView::ShowStatusAtPoint(kit::Point position, int flag) {
    for (int i = 0; i < CountSubViews(); ++i) {
        AView* view = GetSubView(i);
        if (view == nullptr) continue;
        if (const int handled = view->ShowStatusAtPoint(position, flag)) return handled;
    }
    return 0;
}

int AView::UpdateCursorAndStatus() {
    for (int i = 0; i < CountSubViews(); ++i) {
        AView* view = GetSubView(i);
        if (view == nullptr) continue;
        if (const int handled = view->UpdateCursorAndStatus()) return handled;
    }
    return 0;
}

int AView::HandleKey(int keyCode, int character) {
    for (int i = 0; i < CountSubViews(); ++i) {
        AView* view = GetSubView(i);
        if (view == nullptr) continue;
        // The first subview with a nonzero answer takes the key, and later ones do not see it.
        if (const int handled = view->HandleKey(keyCode, character)) return handled;
    }
    return 0;
}

void AView::InvalidatePortRect(const kit::Rect& portRect) {
    // The rectangle climbs in port coordinates, so no level converts it; a superview that
    // overrides this method can act on it.
    if (fSuperView != nullptr) fSuperView->InvalidatePortRect(portRect);
}
