// The selection mixin of layers and object containers: hit tests, selecting
// and deselecting by object, rectangle and polygon, snapshots of the
// selection, clearing the selection, and dragging it.
//
// A handler may delegate to another one (a layer to the container that holds
// its objects); "forwards" below means: to the effective handler when that is
// another one, else nothing (or none, or 0).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/AOIResource.h"
#include "framework/AView.h"

struct ARealPoint;
struct ARealRect;
class ADragSelectInfo;
class AObject;
class APolygon;
class XGraphicObject;

// A part of a handler's content under the pointer: an object or an item
// index; 0 is nothing.
using ASelectionPart = std::intptr_t;

inline ASelectionPart PartOfObject(XGraphicObject* object) { return reinterpret_cast<ASelectionPart>(object); }
inline XGraphicObject* ObjectOfPart(ASelectionPart part) { return reinterpret_cast<XGraphicObject*>(part); }

class XSelectionHandler {
public:
    // Hit kinds of HitTest.
    enum HitKind : int {
        kArrowClick = 0,
        kArrowDrag = 2,
        kArrowShiftDrag = 3,
        kLassoDrag = 4,
        kArrowDoubleClick = 5,
        kPointerMoved = 6,
        kPointerMovedTracking = 9
    };

    XSelectionHandler() = default;
    XSelectionHandler(const XSelectionHandler&) = default;
    XSelectionHandler& operator=(const XSelectionHandler&) = default;
    virtual ~XSelectionHandler() = default;

    // 1. What lies under the point: the handler that owns it, the part (0:
    // nothing) and its kind.  Forwards.
    virtual void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                         ASelectionPart& part, int& partKind);
    // 2., 3. Forward.
    virtual void DeselectAll(AView* view, int partKind);
    virtual void SelectAll(AView* view);
    // 4.-6. On the part object.
    virtual int IsPartSelected(ASelectionPart part, int partKind);
    virtual void SelectPart(AView* view, ASelectionPart part, int partKind);
    virtual void DeselectPart(AView* view, ASelectionPart part, int partKind);
    // 7., 8. Select, or toggle, every object wholly inside the pixel
    // rectangle; nothing here.
    virtual void SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot);
    virtual void ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot);
    // 9. Select (toggle when asked) every object inside the bounds and the
    // polygon; nothing here.
    virtual void SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                                 const ALocalRect& screenBounds, const ARealRect& realBounds, int toggle,
                                 AObject* snapshot);
    // 10. The program's default cursor here.
    virtual ACursor GetCursor(AView* view, ASelectionPart part, int partKind);
    // 11. Follows the delegates while they are set and not the handler itself.
    virtual XSelectionHandler* GetEffectiveHandler();
    // 12., 13. Two queries for the layer kinds; 0 here.
    virtual int ExtraQuery1() { return 0; }
    virtual int ExtraQuery2() { return 0; }
    // 14., 15. Forward.
    virtual int CountObjects();
    virtual int CountSelected();
    // Whether the selected objects may be deleted; 1 here.
    virtual int CanDeleteSelection() { return 1; }
    // 16. A snapshot record of the current selection.  Forwards.
    virtual AObject* TakeSnapshot(AObject* previous);
    // 17. Forwards.
    virtual void RestoreSnapshot(AView* view, AObject* snapshot);
    // 18. The effective handler's MakeClearRecord (this handler's own when
    // it delegates to nobody).
    virtual ADragSelectInfo* Clear(AView* view, ADragSelectInfo* record);
    // 19. Removes the selected objects into the record (made when none is
    // given); nothing here.
    virtual ADragSelectInfo* MakeClearRecord(AView* view, ADragSelectInfo* record);
    // 20. Puts the recorded objects back; nothing here.
    virtual void UndoClear(AView* view, ADragSelectInfo*& record);
    // 21. The owner's word here.
    virtual std::intptr_t HasSelection() { return fSelectionData; }
    // 22. After a clear or its undo; nothing here.
    virtual void ClearDone(AView* view, ADragSelectInfo* record, int undoing);
    // 23. The record of what a drag from this part moves; none here.
    virtual ADragSelectInfo* NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint start);
    // 24. The pixel bounds of the dragged objects; all zero here.
    virtual ALocalRect GetDragBounds(AView* view, ADragSelectInfo* info);
    // 25. Draws (or erases) the dragged objects moved by the offset.
    virtual void DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int show);
    // 26., 27. 1 here.
    virtual int DragMayScroll(ADragSelectInfo* info);
    virtual int IsDragConstrained(ADragSelectInfo* info);
    // 28. Nothing here.
    virtual void ConstrainDrag(ADragSelectInfo* info, std::int32_t phase, const ALocalPoint& anchor,
                               const ALocalPoint& previous, ALocalPoint& current, int changed);
    // 29. Whether the dragged objects may move by the offset; 0 here.
    virtual int AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset);
    // 30., 31. Nothing here.
    virtual void MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                        int undoing);
    virtual void EndDrag(AView* view, ADragSelectInfo* info, int undoing);
    // 32. 0 here.
    virtual int DragAllowsSnapping(AView* view, ADragSelectInfo* info);
    // 33. An arrow click on a part that is already selected, or a Shift-click
    // on nothing; nothing here.
    virtual void ClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point);
    // 34. The arrow's double click on a part; nothing here.
    virtual void DoubleClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point);

    XSelectionHandler* GetDelegate() const { return fDelegate; }
    void SetDelegate(XSelectionHandler* handler) { fDelegate = handler; }
    std::intptr_t GetSelectionData() const { return fSelectionData; }
    void SetSelectionData(std::intptr_t data) { fSelectionData = data; }

private:
    // The effective handler when that is another one, else none.
    XSelectionHandler* Forward();

    XSelectionHandler* fDelegate = nullptr;
    std::intptr_t fSelectionData = 0;
};

// The selection handler of a layer (none for a view that is no handler).
XSelectionHandler* SelectionHandlerOf(AView* view);
