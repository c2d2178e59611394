// Views: command handlers that occupy a place on the screen.
//
// A view has a rectangle of its own (origin and size, in local coordinates),
// a location in its superview, a next handler, a superview and an ordered
// list of subviews (index 0 is the front-most).  It passes drawing, idle
// work, mouse, key and menu traffic down its subview tree and converts
// points between its local coordinates (32-bit), the coordinates of the kit
// widget it draws into, its port (16-bit), and the screen.
//
// A view owns its subviews: destroying it deletes its whole subtree.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/base/ABlock.h"
#include "framework/ACommandHandler.h"
#include "kit/objects/object.h"

class AWindow;

// Local coordinates: 32-bit points, sizes and rectangles.
struct ALocalPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const ALocalPoint&) const = default;
};

struct ALocalSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const ALocalSize&) const = default;
};

struct ALocalRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const ALocalRect&) const = default;
};

// Grows a to hold b.  A b without positive extent changes nothing, an a
// without one becomes b, and a union too large for 32 bits is left out.
void UniteLocalRects(ALocalRect& a, const ALocalRect& b);

class AView : public ACommandHandler {
public:
    AView() = default;
    // Deletes every subview, front to back.
    ~AView() override;

    // Menu traffic reaches every active view of the tree, depth first, the
    // subviews of a view before the view itself.
    void DoMenuCommand(std::int32_t number) override;
    // DoMenuCommand, but only while the view is active.
    void DoMenuCommandAgain(std::int32_t number) override;
    // UpdateMenus of every subview.
    void SetUpMenus() override;
    // Only while the view is active: SetUpMenus, then the undo item.
    void UpdateMenus() override;

    // Stores the location, joins the superview's list (when one is given)
    // and stores the next handler.
    virtual void InitView(ACommandHandler* nextHandler, AView* superView, ALocalPoint location);
    virtual void SetNextHandler(ACommandHandler* handler);
    // Stores the superview; the lists are not touched.
    virtual void SetSuperView(AView* view);
    // Appends the view (at the back) and makes this view its superview.
    virtual void AddSubView(AView* view);
    // Takes the view out of the list, clears its superview and reports the
    // removal (SubViewRemoved).  A view not in the list changes nothing.
    virtual void RemoveSubView(AView* view);
    // Moves a subview to a new index (negative: counted from the end, -1
    // the back) and answers its old index; -1 for a view not in the list.
    virtual std::int32_t MoveSubView(AView* view, std::int32_t newIndex);
    // Passes the notice of a removed subview up to the root.
    virtual void SubViewRemoved(AView* view);
    virtual std::int32_t CountSubViews() const;
    // The subview at an index; none outside the list.
    virtual AView* GetSubView(std::int32_t index) const;
    virtual AView* GetSuperView() const;

    // Draws the view's own content inside the local rectangle.
    virtual void Draw(const ALocalRect& area);
    // Draws the view and its subviews clipped to the view: 0 when nothing of
    // it is visible (and nothing is drawn).
    virtual int Redraw();
    virtual void DoIdle();
    // IdleAll of every subview from the back to the front, then DoIdle.
    virtual void IdleAll();
    // The view's own drawing in the overview of a scrolled area.
    virtual void DrawOverview();
    virtual void DrawOverviewAll();

    // The port's current clip: its bounds in local and port coordinates,
    // and its rectangles.
    virtual void GetLocalClipBounds(ALocalRect& bounds);
    virtual void ClipBounds(kit::Rect& bounds);
    virtual void GetClipRegion(std::vector<kit::Rect>& region);
    virtual void InvalidateRect(const kit::Rect& portRect);
    // The kit widget the view draws into: the superview's (none at a root);
    // a widget wrapper answers its own widget.
    virtual kit::Widget* GetPort();

    // Conversions between local and port coordinates along the superview
    // chain: port = local + sum of (location - origin).  The chain ends at
    // the widget wrapper that owns the port (AOIWidget).
    virtual void PortToLocal(kit::Point portPoint, ALocalPoint& localPoint);
    virtual void PortRectToLocal(const kit::Rect& portRect, ALocalRect& localRect);
    virtual void LocalToPort(ALocalPoint localPoint, kit::Point& portPoint);
    virtual void LocalRectToPort(const ALocalRect& localRect, kit::Rect& portRect);
    // (0, 0, width, height).
    virtual void GetVisibleRect(ALocalRect& rect);
    // The scrolled area enclosing the view; with directOnly set, only when it
    // is the direct superview.
    virtual AView* FindScroller(int directOnly);
    // The overview companion of the enclosing scrolled area, or none.
    virtual AView* GetScrollerCompanion();
    // Local to screen coordinates through the port widget and its parent,
    // and back.
    virtual void LocalToAbs(ALocalPoint& point);
    virtual void AbsToLocal(ALocalPoint& point);
    // The pointer moved (a tracker offers each new point); the point may be
    // replaced.  The four further values belong to the overriding views.
    virtual void MouseMoved(ALocalPoint& position, std::intptr_t value1, std::intptr_t value2,
                            std::intptr_t value3, std::intptr_t value4);
    // The size the view gives its subviews; left unchanged here.
    virtual void GetContentSize(ALocalSize& size);
    virtual ACommandHandler* GetNextHandler() const;
    virtual int IsActive();
    virtual int ViewQuery(std::intptr_t value1, std::intptr_t value2, std::intptr_t value3,
                          std::intptr_t value4);
    // The window the view lies in (a window answers itself).
    virtual AWindow* GetWindow();
    virtual AWindow* GetTopWindow();
    // Origin from the superview's content origin, size from ComputeSize,
    // then every subview, front to back.
    virtual void UpdateFrame();
    virtual void GetOriginFromSuperView(ALocalPoint& origin);
    virtual void GetContentOrigin(ALocalPoint& origin);
    virtual void ComputeSize(ALocalSize& size);
    // The sum of the origins of the view and every superview.
    virtual void GetRootLocation(ALocalPoint& location);

    // A press at a port point, offered to the subviews front to back; the
    // first non-zero answer wins.
    virtual int MouseDown(kit::Point position);
    // Offered to every subview; the last answer is kept.
    virtual int DoubleClick(kit::Point position);
    virtual int MouseNotify(std::intptr_t value);
    // Offered front to back like MouseDown.
    virtual int ShowStatusAtPoint(kit::Point position, int flag);
    virtual int UpdateCursorAndStatus();
    virtual int HandleKey(int keyCode, int character);
    virtual void InvalidatePortRect(const kit::Rect& portRect);

    // A button release, offered front to back like MouseDown.
    virtual int MouseUp(kit::Point position);
    // A point of the superview's local coordinates in this view's own.
    virtual void SuperToLocal(ALocalPoint& point);
    // The wrapper of a scrolled area's overview companion; none for every
    // view but a scrolled area.
    virtual AView* GetCompanionClient();

    // The view's own rectangle parts.
    const ALocalPoint& GetOrigin() const { return fOrigin; }
    const ALocalSize& GetSize() const { return fSize; }
    const ALocalPoint& GetLocation() const { return fLocation; }

protected:
    // Port coordinates are 16-bit and local ones 32-bit: sums are taken in
    // 64 bits and cut, so they wrap as the kit's coordinates do.
    static std::int16_t ToPort16(std::int64_t value) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    }
    static std::int32_t ToLocal32(std::int64_t value) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    ALocalPoint fOrigin;
    ALocalSize fSize;
    ALocalPoint fLocation;
    ACommandHandler* fNextHandler = nullptr;
    AView* fSuperView = nullptr;
    ABlock<AView*> fSubViews;
};
