/*
 * Moves one node or the selected nodes of a mesh, first on trial and then for good. BuildFeedback
 * comes first, since it stores the mesh that the later steps use. Accepts runs ValidateDrag, which
 * moves, checks and moves back; MoveObjects runs PerformDrag, which keeps the move; FinishDrag
 * then reports the moved elements. The moves go through MoveBy, which records the old positions in
 * saved_, and a merge is in force while target_ is set.
 */
#include "meshlayers/AMeshDragInformation.h"

#include <algorithm>

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AErrorState.h"
#include "geometry/AElement.h"
#include "kit/core/err.h"
#include "meshlayers/AGraphicMesh.h"

namespace {

bool AllNodesSelected(const AGraphicElement* handle) {
    const AElement* element = handle->GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
        if (handle->GetGraphicNode(i)->IsSelected() == 0) return false;
    }
    return true;
}

// MoveBy refuses a merge in this case: joining nodes 1 and 2 of element (1, 2, 3) would leave (2,
// 2, 3), an element with a side of no length.
bool SharesElement(const AGraphicNode* a, const AGraphicNode* b) {
    for (std::int32_t i = 0; i < a->ElementCount(); ++i) {
        if (a->GetElement(i)->HasNode(b)) return true;
    }
    return false;
}

// The neighbours of the node across its edges, each once, in the order met.
std::vector<AGraphicNode*> NeighboursOf(const AGraphicNode* node) {
    ANodePtrBlock list;
    node->GatherNeighbours(list, false);
    std::vector<AGraphicNode*> neighbours;
    for (ANode* n : list) {
        auto* graphic = static_cast<AGraphicNode*>(n);
        if (graphic != node && std::find(neighbours.begin(), neighbours.end(), graphic) == neighbours.end()) {
            neighbours.push_back(graphic);
        }
    }
    return neighbours;
}

ALocalPoint Shifted(ALocalPoint p, ALocalPoint offset) { return ALocalPoint{p.x + offset.x, p.y + offset.y}; }

}  // namespace

AMeshDragInformation::AMeshDragInformation(XGraphicObject* object, std::int32_t kind) : object_(object), kind_(kind) {
    // A null object or one that is not a node leaves node_ null, and the kind falls back to 0.
    // Hence IsSingleNode also means that node_ may be used.
    if (kind_ == kSingleNode) node_ = dynamic_cast<AGraphicNode*>(object_);
    if (node_ == nullptr) kind_ = 0;
}

// Undoing a merge clears target_, so the node survives an undone drag and stays with the mesh.
AMeshDragInformation::~AMeshDragInformation() {
    // The node merged away by a kept drag has no element and no mesh left.
    if (target_ != nullptr && node_ != nullptr && !node_->InMesh() && node_->ElementCount() == 0) delete node_;
}

void AMeshDragInformation::BuildFeedback(ALayer* layer, AGraphicMesh& mesh) {
    mesh_ = &mesh;
    layer_ = layer;
    if (IsSingleNode()) {
        const ALocalPoint from = node_->GetScreenPoint(layer);
        for (AGraphicNode* neighbour : NeighboursOf(node_)) {
            // Entries with the same index in movingEnds_ and fixedEnds_ form one segment, so the
            // two lists grow together; likewise the pair lists below.
            movingEnds_.push_back(from);
            fixedEnds_.push_back(neighbour->GetScreenPoint(layer));
        }
        return;
    }
    for (AGraphicNode* node : nodes_) {
        const ALocalPoint from = node->GetScreenPoint(layer);
        for (AGraphicNode* neighbour : NeighboursOf(node)) {
            if (neighbour->IsSelected() != 0) {
                // A moving pair once, from the node of the higher address.
                if (std::less<const AGraphicNode*>()(neighbour, node)) {
                    pairStarts_.push_back(from);
                    pairEnds_.push_back(neighbour->GetScreenPoint(layer));
                }
            } else {
                movingEnds_.push_back(from);
                fixedEnds_.push_back(neighbour->GetScreenPoint(layer));
            }
        }
    }
}

