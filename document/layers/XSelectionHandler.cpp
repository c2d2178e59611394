/*
 * Gives a selection handler its default behaviour, in three groups. Hit tests, whole selections,
 * counts and snapshots go to the handler at the end of the delegation chain, and have no effect or
 * answer 0 or null when there is no other handler. Selecting a single part works on the graphic
 * object that ObjectOfPart finds for it. Area selection, dragging and clicks stay on this handler
 * and have neutral answers.
 */
#include "document/layers/XSelectionHandler.h"

#include "document/layers/XGraphicObject.h"

// Null for a null view and for a view that is no selection handler.
XSelectionHandler* SelectionHandlerOf(AView* view) { return dynamic_cast<XSelectionHandler*>(view); }

// Follows the delegates to the last one: with A delegating to B and B to C, A answers C. A handler
// with no delegate, or with itself as delegate, answers itself.
XSelectionHandler* XSelectionHandler::GetEffectiveHandler() {
    XSelectionHandler* handler = this;
    // A delegation that loops is cut after a bounded number of steps.
    for (int steps = 0; handler->fDelegate != nullptr && handler->fDelegate != handler && steps < 64; ++steps) {
        handler = handler->fDelegate;
    }
    return handler;
}

// Null means that this handler is itself the end of the chain. Callers must test for it, since
// calling the effective handler regardless would make a method call itself without end.
XSelectionHandler* XSelectionHandler::Forward() {
    XSelectionHandler* effective = GetEffectiveHandler();
    return effective != this ? effective : nullptr;
}

// With nobody to forward to, owner, part and partKind keep the caller's values, so the caller must
// set them beforehand.
void XSelectionHandler::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                                ASelectionPart& part, int& partKind) {
    if (XSelectionHandler* to = Forward()) to->HitTest(view, point, hitKind, owner, part, partKind);
}

void XSelectionHandler::DeselectAll(AView* view, int partKind) {
    if (XSelectionHandler* to = Forward()) to->DeselectAll(view, partKind);
}

void XSelectionHandler::SelectAll(AView* view) {
    if (XSelectionHandler* to = Forward()) to->SelectAll(view);
}

// The part is looked up on this handler and not on the delegate; a part without an object counts
// as not selected.
int XSelectionHandler::IsPartSelected(ASelectionPart part, int) {
    XGraphicObject* object = ObjectOfPart(part);
    return object != nullptr ? object->IsSelected() : 0;
}

void XSelectionHandler::SelectPart(AView* view, ASelectionPart part, int) {
    if (XGraphicObject* object = ObjectOfPart(part)) object->Select(view);
}

void XSelectionHandler::DeselectPart(AView* view, ASelectionPart part, int) {
    if (XGraphicObject* object = ObjectOfPart(part)) object->Deselect(view);
}

// Unlike SelectAll, the area selections are not forwarded, so a delegate does not hear of them
// from here.
void XSelectionHandler::SelectInRect(AView*, const ALocalRect&, AObject*) {}

void XSelectionHandler::ToggleInRect(AView*, const ALocalRect&, AObject*) {}

void XSelectionHandler::SelectInPolygon(AView*, const std::vector<ALocalPoint>&, const APolygon&, const ALocalRect&,
                                        const ARealRect&, int, AObject*) {}

ACursor XSelectionHandler::GetCursor(AView*, ASelectionPart, int) { return ACursor("LoomwrightMod", "crDefaultCursor"); }

int XSelectionHandler::CountObjects() {
    XSelectionHandler* to = Forward();
    return to != nullptr ? to->CountObjects() : 0;
}

int XSelectionHandler::CountSelected() {
    XSelectionHandler* to = Forward();
    return to != nullptr ? to->CountSelected() : 0;
}

// The snapshot comes from the effective handler, and RestoreSnapshot takes the same path. The
// delegation must therefore be the same at both times for the snapshot to reach its maker.
AObject* XSelectionHandler::TakeSnapshot(AObject* previous) {
    XSelectionHandler* to = Forward();
    return to != nullptr ? to->TakeSnapshot(previous) : nullptr;
}

void XSelectionHandler::RestoreSnapshot(AView* view, AObject* snapshot) {
    if (XSelectionHandler* to = Forward()) to->RestoreSnapshot(view, snapshot);
}

ADragSelectInfo* XSelectionHandler::Clear(AView* view, ADragSelectInfo* record) {
    // The effective handler is this one when it delegates to nobody: it
    // clears its own objects then.
    return GetEffectiveHandler()->MakeClearRecord(view, record);
}

// Handing the record back unchanged means that this default adds nothing to it; a null record
// stays null.
ADragSelectInfo* XSelectionHandler::MakeClearRecord(AView*, ADragSelectInfo* record) { return record; }

void XSelectionHandler::UndoClear(AView*, ADragSelectInfo*&) {}

void XSelectionHandler::ClearDone(AView*, ADragSelectInfo*, int) {}

// Null means that no drag record is made for the part.
ADragSelectInfo* XSelectionHandler::NewDragInfo(AView*, ASelectionPart, int, ALocalPoint) { return nullptr; }

ALocalRect XSelectionHandler::GetDragBounds(AView*, ADragSelectInfo*) { return ALocalRect{}; }

void XSelectionHandler::DrawDragFeedback(AView*, ADragSelectInfo*, ALocalPoint, int) {}

int XSelectionHandler::DragMayScroll(ADragSelectInfo*) { return 1; }

// Answers 1 although ConstrainDrag below leaves the current point as it is, so by default the
// constraint changes nothing.
int XSelectionHandler::IsDragConstrained(ADragSelectInfo*) { return 1; }

void XSelectionHandler::ConstrainDrag(ADragSelectInfo*, std::int32_t, const ALocalPoint&, const ALocalPoint&,
                                      ALocalPoint&, int) {}

// Answers 0 whatever the offset, and MoveBy likewise moves nothing.
int XSelectionHandler::AcceptMove(AView*, ADragSelectInfo*, ALocalPoint) { return 0; }

void XSelectionHandler::MoveBy(AView*, ADragSelectInfo*, ALocalPoint, const ARealPoint&, int) {}

void XSelectionHandler::EndDrag(AView*, ADragSelectInfo*, int) {}

int XSelectionHandler::DragAllowsSnapping(AView*, ADragSelectInfo*) { return 0; }

void XSelectionHandler::ClickPart(AView*, ASelectionPart, int, ALocalPoint) {}

void XSelectionHandler::DoubleClickPart(AView*, ASelectionPart, int, ALocalPoint) {}
