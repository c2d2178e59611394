// The drawable mesh's side of the selection protocol: finding nodes and
// elements under the pointer, selecting by click, rectangle and polygon,
// snapshots, the clear with its undo, and node drags.
#include <algorithm>

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "geometry/AElement.h"
#include "geometry/APolygon.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshClearInformation.h"
#include "meshlayers/AMeshDragInformation.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// Edges may coincide: an inner rectangle from 10 to 20 fits an outer one from 10 to 20.
bool WhollyInside(const ALocalRect& inner, const ALocalRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The low edges belong to the rectangle and the high edges do not: x 10 with width 5 takes pixels
// 10 to 14. A rectangle of zero width or height therefore holds no point.
bool PointInside(const ALocalPoint& p, const ALocalRect& rect) {
    return p.x >= rect.x && p.y >= rect.y && p.x < rect.x + rect.width && p.y < rect.y + rect.height;
}

// The hit mode that finds elements only.
constexpr int kElementsOnly = 7;

// Gives null for a null record and for one of another kind, so the drag methods below test the
// result before using it.
AMeshDragInformation* DragOf(ADragSelectInfo* info) { return dynamic_cast<AMeshDragInformation*>(info); }

}  // namespace

// --- Finders ---

AGraphicNode* AGraphicMesh::FindNodeNearPoint(ALayer& layer, const ARealPoint& point) const {
    // The pick tolerance comes from the layer's scale manager; without one no node can be found.
    AScaleManager* scale = layer.GetScaleManager();
    if (scale == nullptr) return nullptr;
    // Horizontal and vertical tolerance are kept apart, in the same real units as the point.
    const ARealPoint tolerance = scale->GetPickTolerance();
    // The cast relies on the nodes of this mesh being graphic nodes; a null answer stays null.
    return static_cast<AGraphicNode*>(NearestNode(point, tolerance.x, tolerance.y));
}

// The pixel is moved by one in both directions before it becomes a real point, so (50, 40) is
// looked up as (49, 39). The element finder takes the pixel unshifted.
AGraphicNode* AGraphicMesh::FindNodeAtScreenPoint(ALayer& layer, const ALocalPoint& point) const {
    ARealPoint real;
    layer.ScreenToReal(ALocalPoint{point.x - 1, point.y - 1}, real);
    return FindNodeNearPoint(layer, real);
}

// Walks the elements in mesh order, so where two contain the pixel the earlier one is returned.
AGraphicElement* AGraphicMesh::FindElementAtScreenPoint(AMeshLayer& layer, const ALocalPoint& point) const {
    for (AGraphicElement* handle : elements_.Items()) {
        if (handle->ContainsScreenPoint(layer, point) != 0) return handle;
    }
    return nullptr;
}

// --- Hit tests and selection ---

void AGraphicMesh::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                           ASelectionPart& part, int& partKind) {
    // The results are set before the view is checked: a miss, or a view of another kind, still
    // reports this mesh as owner, with part 0.
    owner = this;
    part = 0;
    partKind = 0;
    auto* layer = dynamic_cast<AMeshLayer*>(view);
    if (layer == nullptr) return;
    // Nodes come before elements, since a pixel on a node usually lies on an element too and the
    // node could not be picked otherwise.
    if (hitKind != kElementsOnly) {
        if (AGraphicNode* node = FindNodeAtScreenPoint(*layer, point)) {
            part = PartOfObject(node);
            partKind = kNodePart;
            return;
        }
    }
    // Pointer moves look for nodes alone and end here, which spares them the scan of the elements.
    if (hitKind == kPointerMoved || hitKind == kPointerMovedTracking) return;
    if (AGraphicElement* handle = FindElementAtScreenPoint(*layer, point)) {
        // A drag that starts inside an element the user has not selected
        // draws a rubber band over the mesh: moving one element alone would
        // only tear it from its neighbours.
        if (hitKind == kArrowDrag && handle->IsSelected() == 0) return;
        part = PartOfObject(handle);
        partKind = kElementPart;
    }
}

// The update is asked for once, after both lists are done, rather than per object.
void AGraphicMesh::DeselectAll(AView* view, int) {
    for (AGraphicElement* handle : elements_.Items()) handle->DeselectOnly(view);
    for (AGraphicNode* node : nodes_.Items()) node->DeselectOnly(view);
    Update(0, nullptr, 0);
}

void AGraphicMesh::SelectAll(AView* view) {
    for (AGraphicElement* handle : elements_.Items()) handle->SelectOnly(view);
    for (AGraphicNode* node : nodes_.Items()) node->Select(view);
    Update(0, nullptr, 0);
}

// Elements and nodes are judged separately: a node inside the rectangle is selected even when its
// elements reach outside. A view that is no mesh layer leaves the selection alone and asks for no
// update.
void AGraphicMesh::SelectInRect(AView* view, const ALocalRect& rect, AObject*) {
    auto* layer = dynamic_cast<AMeshLayer*>(view);
    if (layer == nullptr) return;
    for (AGraphicElement* handle : elements_.Items()) {
        if (handle->IsInsideRect(view, rect) != 0) handle->Select(view);
    }
    for (AGraphicNode* node : nodes_.Items()) {
        if (PointInside(node->GetScreenPoint(view), rect)) node->Select(view);
    }
    Update(0, nullptr, 0);
}