void AMeshDragInformation::DrawDrag(ALayer* layer, ALocalPoint offset) {
    std::vector<ALocalPoint> starts;
    std::vector<ALocalPoint> ends;
    std::vector<ALocalPoint> moving;
    // Works on copies: the stored ends stay at the start of the drag, so the offset is the whole
    // way from there and not a step since the last drawing.
    for (ALocalPoint p : pairStarts_) starts.push_back(Shifted(p, offset));
    for (ALocalPoint p : pairEnds_) ends.push_back(Shifted(p, offset));
    for (ALocalPoint p : movingEnds_) moving.push_back(Shifted(p, offset));
    if (!starts.empty()) layer->DrawSegments(starts, ends);
    if (!moving.empty()) layer->DrawSegments(moving, fixedEnds_);
}

ALocalRect AMeshDragInformation::GetDragBounds(ALayer* layer) {
    bool any = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    const auto include = [&](ALocalPoint p) {
        if (!any) {
            left = right = p.x;
            top = bottom = p.y;
            any = true;
            return;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    };
    if (IsSingleNode()) {
        include(node_->GetScreenPoint(layer));
    } else {
        for (AGraphicNode* node : nodes_) include(node->GetScreenPoint(layer));
    }
    if (!any) return ALocalRect{};
    // For pixels 10 to 14 the width is 14 - 10 + 1 = 5, and a single node gives 1 by 1.
    return ALocalRect{left, top, right - left + 1, bottom - top + 1};
}

void AMeshDragInformation::InvalidateMoving(ALayer* layer) {
    // Elements around a moving node change shape with it, so they are redrawn too.
    const auto invalidate = [layer](AGraphicNode* node) {
        node->InvalidateBounds(layer);
        for (std::int32_t i = 0; i < node->ElementCount(); ++i) node->GetElementHandle(i)->InvalidateBounds(layer);
    };
    if (IsSingleNode()) {
        // While merged, the target carries the elements of the dragged node and stands in for it.
        invalidate(target_ != nullptr ? target_ : node_);
    } else {
        for (AGraphicNode* node : nodes_) invalidate(node);
    }
}

void AMeshDragInformation::PerformDrag(ALayer* layer, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                                       int noMerge) {
    // Once for the old place and once for the new; the move in between may set or clear target_,
    // so the second call can reach another node.
    InvalidateMoving(layer);
    MoveBy(layer, pixelOffset, realOffset, noMerge);
    InvalidateMoving(layer);
}

void AMeshDragInformation::MoveBy(ALayer* layer, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                                  int noMerge) {
    // Fixed before saved_ is cleared below. A move with noMerge but nothing saved is a plain move
    // by the offset.
    const bool restore = noMerge != 0 && !saved_.empty();
    if (!IsSingleNode()) {
        if (restore) {
            // The offset is ignored here: subtracting it again could leave a rounding error, the
            // saved values do not.
            for (const auto& [node, position] : saved_) node->SetPosition(position);
            saved_.clear();
            return;
        }
        saved_.clear();
        for (AGraphicNode* node : nodes_) {
            saved_.emplace_back(node, node->Position());
            node->SetPosition(ARealPoint(node->Position().x + realOffset.x, node->Position().y + realOffset.y));
        }
        return;
    }
    // Read before the merge is undone, as the drag goes on from where it shows: a target at x = 40
    // and an offset of 10 give 50.
    AGraphicNode* reference = target_ != nullptr ? target_ : node_;
    const ALocalPoint screen = Shifted(reference->GetScreenPoint(layer), pixelOffset);
    const ARealPoint real(reference->Position().x + realOffset.x, reference->Position().y + realOffset.y);
    if (target_ != nullptr) {
        // merged_ tells which elements to hand back to node_, and the target regains the selection
        // state it had before the merge.
        mesh_->UnmergeNode(target_, node_, merged_, false);
        if (targetWasSelected_ != 0) {
            target_->Select(layer);
        } else {
            target_->DeselectOnly(layer);
        }
        target_ = nullptr;
        merged_.clear();
    }
    if (restore) {
        node_->SetPosition(saved_.front().second);
        saved_.clear();
        return;
    }
    saved_.clear();
    saved_.emplace_back(node_, node_->Position());
    if (noMerge == 0) {
        AGraphicNode* candidate = mesh_->FindNodeAtScreenPoint(*layer, screen);
        if (candidate != nullptr && candidate != node_) {
            // A refusal leaves node_ where it is. With saved_ emptied, ValidateDrag finds nothing
            // to take back, and it turns mergeRefused_ into an error.
            if (SharesElement(node_, candidate)) {
                mergeRefused_ = 1;
                saved_.clear();
                return;
            }
            targetWasSelected_ = candidate->IsSelected();
            // Listed before MergeNode, because afterwards the elements hang on the target among
            // its own.
            for (std::int32_t i = 0; i < node_->ElementCount(); ++i) merged_.push_back(node_->GetElementHandle(i));
            mesh_->MergeNode(node_, candidate);
            target_ = candidate;
            return;
        }
    }
    node_->SetPosition(real);
}

std::vector<AGraphicElement*> AMeshDragInformation::ElementsOfSelectedNodes() const {
    std::vector<AGraphicElement*> elements;
    for (AGraphicNode* node : nodes_) {
        for (std::int32_t i = 0; i < node->ElementCount(); ++i) elements.push_back(node->GetElementHandle(i));
    }
    // An element with two selected nodes is met twice. SortElements relies on this order for its
    // binary search.
    std::sort(elements.begin(), elements.end(), std::less<AGraphicElement*>());
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
    return elements;
}

AMeshDragInformation::Sorted AMeshDragInformation::SortElements() const {
    Sorted sorted;
    if (IsSingleNode()) {
        AGraphicNode* reference = target_ != nullptr ? target_ : node_;
        for (std::int32_t i = 0; i < reference->ElementCount(); ++i) {
            AGraphicElement* handle = reference->GetElementHandle(i);
            const bool merged = std::find(merged_.begin(), merged_.end(), handle) != merged_.end();
            // Without a merge all elements of the node are reshaped; with one, just those that
            // came with it, while the target's own keep their shape.
            if (target_ == nullptr || merged) {
                sorted.partlyMoved.push_back(handle);
            } else {
                sorted.untouched.push_back(handle);
            }
        }
        // Only a node on the boundary can reach elements beyond its own.
        if (target_ != nullptr || !node_->IsOnBoundary()) {
            sorted.untouched.clear();
            return sorted;
        }
        for (std::int32_t i = 0; i < mesh_->ElementCount(); ++i) {
            AGraphicElement* handle = mesh_->GetElementHandle(i);
            // With a moved boundary node, the elements to test against are those with a boundary
            // node of their own that do not use the moved one.
            if (!handle->GetElement()->HasNode(reference) && handle->GetElement()->HasBoundaryNode()) {
                sorted.untouched.push_back(handle);
            }
        }
        return sorted;
    }
    const std::vector<AGraphicElement*> touched = ElementsOfSelectedNodes();
    for (AGraphicElement* handle : touched) {
        if (!AllNodesSelected(handle)) {
            sorted.partlyMoved.push_back(handle);
            continue;
        }
        sorted.moved.push_back(handle);
        const std::int16_t n = handle->GetElement()->NodeCount();
        std::int16_t movedAcross = 0;
        for (std::int16_t i = 0; i < n; ++i) {
            // Counts the sides whose neighbour moves along whole. A triangle with 2 such sides has
            // 2 < 3 and lies at the rim of the moving group; one with 3 lies inside it.
            const AGraphicElement* across = handle->GetNeighbourHandle(i);
            if (across != nullptr && AllNodesSelected(across)) ++movedAcross;
        }
        if (movedAcross < n) {
            sorted.movedAtBorder.push_back(handle);
            if (handle->GetElement()->HasBoundaryNode()) sorted.border = true;
        }
    }
    if (sorted.border) {
        // Every element without a selected node.
        for (std::int32_t i = 0; i < mesh_->ElementCount(); ++i) {
            AGraphicElement* handle = mesh_->GetElementHandle(i);
            if (!std::binary_search(touched.begin(), touched.end(), handle, std::less<AGraphicElement*>())) {
                sorted.untouched.push_back(handle);
            }
        }
    }
    return sorted;
}

int AMeshDragInformation::ValidateDrag(ALayer* layer, ALocalPoint pixelOffset) {
    ARealPoint realOffset;
    if (AScaleManager* scale = layer->GetScaleManager()) scale->PixelDeltaToReal(pixelOffset, realOffset);
    int answer = 0;
    // Declared outside the frame, because the lists are needed after a failure too.
    Sorted sorted;
    const bool passed = kit::CatchFrame([&] {
        MoveBy(layer, pixelOffset, realOffset, 0);
        if (mergeRefused_ != 0) {
            mergeRefused_ = 0;
            AErrorState::Raise(2, AGraphicMesh::kRefusedCode, AGraphicMesh::kDegenerate);
        }
        sorted = SortElements();
        // When the rim touches the mesh boundary, all wholly moved elements are passed along with
        // the untouched ones; otherwise just those at the rim.
        answer = AGraphicMesh::ValidateNewElements(layer, sorted.untouched,
                                                   sorted.border ? sorted.moved : sorted.movedAtBorder,
                                                   sorted.partlyMoved);
    });
    // Back to the saved positions (and out of a trial merge), whatever
    // happened; the validation turned the reshaped elements, which turn
    // back at their old places.
    const kit::ErrorRecord pending = kit::PendingError();
    // Both conditions fail after a refused merge, where nothing moved.
    if (!saved_.empty() || target_ != nullptr) {
        MoveBy(layer, ALocalPoint{-pixelOffset.x, -pixelOffset.y}, ARealPoint(-realOffset.x, -realOffset.y), 1);
    }
    for (AGraphicElement* handle : sorted.partlyMoved) handle->GetElement()->FixOrientation();
    for (AGraphicElement* handle : sorted.moved) handle->GetElement()->FixOrientation();
    if (!passed || answer == 0) {
        // Put back, as the steps above may have changed the pending error since it was copied.
        kit::PendingError() = pending;
        AErrorState::Fail();
    }
    return answer;
}

AMeshDragInformation::Sorted AMeshDragInformation::SortForFinish() const {
    Sorted sorted;
    if (IsSingleNode()) {
        AGraphicNode* reference = target_ != nullptr ? target_ : node_;
        for (std::int32_t i = 0; i < reference->ElementCount(); ++i) {
            // After a merge this takes in the target's own elements as well, unlike SortElements.
            sorted.partlyMoved.push_back(reference->GetElementHandle(i));
        }
        return sorted;
    }
    for (AGraphicElement* handle : ElementsOfSelectedNodes()) {
        (AllNodesSelected(handle) ? sorted.moved : sorted.partlyMoved).push_back(handle);
    }
    return sorted;
}

void AMeshDragInformation::FinishDrag() {
    if (mesh_ == nullptr) return;
    const Sorted sorted = SortForFinish();
    mesh_->ElementsMoved(sorted.moved, sorted.partlyMoved);
}

int AMeshDragInformation::Accepts(AView* view, ALocalPoint offset) {
    auto* layer = dynamic_cast<ALayer*>(view);
    return layer != nullptr ? ValidateDrag(layer, offset) : 0;
}

void AMeshDragInformation::MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                                       int undoing) {
    // undoing becomes noMerge, so an undo restores the saved positions, and a redo with 0 looks
    // for a merge target again.
    if (auto* layer = dynamic_cast<ALayer*>(view)) PerformDrag(layer, pixelOffset, realOffset, undoing);
}
