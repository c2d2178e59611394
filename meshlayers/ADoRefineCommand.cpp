#include "meshlayers/ADoRefineCommand.h"

#include <cassert>
#include <initializer_list>

#include "kit/core/err.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"

namespace {

ACommand* MakeRefineCommand(AMeshLayer& layer, std::int32_t number) {
    return new ADoRefineCommand(number, &layer, &layer.GetGraphicMesh());
}

[[maybe_unused]] const bool gMakerInstalled = [] {
    AMeshLayer::SetCommandMaker(cmd::kRefineMesh, &MakeRefineCommand);
    return true;
}();

}  // namespace

ADoRefineCommand::ADoRefineCommand(std::int32_t number, AMeshLayer* layer, AGraphicMesh* mesh)
    : ASelectionCommand(layer, mesh), layer_(layer), mesh_(mesh) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, true, true, next);
}

ADoRefineCommand::~ADoRefineCommand() {
    if (!undone_) return;
    // Undone, the new triangles and the midpoints are the command's.  The
    // triangles let go of their nodes without touching them first.
    for (AGraphicElement* handle : newElements_) {
        assert(!handle->InMesh());
        handle->GetElement()->ClearNodes();
        handle->DeleteElement();
    }
    for (AGraphicNode* node : midpoints_) {
        assert(!node->InMesh() && node->ElementCount() == 0);
        delete node;
    }
}

void ADoRefineCommand::GetName(std::string& name, bool) const { name = "Refine"; }

void ADoRefineCommand::Redraw() {
    if (layer_ != nullptr) layer_->InvalidateAll();
}

void ADoRefineCommand::CreateMidpoints() {
    const auto& edges = record_.Edges();
    midpoints_.reserve(edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const ARealPoint pa = edges[k].first->Position();
        const ARealPoint pb = edges[k].second->Position();
        auto* midpoint = new AGraphicNode(ARealPoint((pa.x + pb.x) * 0.5, (pa.y + pb.y) * 0.5));
        midpoints_.push_back(midpoint);
        record_.SetMidpointAt(k, midpoint);
    }
}

void ADoRefineCommand::ReshapeChanged(bool refined, bool invalidate) {
    const ARefinementRecord::List<AGraphicNode*>& from = refined ? record_.oldNodes : record_.newNodes;
    const ARefinementRecord::List<AGraphicNode*>& to = refined ? record_.newNodes : record_.oldNodes;
    for (std::size_t k = 0; k < record_.reshaped.size(); ++k) {
        AGraphicElement* handle = record_.reshaped[k];
        AElement* element = handle->GetElement();
        // All three corners change at once: a corner may take the place of
        // another (a bisection keeps two of them).  The nodes' caches are
        // cleared once each afterwards.
        for (std::int16_t j = 0; j < 3; ++j) {
            AGraphicNode* old = from[3 * k + static_cast<std::size_t>(j)];
            AGraphicNode* now = to[3 * k + static_cast<std::size_t>(j)];
            if (old == now || !element->HasNode(old)) continue;
            for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
                if (element->GetNode(i) == old) element->SetNode(i, now);
            }
            if (now != nullptr) now->AddElementHandleDeferred(handle);
            if (old != nullptr) old->RemoveElementHandleDeferred(handle);
        }
        element->NodesMoved(true);
        if (refined) handle->Select(nullptr);
    }
    if (invalidate) InvalidateNodes({&from, &to});
}

void ADoRefineCommand::AddTriangle(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c) {
    // As the triangle's own constructor makes it, with the nodes' caches
    // left to InvalidateNodes.  Listed first, it is detached again should
    // an attachment fail.
    auto* triangle = new AGraphicTriElement();
    newElements_.push_back(triangle);
    AGraphicNode* corners[3] = {a, b, c};
    for (std::int16_t i = 0; i < 3; ++i) triangle->SetNode(i, corners[i]);
    for (AGraphicNode* node : corners) {
        if (node != nullptr) node->AddElementHandleDeferred(triangle);
    }
    triangle->FixOrientation();
}

void ADoRefineCommand::InvalidateNodes(std::initializer_list<const ARefinementRecord::List<AGraphicNode*>*> lists) {
    // The mesh's nodes once each, by their slots; the others (midpoints out
    // of the mesh) as often as they come, which clears nothing more.
    const std::int32_t count = mesh_->NodeCount();
    std::vector<bool> done(static_cast<std::size_t>(count), false);
    for (const ARefinementRecord::List<AGraphicNode*>* list : lists) {
        for (AGraphicNode* node : *list) {
            if (node == nullptr) continue;
            const std::int32_t slot = node->MeshSlot();
            if (slot >= 0 && slot < count && mesh_->GetGraphicNode(slot) == node) {
                if (done[static_cast<std::size_t>(slot)]) continue;
                done[static_cast<std::size_t>(slot)] = true;
            }
            node->Invalidate(AGraphicNode::kElementsChanged);
        }
    }
}

