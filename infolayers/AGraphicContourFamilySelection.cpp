// The contour family's side of the selection protocol: hit tests, selecting
// contours and vertices, deleting them with undo, and dragging them.
#include <cassert>

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/Alerts.h"
#include "infolayers/AContourClearInformation.h"
#include "infolayers/AContourDragInformation.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourEditSupport.h"
#include "kit/backend/dsply.h"

namespace {

constexpr const char* kOverlapText = "Vertex deletion caused a contour to overlap itself or other contours.";

// Gives null when the part's object is not a graphic contour; the methods below treat that as
// nothing to do.
AGraphicContour* ContourOfPart(ASelectionPart part) { return dynamic_cast<AGraphicContour*>(ObjectOfPart(part)); }

}  // namespace

// The family looks for a contour near the point and reports it as a whole, with partKind 0. For a
// selected contour, or while tracking, the contour's own HitTest may then refine owner, part and
// kind through the references. Part 0 with the family as owner means nothing was hit.
void AGraphicContourFamily::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                                    ASelectionPart& part, int& partKind) {
    auto* layer = dynamic_cast<ALayer*>(view);
    owner = this;
    part = 0;
    partKind = 0;
    if (layer == nullptr) return;
    ARealPoint real;
    layer->ScreenToReal(point, real);
    // Without a scale manager the tolerance keeps its default value.
    ARealPoint tolerance;
    if (AScaleManager* scale = layer->GetScaleManager()) tolerance = scale->GetPickTolerance();
    AGraphicContour* contour = FindContourNear(real, tolerance.x, tolerance.y);
    if (contour == nullptr) return;
    part = PartOfObject(contour);
    // Tracking asks the contour whether or not it is selected; the other kinds in the range
    // require a selected contour.
    const bool asksContour = (hitKind >= kArrowClick && hitKind <= kPointerMoved && contour->IsSelected() != 0) ||
                             hitKind == kPointerMovedTracking;
    if (asksContour) contour->HitTest(view, point, hitKind, owner, part, partKind);
}

void AGraphicContourFamily::DeselectAll(AView* view, int) {
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* contour = Member(i);
        if (contour->IsSelected() == 0) continue;
        if (contour->HasSelectedVertices() != 0) {
            contour->DeselectAll(view, 0);
        } else {
            contour->Deselect(view);
        }
    }
}

void AGraphicContourFamily::SelectAll(AView* view) {
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* contour = Member(i);
        contour->ClearVertexSelection();
        // A contour that is already selected is not selected again, yet its bounds need redrawing
        // because its vertex selection was just cleared.
        if (contour->IsSelected() != 0) {
            contour->InvalidateBounds(view);
        } else {
            contour->Select(view);
        }
    }
}

// Part kinds count vertices from 1, leaving 0 and below for the whole contour: kind 3 asks about
// vertex 2. SelectPart and DeselectPart use the same numbering.
int AGraphicContourFamily::IsPartSelected(ASelectionPart part, int partKind) {
    AGraphicContour* contour = ContourOfPart(part);
    if (contour == nullptr) return 0;
    return partKind <= 0 ? contour->IsSelected() : contour->IsVertexSelected(partKind - 1);
}

void AGraphicContourFamily::SelectPart(AView* view, ASelectionPart part, int partKind) {
    AGraphicContour* contour = ContourOfPart(part);
    if (contour == nullptr) return;
    if (partKind <= 0) {
        contour->Select(view);
        return;
    }
    // A vertex is selected within a selected contour, so an unselected one is cleared and selected
    // first, and the vertex is marked after that.
    if (contour->IsSelected() == 0) {
        contour->DeselectAll(view, 0);
        contour->Select(view);
    }
    contour->SelectVertex(partKind - 1);
    contour->InvalidateVertexMarker(view, partKind - 1);
}

void AGraphicContourFamily::DeselectPart(AView* view, ASelectionPart part, int partKind) {
    AGraphicContour* contour = ContourOfPart(part);
    if (contour == nullptr) return;
    if (partKind <= 0) {
        contour->Deselect(view);
    } else if (contour->IsSelected() != 0) {
        contour->DeselectVertex(partKind - 1);
        contour->InvalidateVertexMarker(view, partKind - 1);
    }
}

