/*
 * Smooths the selected nodes of a mesh and keeps each one's position, so that undo and redo can
 * swap it with the current one. DoIt fills nodes_ and positions_ in step, and both directions then
 * go through ExchangePositions.
 */
#include "meshlayers/ADoSmoothCommand.h"

#include <utility>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "framework/ACommandHandler.h"
#include "kit/core/err.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicMesh.h"

ADoSmoothCommand::ADoSmoothCommand(std::int32_t number, ALayer* layer, ACommandHandler* handler,
                                   AGraphicMesh* mesh)
    : ASelectionCommand(layer, mesh), mesh_(mesh), layer_(layer) {
    InitCommand(number, handler, true, true, handler);
}

void ADoSmoothCommand::GetName(std::string& name, bool) const { name = "Smooth"; }

// Without a layer to redraw this does nothing.
void ADoSmoothCommand::InvalidateElementsOf(AGraphicNode* node) {
    if (redrawLayer_ == nullptr) return;
    for (std::int32_t i = 0; i < node->ElementCount(); ++i) node->GetElementHandle(i)->InvalidateBounds(redrawLayer_);
}

void ADoSmoothCommand::DoIt() {
    kit::CatchFrame(
        [this] {
            ASelectionCommand::DoIt();
            const std::int32_t selected = mesh_->SelectedNodeCount();
            positions_.reserve(static_cast<std::size_t>(selected));
            nodes_.reserve(static_cast<std::size_t>(selected));
            // Set before the first node is recorded: a failure from here on swaps back just the
            // nodes listed so far, and one not yet moved gets its own position again.
            stored_ = true;
            ALayerManager* manager = layer_ != nullptr ? layer_->GetLayerManager() : nullptr;
            redrawLayer_ = manager != nullptr ? manager->GetCurrentLayer() : layer_;
            for (std::int32_t i = 0; i < mesh_->NodeCount(); ++i) {
                AGraphicNode* node = mesh_->GetGraphicNode(i);
                if (node->IsSelected() == 0) continue;
                nodes_.push_back(node);
                positions_.push_back(node->Position());
                InvalidateElementsOf(node);
            }
            mesh_->SmoothSelectedNodes(nullptr);
        },
        [this] {
            // What was smoothed so far goes back; the command is not kept.
            if (stored_) UndoIt();
            SetCanUndo(false);
            return kit::FrameEnd::Propagate;
        });
}

// One list serves both directions. A node smoothed from (0, 0) to (2, 1) goes back to (0, 0) on
// undo while (2, 1) is stored for redo, so the two must alternate.
void ADoSmoothCommand::ExchangePositions() {
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
        AGraphicNode* node = nodes_[k];
        const ARealPoint current = node->Position();
        node->SetPosition(positions_[k], 0);
        positions_[k] = current;
        InvalidateElementsOf(node);
    }
}

void ADoSmoothCommand::UndoIt() {
    if (!stored_) return;
    ASelectionCommand::UndoIt();
    ExchangePositions();
}

void ADoSmoothCommand::RedoIt() {
    if (!stored_) return;
    ASelectionCommand::RedoIt();
    ExchangePositions();
}