void ADoRefineCommand::AddNewElements(bool attach) {
    if (!attach) {
        // Made just now on their nodes, turned counter-clockwise as they
        // were made: the mesh takes them in one pass.
        mesh_->AddElements(newElements_);
        // Selected as AGraphicElement::Select selects them, without a view
        // to redraw: the triangle's own flag, then each corner not yet
        // selected.  Most corners are selected already (every midpoint is
        // a corner of a changed triangle; a kept corner is met six times),
        // and the corners are at hand in the record.
        for (AGraphicElement* handle : newElements_) handle->XGraphicObject::Select(nullptr);
        for (AGraphicNode* node : record_.newElementNodes) {
            if (node != nullptr && node->IsSelected() == 0) node->Select(nullptr);
        }
        return;
    }
    for (AGraphicElement* handle : newElements_) {
        mesh_->AddElement(handle);
        handle->GetElement()->AttachToNodes();
        handle->GetElement()->NodesMoved(true);
        handle->Select(nullptr);
    }
}

void ADoRefineCommand::RemoveNewElements() {
    for (AGraphicElement* handle : newElements_) {
        if (handle->InMesh()) {
            handle->DeselectOnly(nullptr);
            mesh_->RemoveElement(handle);
        }
        handle->GetElement()->DetachFromNodes();
    }
    for (AGraphicNode* node : midpoints_) {
        if (node->InMesh()) mesh_->RemoveNode(node);
        node->DeselectOnly(nullptr);
    }
}

void ADoRefineCommand::DoIt() {
    kit::CatchFrame(
        [this] {
            ASelectionCommand::DoIt();
            started_ = true;
            const std::int32_t count = mesh_->ElementCount();
            std::size_t selected = 0;
            for (std::int32_t i = 0; i < count; ++i) selected += mesh_->GetElementHandle(i)->IsSelected() != 0 ? 1 : 0;
            // About one and a half edges a refined triangle, and its ring.
            record_.Reserve(2 * selected + 16);
            // Splitting finds the midpoints of a triangle's edges through
            // the places its marking kept by mesh slot.
            record_.KeepEdgesOfSlots(count);
            for (std::int32_t i = 0; i < count; ++i) {
                AGraphicElement* handle = mesh_->GetElementHandle(i);
                if (handle->IsSelected() != 0) handle->MarkForRefinement(record_);
            }
            // The lists of the splitting, sized once: three nodes a changed
            // triangle, and three triangles a four-way split made or one a
            // bisection.
            std::size_t halves = 0;
            std::size_t fulls = 0;
            for (std::int32_t i = 0; i < count; ++i) {
                const AGraphicElement* handle = mesh_->GetElementHandle(i);
                if (handle->TestUserFlag(AGraphicElement::kFullMark) != 0) {
                    ++fulls;
                } else if (handle->TestUserFlag(AGraphicElement::kHalfMark) != 0) {
                    ++halves;
                }
            }
            record_.ReserveSplits(fulls, halves);
            CreateMidpoints();
            // Object by object redraws would cost more than the refining:
            // the layer is drawn again as a whole.
            mesh_->DeselectAll(nullptr, 0);
            for (std::int32_t i = 0; i < count; ++i) {
                AGraphicElement* handle = mesh_->GetElementHandle(i);
                if (handle->TestUserFlag(AGraphicElement::kHalfMark) != 0) handle->SplitForRefinement(record_);
            }
            mesh_->ClearRefineMarks();
            ReshapeChanged(true, false);
            const ARefinementRecord::List<AGraphicNode*>& corners = record_.newElementNodes;
            newElements_.reserve(static_cast<std::size_t>(record_.newElements));
            mesh_->ReserveMore(midpoints_.size(), static_cast<std::size_t>(record_.newElements));
            for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
                AddTriangle(corners[k], corners[k + 1], corners[k + 2]);
            }
            // Every corner of a new triangle is a corner of a changed one.
            InvalidateNodes({&record_.oldNodes, &record_.newNodes});
            // Made on their nodes, they are attached already.
            AddNewElements(false);
            mesh_->Update(0, nullptr, 0);
            Redraw();
        },
        [this] {
            // What was refined so far goes back; the command is not kept.
            mesh_->ClearRefineMarks();
            if (started_) UndoIt();
            SetCanUndo(false);
            return kit::FrameEnd::Propagate;
        });
}

void ADoRefineCommand::UndoIt() {
    if (!started_) return;
    mesh_->DeselectAll(nullptr, 0);
    ReshapeChanged(false);
    RemoveNewElements();
    ASelectionCommand::UndoIt();
    mesh_->Update(0, nullptr, 0);
    Redraw();
    undone_ = true;
}

void ADoRefineCommand::RedoIt() {
    if (!started_) return;
    ASelectionCommand::RedoIt();
    mesh_->DeselectAll(nullptr, 0);
    ReshapeChanged(true);
    AddNewElements(true);
    mesh_->Update(0, nullptr, 0);
    Redraw();
    undone_ = false;
}