// The rectangle acts on two levels. Contours selected now, or at the time of the snapshot, handle
// it themselves, which can select their vertices; the others are selected when they lie inside it.
// The snapshot may be null.
void AGraphicContourFamily::SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot) {
    auto* saved = dynamic_cast<AContourSelectionInformation*>(snapshot);
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* contour = Member(i);
        if (contour->IsSelected() != 0 || (saved != nullptr && saved->IndexOf(contour) >= 0)) {
            contour->SelectInRect(view, rect, snapshot);
            // A contour that came in through the snapshot may be unselected by now, so finding
            // vertices in it selects the contour too.
            if (contour->HasSelectedVertices() != 0) contour->Select(view);
        } else if (contour->IsInsideRect(view, rect) != 0) {
            contour->Select(view);
        }
    }
}

void AGraphicContourFamily::ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot) {
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* contour = Member(i);
        if (contour->IsSelected() != 0) {
            contour->ToggleInRect(view, rect, snapshot);
        } else if (contour->IsInsideRect(view, rect) != 0) {
            contour->ToggleSelect(view);
        }
    }
}

void AGraphicContourFamily::SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath,
                                            const APolygon& polygon, const ALocalRect& screenBounds,
                                            const ARealRect& realBounds, int toggle, AObject* snapshot) {
    // When no usable snapshot is given, an empty one does the work, so there is a single path for
    // both cases.
    AContourSelectionInformation none;
    auto* saved = dynamic_cast<AContourSelectionInformation*>(snapshot);
    (saved != nullptr ? *saved : none).SelectInPolygon(view, *this, screenPath, polygon, screenBounds, realBounds, toggle);
}

// A contour weighs 2 so that CountSelected can give 1 to a contour with selected vertices. With
// three contours, one selected whole and one through its vertices, the counts are 6 and 3; they
// are equal when all contours are selected whole.
int AGraphicContourFamily::CountObjects() { return 2 * ContourCount(); }

int AGraphicContourFamily::CountSelected() {
    int count = 0;
    for (int i = 0; i < ContourCount(); ++i) {
        const AGraphicContour* contour = Member(i);
        if (contour->IsSelected() != 0) count += contour->HasSelectedVertices() != 0 ? 1 : 2;
    }
    return count;
}

AObject* AGraphicContourFamily::TakeSnapshot(AObject*) {
    auto* snapshot = new AContourSelectionInformation;
    snapshot->CollectSelectedContours(*this);
    return snapshot;
}

// Replaces the current selection with the saved one. Contours that have left the family since are
// skipped. The vertex marks are set after Select, and the bounds are invalidated last so that the
// redraw shows them.
void AGraphicContourFamily::RestoreSnapshot(AView* view, AObject* snapshot) {
    auto* saved = dynamic_cast<AContourSelectionInformation*>(snapshot);
    if (saved == nullptr) return;
    DeselectAll(view, 0);
    for (int i = 0; i < saved->CountContours(); ++i) {
        AGraphicContour* contour = saved->ContourAt(i);
        if (!IsMember(contour)) continue;
        contour->Select(view);
        contour->SetSelectionMarks(saved->MarksAt(i));
        contour->InvalidateBounds(view);
    }
}

// Deletes the selected vertices or whole contours and returns the record for undo. A given clear
// record is run again as a redo; otherwise a new one collects the contours. The result is checked
// after the deletion, and if it is invalid everything is put back, the user is told and null is
// returned.
ADragSelectInfo* AGraphicContourFamily::MakeClearRecord(AView* view, ADragSelectInfo* given) {
    auto* layer = dynamic_cast<ALayer*>(view);
    auto* record = dynamic_cast<AContourClearInformation*>(given);
    if (record == nullptr) {
        record = new AContourClearInformation;
        for (int i = 0; i < ContourCount(); ++i) {
            if (Member(i)->IsDragged(1) != 0) record->AddContour(Member(i));
        }
    }
    const bool firstRun = !record->HasRun();
    AContourBlock unchanged, changed;
    for (int i = 0; i < record->CountContours(); ++i) {
        AGraphicContour* contour = record->ContourAt(i);
        // A polygon is saved when some but not all vertices are selected. With none or all of them
        // selected the contour is removed whole, so there is no shape to save. A redo skips this,
        // because the record already holds the state from the first run.
        if (firstRun && contour->HasSelectedVertices() != 0 && contour->AllVerticesSelected() == 0) {
            record->SavePolygon(i, contour->GetPolygon(), contour->GetSelectionMarks());
        }
        // Invalidated before the change, while the old shape still gives the area to be redrawn.
        contour->InvalidateBounds(view);
        if (record->IsReshaped(i)) {
            // A redo deletes the same vertices whatever is selected now.
            contour->SetSelectionMarks(record->SavedMarks(i));
            contour->DeleteSelectedVertices();
            contour->InvalidateBounds(view);
            changed.InsertAt(contour, -1);
        } else {
            RemoveLayerContour(layer, contour, false);
        }
    }
    record->SetRun();
    ContourChanged(nullptr);
    // Built after the removals, so deleted contours are in neither block and cannot count as
    // crossed.
    for (int i = 0; i < ContourCount(); ++i) {
        if (changed.IndexOf(Member(i)) < 0) unchanged.InsertAt(Member(i), -1);
    }
    bool valid = true;
    // The reshaped contours are first tested against themselves, then against each other and the
    // unchanged ones. Later tests are skipped once one has failed.
    for (AContour* contour : changed) valid = valid && contour->IsSimple();
    const AContourBlock none;
    // An open line left inside another contour breaks the nesting rule as
    // an overlap does.
    valid = valid && NoCrossingsAmong(unchanged, none, changed) && NestingIsValid() != 0;
    if (valid) {
        record->SetDone(true);
        contouredit::RefreshColouredLayers(layer);
        return record;
    }
    // UndoClear takes a reference to a base class pointer, which the record variable cannot bind
    // to, hence the second pointer. The undo must come before the delete, since the record holds
    // the saved polygons and the list of removed contours.
    ADragSelectInfo* undone = record;
    UndoClear(view, undone);
    delete record;
    DSPLY_Beep();
    InfoAlert(kOverlapText);
    return nullptr;
}

