/*
 * Changes icons through four virtual steps, so that one do, undo and redo serve both nodes and
 * elements. DoIt records the index and former icon of the selected objects in two parallel lists;
 * UndoIt and RedoIt walk those lists and do not ask what is selected by then. Indices are kept
 * rather than pointers, so the commands rely on the numbering being the same again when they are
 * undone.
 */
#include "meshlayers/AMeshIconCommand.h"

#include "meshlayers/AMeshLayer.h"

AMeshIconCommand::AMeshIconCommand(AMeshLayer* layer, std::int32_t icon)
    : ASelectionCommand(layer, layer != nullptr ? &layer->GetGraphicMesh() : nullptr), layer_(layer), icon_(icon) {
    SetCanUndo(true);
    SetCausesChange(true);
}

void AMeshIconCommand::DoIt() {
    ASelectionCommand::DoIt();
    // Without a layer the lists stay empty, so undo and redo have nothing to walk and do not touch
    // layer_.
    if (layer_ == nullptr) return;
    oldIcons_.clear();
    indices_.clear();
    for (std::int32_t i = 0; i < ObjectCount(); ++i) {
        if (!IsObjectSelected(i)) continue;
        // Read before SetIconAt overwrites it. With objects 2 and 5 selected, indices_ becomes {2,
        // 5} and oldIcons_ holds their two icons in that order.
        oldIcons_.push_back(IconAt(i));
        indices_.push_back(i);
        SetIconAt(i, icon_);
    }
}

void AMeshIconCommand::UndoIt() {
    ASelectionCommand::UndoIt();
    for (std::size_t i = 0; i < indices_.size(); ++i) SetIconAt(indices_[i], oldIcons_[i]);
}

void AMeshIconCommand::RedoIt() {
    ASelectionCommand::RedoIt();
    for (std::int32_t index : indices_) SetIconAt(index, icon_);
}

void ASetNodeIconCommand::GetName(std::string& name, bool) const { name = "Node Icon Change"; }

std::int32_t ASetNodeIconCommand::ObjectCount() const { return layer_->GetGraphicMesh().NodeCount(); }

bool ASetNodeIconCommand::IsObjectSelected(std::int32_t index) const {
    return layer_->GetGraphicMesh().GetGraphicNode(index)->IsSelected() != 0;
}

std::int32_t ASetNodeIconCommand::IconAt(std::int32_t index) {
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    return mesh.GetNodeIcon(mesh.GetGraphicNode(index));
}

void ASetNodeIconCommand::SetIconAt(std::int32_t index, std::int32_t icon) {
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    // An index past the end is passed over, as the mesh may hold fewer nodes by then.
    if (index >= mesh.NodeCount()) return;
    AGraphicNode* node = mesh.GetGraphicNode(index);
    node->InvalidateBounds(layer_);
    mesh.SetNodeIcon(node, icon);
    node->InvalidateBounds(layer_);
}

void ASetElemIconCommand::GetName(std::string& name, bool) const { name = "Element Icon Change"; }

std::int32_t ASetElemIconCommand::ObjectCount() const { return layer_->GetGraphicMesh().ElementCount(); }

bool ASetElemIconCommand::IsObjectSelected(std::int32_t index) const {
    return layer_->GetGraphicMesh().GetElementHandle(index)->IsSelected() != 0;
}

std::int32_t ASetElemIconCommand::IconAt(std::int32_t index) {
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    return mesh.GetElementIcon(mesh.GetElementHandle(index));
}

void ASetElemIconCommand::SetIconAt(std::int32_t index, std::int32_t icon) {
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    if (index >= mesh.ElementCount()) return;
    AGraphicElement* handle = mesh.GetElementHandle(index);
    // Redrawn before and after, since the two icons may cover different areas.
    handle->InvalidateBounds(layer_);
    mesh.SetElementIcon(handle, icon);
    handle->InvalidateBounds(layer_);
}
