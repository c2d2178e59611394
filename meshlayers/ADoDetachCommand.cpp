/*
 * Cuts the selected elements loose by giving them duplicates of the nodes they share with
 * unselected ones. DoIt settles the selection, Detach makes the cut and records it, and StartDrag
 * optionally lets the user pull the part away. UndoIt and RedoIt replay those records on the same
 * node objects, so the lists must stay as Detach left them. The duplicates belong to the mesh
 * while the cut stands and to this command while it is undone.
 */
#include "meshlayers/ADoDetachCommand.h"

#include <cassert>
#include <memory>

#include "document/tools/ADragTracker.h"
#include "kit/core/err.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"

namespace {

ACommand* MakeDetachCommand(AMeshLayer& layer, std::int32_t number) {
    return new ADoDetachCommand(number, &layer, &layer.GetGraphicMesh(), 0, ALocalPoint{});
}

// Runs during static initialisation, so the layer can make this command from its number alone,
// with no click and no drag.
[[maybe_unused]] const bool gMakerInstalled = [] {
    AMeshLayer::SetCommandMaker(cmd::kDetachElements, &MakeDetachCommand);
    return true;
}();

// The hit mode that finds elements only.
constexpr int kElementsOnly = 7;

void InvalidateElementsOf(AGraphicNode* node, AView* layer) {
    for (std::int32_t i = 0; i < node->ElementCount(); ++i) node->GetElementHandle(i)->InvalidateBounds(layer);
}

}  // namespace

ADoDetachCommand::ADoDetachCommand(std::int32_t number, AMeshLayer* layer, AGraphicMesh* mesh, std::int32_t drag,
                                   ALocalPoint click)
    : ASelectionCommand(layer, mesh), layer_(layer), mesh_(mesh), drag_(drag), click_(click),
      menu_(number == kNumber) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    // Nothing to detach commits nothing and leaves Undo as it is.
    const bool work = HasWork();
    InitCommand(number, next, work, work, next);
}

ADoDetachCommand::~ADoDetachCommand() {
    // Only after an undo are the duplicates out of the mesh and this command's to delete;
    // otherwise the mesh still uses them.
    if (!undone_) return;
    for (AGraphicNode* duplicate : duplicates_) {
        assert(!duplicate->InMesh() && duplicate->ElementCount() == 0);
        delete duplicate;
    }
}

void ADoDetachCommand::GetName(std::string& name, bool) const { name = "Detach"; }

AGraphicElement* ADoDetachCommand::ElementUnderClick() const {
    if (menu_ || layer_ == nullptr) return nullptr;
    return mesh_->FindElementAtScreenPoint(*layer_, click_);
}

bool ADoDetachCommand::HasWork() const {
    return menu_ ? mesh_->HasSelectedElements() != 0 : ElementUnderClick() != nullptr;
}

void ADoDetachCommand::DoIt() {
    AGraphicElement* hit = ElementUnderClick();
    // Tested again here because the mesh or the selection may have changed since construction.
    if (!(menu_ ? mesh_->HasSelectedElements() != 0 : hit != nullptr)) {
        SetCanUndo(false);
        return;
    }
    kit::CatchFrame(
        [this, hit] {
            // The base runs before the selection is touched, so that its undo can bring back what
            // was selected before the click.
            ASelectionCommand::DoIt();
            // A click on an unselected element replaces the selection with that element; a click
            // on a selected one detaches the whole selection.
            if (hit != nullptr && hit->IsSelected() == 0) {
                mesh_->DeselectAll(layer_, 0);
                hit->Select(layer_);
            }
            optimizedBefore_ = mesh_->IsOptimized();
            // Set before the cut starts, so that a failure halfway through Detach is undone by the
            // handler below. The optimized state must already be saved, since UndoIt writes it
            // back.
            started_ = true;
            Detach();
            ClearMarks();
            mesh_->Update(0, nullptr, 0);
            if (drag_ != 0) StartDrag();
        },
        [this] {
            // What was cut so far is joined again; the command is not kept.
            ClearMarks();
            if (started_) UndoIt();
            SetCanUndo(false);
            return kit::FrameEnd::Propagate;
        });
}

void ADoDetachCommand::Detach() {
    // The duplicates join the mesh as they are made: the selected nodes are
    // taken first.
    std::vector<AGraphicNode*> selected;
    for (AGraphicNode* node : mesh_->Nodes()) {
        if (node->IsSelected() != 0) selected.push_back(node);
    }
    // Each selected node falls into one of three cases: it is split, it is deselected because none
    // of its elements is selected, or it lies inside the cut part and moves along without a
    // duplicate.
    for (AGraphicNode* node : selected) {
        std::int32_t count = 0;
        if (node->CountSelectedElements(count) != 0) {
            auto* duplicate = new AGraphicNode(node->Position());
            node->SetUserFlag(kSplitMark);
            duplicate->SetUserFlag(kSplitMark);
            splitNodes_.push_back(node);
            duplicates_.push_back(duplicate);
            // splitNodes_, duplicates_ and movedCounts_ run in parallel, while movedElements_ is
            // one flat list. With counts 2 and 3, the first split node owns entries 0 and 1, the
            // second entries 2 to 4.
            movedCounts_.push_back(0);
            // From the last handle: taking an element over removes its handle.
            for (std::int32_t h = node->ElementCount() - 1; h >= 0; --h) {
                AGraphicElement* handle = node->GetElementHandle(h);
                if (handle->IsSelected() == 0) continue;
                // If two of a node's five elements are selected, the duplicate takes those two and
                // the original keeps three.
                handle->GetElement()->ReplaceNode(node, duplicate);
                handle->InvalidateBounds(layer_);
                movedElements_.push_back(handle);
                ++movedCounts_.back();
            }
            mesh_->AddNode(duplicate);
            // The selection passes from the original to the duplicate, so it stays with the cut
            // part and not with the rest of the mesh.
            node->DeselectOnly(layer_);
            static_cast<XGraphicObject*>(duplicate)->Select(layer_);
            node->InvalidateBounds(layer_);
        } else if (count == 0) {
            node->Deselect(layer_);
            node->SetUserFlag(kDeselectedMark);
        } else {
            node->SetUserFlag(kInsideMark);
            insideNodes_.push_back(node);
            // Inside nodes are not duplicated, so a drag moves the originals; their old positions
            // are needed for undo.
            before_.push_back(node->Position());
        }
    }
}