// Nodes are toggled before this method has toggled an element. The order matters because
// AGraphicNode::Deselect looks at the attached elements and keeps a node selected while one of
// them is.
void AGraphicMesh::ToggleInRect(AView* view, const ALocalRect& rect, AObject*) {
    for (AGraphicNode* node : nodes_.Items()) {
        if (PointInside(node->GetScreenPoint(view), rect)) node->ToggleSelect(view);
    }
    for (AGraphicElement* handle : elements_.Items()) {
        if (handle->IsInsideRect(view, rect) != 0) handle->ToggleSelect(view);
    }
    Update(0, nullptr, 0);
}

// Selects or toggles what lies inside a drawn polygon. The pixel bounds are a quick first test;
// the polygon itself decides, and for nodes it is compared with the real position, so both must
// describe the same outline in their own units.
void AGraphicMesh::SelectInPolygon(AView* view, const std::vector<ALocalPoint>&, const APolygon& polygon,
                                   const ALocalRect& screenBounds, const ARealRect&, int toggle, AObject*) {
    auto* layer = dynamic_cast<AMeshLayer*>(view);
    if (layer == nullptr) return;
    // One action serves both loops, so nodes and elements follow the same toggle setting.
    const auto take = [view, toggle](XGraphicObject* object) {
        if (toggle != 0) {
            object->ToggleSelect(view);
        } else {
            object->Select(view);
        }
    };
    for (AGraphicNode* node : nodes_.Items()) {
        if (PointInside(node->GetScreenPoint(view), screenBounds) && node->IsInsidePolygon(view, polygon) != 0) {
            take(node);
        }
    }
    for (AGraphicElement* handle : elements_.Items()) {
        // An element that sticks out of the polygon's bounds cannot lie inside the polygon, so the
        // costlier test is skipped.
        if (WhollyInside(handle->GetShapeBounds(*layer), screenBounds) && handle->IsInsidePolygon(view, polygon) != 0) {
            take(handle);
        }
    }
    Update(0, nullptr, 0);
}

// An element part shows the same cursor as empty ground.
ACursorId AGraphicMesh::GetCursor(AView*, ASelectionPart, int partKind) {
    return {"Mesh", partKind == kNodePart ? "AboveNodeCursor" : "NormalCursor"};
}

// Stops at the first selected element; selected nodes do not count.
std::int32_t AGraphicMesh::HasSelectedElements() const {
    for (const AGraphicElement* handle : elements_.Items()) {
        if (handle->IsSelected() != 0) return 1;
    }
    return 0;
}

// The new snapshot is handed to the caller and the mesh keeps no pointer to it.
AObject* AGraphicMesh::TakeSnapshot(AObject*) {
    auto* snapshot = new AMeshSelectionInformation;
    snapshot->Collect(*this);
    return snapshot;
}

// Null or a record of another kind is ignored and leaves the selection as it is.
void AGraphicMesh::RestoreSnapshot(AView* view, AObject* snapshot) {
    if (auto* saved = dynamic_cast<AMeshSelectionInformation*>(snapshot)) saved->Restore(view, *this);
}

// --- Clear ---

ADragSelectInfo* AGraphicMesh::MakeClearRecord(AView* view, ADragSelectInfo* given) {
    auto* record = dynamic_cast<AMeshClearInformation*>(given);
    if (record == nullptr) {
        record = new AMeshClearInformation;
        // Collecting must come before the clear below, while the mesh still holds what is to be
        // removed.
        record->Collect(*this);
    }
    record->DoClear(dynamic_cast<ALayer*>(view), *this);
    return record;
}

// Without a clear record nothing is restored, and the caller's pointer is left unchanged.
void AGraphicMesh::UndoClear(AView* view, ADragSelectInfo*& given) {
    if (auto* record = dynamic_cast<AMeshClearInformation*>(given)) record->UndoClear(dynamic_cast<ALayer*>(view), *this);
}

// --- Drags ---

ADragSelectInfo* AGraphicMesh::NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint) {
    // The part is turned back into the object that HitTest encoded. Collecting precedes the
    // feedback, which is built from the filled record.
    auto* record = new AMeshDragInformation(ObjectOfPart(part), partKind);
    record->Collect(*this);
    record->BuildFeedback(dynamic_cast<ALayer*>(view), *this);
    return record;
}

// An empty rectangle answers for a foreign record or view.
ALocalRect AGraphicMesh::GetDragBounds(AView* view, ADragSelectInfo* info) {
    AMeshDragInformation* drag = DragOf(info);
    auto* layer = dynamic_cast<ALayer*>(view);
    return drag != nullptr && layer != nullptr ? drag->GetDragBounds(layer) : ALocalRect{};
}

void AGraphicMesh::DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int) {
    AMeshDragInformation* drag = DragOf(info);
    if (auto* layer = dynamic_cast<ALayer*>(view); drag != nullptr && layer != nullptr) drag->DrawDrag(layer, offset);
}

// A foreign record or view answers 0, the same value an unsuccessful validation uses.
int AGraphicMesh::AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) {
    AMeshDragInformation* drag = DragOf(info);
    auto* layer = dynamic_cast<ALayer*>(view);
    return drag != nullptr && layer != nullptr ? drag->ValidateDrag(layer, offset) : 0;
}

// Both offsets are handed on together and must describe the same movement. Moving and undoing
// share this path, told apart by the flag.
void AGraphicMesh::MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                          int undoing) {
    AMeshDragInformation* drag = DragOf(info);
    if (auto* layer = dynamic_cast<ALayer*>(view); drag != nullptr && layer != nullptr) {
        drag->PerformDrag(layer, pixelOffset, realOffset, undoing);
    }
}

// Finishing needs no layer, so it also runs when the view is not one.
void AGraphicMesh::EndDrag(AView*, ADragSelectInfo* info, int) {
    if (AMeshDragInformation* drag = DragOf(info)) drag->FinishDrag();
}