// Takes back what MakeClearRecord did: reshaped contours get their saved polygon, removed ones are
// added again. The run mark stays set, so a later redo relies on the saved polygons and marks
// instead of collecting them anew.
void AGraphicContourFamily::UndoClear(AView* view, ADragSelectInfo*& given) {
    auto* record = dynamic_cast<AContourClearInformation*>(given);
    if (record == nullptr) return;
    auto* layer = dynamic_cast<ALayer*>(view);
    for (int i = 0; i < record->CountContours(); ++i) {
        AGraphicContour* contour = record->ContourAt(i);
        contour->InvalidateBounds(view);
        if (record->IsReshaped(i)) {
            // The polygon goes back before the marks, because the marks refer to the vertices of
            // the full shape.
            contour->SetPolygon(record->SavedPolygon(i));
            contour->SetSelectionMarks(record->SavedMarks(i));
            contour->InvalidateBounds(view);
        } else {
            AddLayerContour(layer, contour, false);
        }
    }
    ContourChanged(nullptr);
    record->SetDone(false);
    contouredit::RefreshColouredLayers(layer);
}

// The contours are collected before Begin, which receives the part kind that was grabbed.
ADragSelectInfo* AGraphicContourFamily::NewDragInfo(AView*, ASelectionPart, int partKind, ALocalPoint) {
    auto* record = new AContourDragInformation(this);
    record->Collect();
    record->Begin(partKind);
    return record;
}

ALocalRect AGraphicContourFamily::GetDragBounds(AView* view, ADragSelectInfo* info) {
    return info != nullptr ? info->GetBounds(view) : ALocalRect{};
}

void AGraphicContourFamily::DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int) {
    if (info != nullptr) info->DrawDragged(view, offset);
}

// Without drag information the move is refused.
int AGraphicContourFamily::AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) {
    return info != nullptr ? info->Accepts(view, offset) : 0;
}

// The drag information also serves as a selection snapshot here: if it is one, its contours are
// selected again before they move, and if not, RestoreSnapshot changes nothing. This holds for
// undoing as well as for the move itself.
void AGraphicContourFamily::MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset,
                                   const ARealPoint& realOffset, int undoing) {
    if (info == nullptr) return;
    RestoreSnapshot(view, info);
    info->MoveObjects(view, pixelOffset, realOffset, undoing);
}

void AGraphicContourFamily::EndDrag(AView* view, ADragSelectInfo*, int) {
    if (auto* layer = dynamic_cast<ALayer*>(view)) layer->InvalidateAll();
}

// The click point is converted to real coordinates and passed on, so the values are evaluated
// where the user clicked and not at the first vertex.
void AGraphicContourFamily::DoubleClickPart(AView* view, ASelectionPart part, int, ALocalPoint point) {
    auto* layer = dynamic_cast<ALayer*>(view);
    AGraphicContour* contour = ContourOfPart(part);
    if (layer == nullptr || contour == nullptr) return;
    ARealPoint position;
    layer->ScreenToReal(point, position);
    EditContourValues(layer, contour, &position);
}