void ADoDetachCommand::StartDrag() {
    XSelectionHandler* owner = nullptr;
    ASelectionPart part = 0;
    int partKind = 0;
    mesh_->HitTest(layer_, click_, kElementsOnly, owner, part, partKind);
    // If the hit test finds no owner, the mesh itself stands in as the owner of the drag.
    if (owner == nullptr) owner = mesh_;
    // The drag itself is neither undone nor a change: this command's undo
    // takes it back.
    auto tracker = std::make_unique<ADragTracker>();
    tracker->InitForDrag(0, layer_->GetNextHandler(), layer_, click_, owner, part, partKind, 1);
    layer_->PostCommand(tracker.release());
}

void ADoDetachCommand::ClearMarks() {
    for (AGraphicNode* node : mesh_->Nodes()) {
        node->ClearUserFlag(kSplitMark);
        node->ClearUserFlag(kDeselectedMark);
        node->ClearUserFlag(kInsideMark);
    }
}

// Expects one position for each inside node, in the same order. The elements are invalidated
// before and after the move so that both the old and the new area are redrawn.
void ADoDetachCommand::PutPositions(const std::vector<ARealPoint>& positions) {
    for (std::size_t k = 0; k < insideNodes_.size(); ++k) {
        AGraphicNode* node = insideNodes_[k];
        InvalidateElementsOf(node, layer_);
        node->SetPosition(positions[k], 0);
        InvalidateElementsOf(node, layer_);
    }
}

void ADoDetachCommand::UndoIt() {
    if (!started_) return;
    // The selection first, while the cut part still has its own nodes.
    ASelectionCommand::UndoIt();
    // Runs on across all split nodes, since movedElements_ holds their elements one group after
    // another.
    std::size_t next = 0;
    for (std::size_t k = 0; k < splitNodes_.size(); ++k) {
        AGraphicNode* node = splitNodes_[k];
        AGraphicNode* duplicate = duplicates_[k];
        duplicate->InvalidateBounds(layer_);
        // After a failure inside Detach the last duplicate may not have joined the mesh yet.
        if (duplicate->InMesh()) mesh_->RemoveNode(duplicate);
        duplicate->DeselectOnly(layer_);
        for (std::int32_t m = 0; m < movedCounts_[k]; ++m, ++next) {
            AGraphicElement* handle = movedElements_[next];
            handle->InvalidateBounds(layer_);
            if (handle->GetElement()->HasNode(duplicate)) handle->GetElement()->ReplaceNode(duplicate, node);
        }
        node->InvalidateBounds(layer_);
    }
    // Whatever a drag did to the inside nodes is kept for redo; they go
    // back exactly where they were.
    after_.clear();
    // Must be read before PutPositions overwrites them. The duplicates need no such list, since
    // nothing here moves them back.
    for (AGraphicNode* node : insideNodes_) after_.push_back(node->Position());
    PutPositions(before_);
    mesh_->SetOptimized(optimizedBefore_);
    mesh_->Update(0, nullptr, 0);
    // From here the destructor deletes the duplicates unless a redo comes first.
    undone_ = true;
}

void ADoDetachCommand::RedoIt() {
    if (!started_) return;
    std::size_t next = 0;
    for (std::size_t k = 0; k < splitNodes_.size(); ++k) {
        AGraphicNode* node = splitNodes_[k];
        AGraphicNode* duplicate = duplicates_[k];
        // The same duplicates go back instead of new ones, so the recorded lists still hold.
        mesh_->AddNode(duplicate);
        for (std::int32_t m = 0; m < movedCounts_[k]; ++m, ++next) {
            AGraphicElement* handle = movedElements_[next];
            handle->InvalidateBounds(layer_);
            if (handle->GetElement()->HasNode(node)) handle->GetElement()->ReplaceNode(node, duplicate);
            handle->InvalidateBounds(layer_);
        }
        duplicate->InvalidateBounds(layer_);
    }
    // after_ was filled by the last undo, so a part that had been dragged returns to where it was
    // dropped.
    if (after_.size() == insideNodes_.size()) PutPositions(after_);
    // The reverse of the undo order: the selection returns once the cut part has its own nodes
    // again.
    ASelectionCommand::RedoIt();
    mesh_->Update(0, nullptr, 0);
    undone_ = false;
}
