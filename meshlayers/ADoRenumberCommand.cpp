/*
 * Asks which numbers to renumber from where, gives the mesh's elements and nodes consecutive
 * numbers, and optionally reorders the nodes by bandwidth-optimised numbers. Ask fills choice_ and
 * the two first numbers through the dialog; DoIt hands them to Apply, which records the old
 * numbers before it writes new ones. The flags that Apply sets as it goes tell UndoIt and RedoIt
 * which parts to replay. Old and optimised numbers are kept by array index, so they mean something
 * only while the mesh has the same count and order of objects as when they were recorded.
 */
#include "meshlayers/ADoRenumberCommand.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/ACommandHandler.h"
#include "framework/ADialogBox.h"
#include "framework/Alerts.h"
#include "framework/base/NumberText.h"
#include "kit/core/err.h"
#include "meshlayers/AGraphicMesh.h"

namespace {

constexpr const char* kModule = "Mesh";
constexpr const char* kDialog = "dRenumberDBox";
constexpr const char* kInvalidNumber = "Please type a valid number";
// The layer's change flag of a renumbering.
constexpr std::int32_t kNumbersChanged = 2;

}  // namespace

ADoRenumberCommand::ADoRenumberCommand(std::int32_t number, ACommandHandler* handler, AGraphicMesh* mesh)
    : handler_(handler), mesh_(mesh) {
    InitCommand(number, handler, true, true, handler);
}

ADoRenumberCommand::~ADoRenumberCommand() { CloseDialog(); }

void ADoRenumberCommand::GetName(std::string& name, bool) const { name = "Renumber"; }

// The sum is taken in 64 bits so that it can't wrap: a first number of 2147483647 passes for one
// object and is refused for two. With a count of 0 the range test holds for whatever scans, so
// only the scan decides.
bool ADoRenumberCommand::ScanFirstNumber(const std::string& text, std::int32_t count, std::int32_t& first) {
    if (!numtext::ScanWholeInteger(text, first)) return false;
    // The last number must not run past the 32-bit range.
    return std::int64_t{first} + count - 1 <= std::numeric_limits<std::int32_t>::max();
}

void ADoRenumberCommand::CloseDialog() {
    // The member is cleared before the close, so a later call, from the destructor or a failure
    // handler, finds null and doesn't close the dialog twice.
    ADialogBox* dialog = dialog_;
    dialog_ = nullptr;
    if (dialog != nullptr) dialog->Close(0);
}

bool ADoRenumberCommand::AskForNumbers(Choice& choice) {
    dialog_ = new ADialogBox(nullptr, 0, kModule, kDialog);
    dialog_->OpenWindow();
    dialog_->SetButtonSelected("RenumElems", 1);
    dialog_->SetButtonSelected("RenumNodes", 1);
    dialog_->SetButtonSelected("Optimize", 0);
    // Nothing to gain while the numbering is optimised already.
    if (mesh_->IsOptimized()) dialog_->DisableChild("Optimize*TButton");
    bool accepted = false;
    for (;;) {
        // Each pass puts both fields back to 1, while the buttons keep what the user set.
        dialog_->SetFieldText("MinElemNum", "1");
        dialog_->SetFieldText("MinNodeNum", "1");
        accepted = dialog_->RunModal() == 1;
        choice.elements = dialog_->IsButtonSelected("RenumElems") != 0;
        choice.nodes = dialog_->IsButtonSelected("RenumNodes") != 0;
        choice.optimize = dialog_->IsButtonSelected("Optimize") != 0;
        std::string elementText;
        std::string nodeText;
        dialog_->GetFieldText("MinElemNum", elementText);
        dialog_->GetFieldText("MinNodeNum", nodeText);
        // A first number is checked against the count only where it is used.
        const bool elementsValid =
            ScanFirstNumber(elementText, choice.elements ? mesh_->ElementCount() : 0, firstElement_);
        // Scanned on its own line rather than behind a short-circuit, so the node number is read
        // even when the element number is bad. Both scans write straight into the members that
        // DoIt later passes to Apply.
        const bool nodesValid = ScanFirstNumber(nodeText, choice.nodes ? mesh_->NodeCount() : 0, firstNode_);
        const bool valid = elementsValid && nodesValid;
        if (!valid) InfoAlert(kInvalidNumber);
        // A cancel leaves the loop whatever the fields hold; an accepted dialog leaves it only
        // with two valid numbers.
        if (!accepted || valid) break;
    }
    CloseDialog();
    return accepted;
}

// The preference is read from the mesh document; with any other handler, or none, diagonals are
// included.
bool ADoRenumberCommand::IncludeDiagonals() const {
    if (auto* document = dynamic_cast<AMeshDocument*>(handler_)) return document->GetPreferences().includeDiagonal;
    return true;
}

// The mesh is updated in any case; the current layer hears of the change only when the handler is
// a mesh document with a layer manager.
void ADoRenumberCommand::TellChanged() {
    mesh_->Update(0, nullptr, 0);
    mesh_->InvalidateNodeLabels();
    auto* document = dynamic_cast<AMeshDocument*>(handler_);
    ALayerManager* manager = document != nullptr ? document->GetLayerManager() : nullptr;
    if (ALayer* layer = manager != nullptr ? manager->GetCurrentLayer() : nullptr) layer->Changed(kNumbersChanged);
}

void ADoRenumberCommand::Apply(bool elements, bool nodes, bool optimize, std::int32_t firstElement,
                               std::int32_t firstNode) {
    firstElement_ = firstElement;
    firstNode_ = firstNode;
    // Optimising relies on node numbers that run on from the first node's.
    optimize = optimize && nodes;
    // Stays false while the old numbers are being recorded. If a resize fails there, DoIt's
    // handler sees that no number was touched and skips the undo.
    numbersChanged_ = false;
    const std::int32_t elementCount = mesh_->ElementCount();
    const std::int32_t nodeCount = mesh_->NodeCount();
    if (elements) {
        oldElementNumbers_.resize(static_cast<std::size_t>(elementCount));
        for (std::int32_t i = 0; i < elementCount; ++i) oldElementNumbers_[i] = mesh_->GetElement(i)->GetNumber();
        elementsRecorded_ = true;
    }
    if (nodes) {
        oldNodeNumbers_.resize(static_cast<std::size_t>(nodeCount));
        for (std::int32_t i = 0; i < nodeCount; ++i) oldNodeNumbers_[i] = mesh_->GetNode(i)->GetNumber();
        nodesRecorded_ = true;
    }
    numbersChanged_ = true;
    // Numbers that run on in the present order keep both arrays sorted.
    if (elements) {
        // With a first number of 10, three elements become 10, 11 and 12 in array order.
        for (std::int32_t i = 0; i < elementCount; ++i) mesh_->GetElement(i)->SetNumber(firstElement_ + i);
    }
    if (nodes) {
        for (std::int32_t i = 0; i < nodeCount; ++i) mesh_->GetNode(i)->SetNumber(firstNode_ + i);
    }
    if (optimize && nodeCount > 0) {
        // Read before the optimisation, because undo has to restore the state that held until
        // then.
        wasOptimized_ = mesh_->IsOptimized();
        AMeshNumbering numbering;
        mesh_->OptimizeBandwidth(numbering, IncludeDiagonals());
        optimisedNumbers_.assign(numbering.begin(), numbering.end());
        // Entry i belongs to the node now at index i, so all numbers are assigned before the sort
        // moves the nodes.
        for (std::int32_t i = 0; i < nodeCount; ++i) mesh_->GetNode(i)->SetNumber(optimisedNumbers_[i]);
        mesh_->SortNodesByNumber();
        // Set only after the sort is requested. Until then an undo takes the plain path, which
        // goes by index.
        optimized_ = true;
    }
    TellChanged();
}

bool ADoRenumberCommand::Ask() {
    bool confirmed = false;
    // Should the dialog fail midway, it is closed before the error travels on.
    kit::CatchFrame([&] { confirmed = AskForNumbers(choice_); },
                    [this] {
                        CloseDialog();
                        return kit::FrameEnd::Propagate;
                    });
    return confirmed;
}

void ADoRenumberCommand::DoIt() {
    if (!Confirmed()) return;
    kit::CatchFrame([this] { Apply(choice_.elements, choice_.nodes, choice_.optimize, firstElement_, firstNode_); },
                    [this] {
                        // A failure after the first number changed is rolled back through the
                        // ordinary undo, and the command then stops being undoable.
                        if (numbersChanged_) UndoIt();
                        SetCanUndo(false);
                        return kit::FrameEnd::Propagate;
                    });
}

void ADoRenumberCommand::GiveOptimisedPositionsNumbers(const std::vector<std::int32_t>& numbers) {
    // Before the optimisation node i was numbered firstNode_ + i; the node
    // that stood there now has optimised number i and sits at that place.
    const std::int32_t n = mesh_->NodeCount();
    assert(static_cast<std::size_t>(n) == numbers.size() && numbers.size() == optimisedNumbers_.size());
    std::vector<ANode*> standing(numbers.size(), nullptr);
    for (std::int32_t i = 0; i < n; ++i) {
        // With firstNode_ 1 and optimised numbers 3, 1, 2, the node once at index 0 now has number
        // 3 and stands at index 2. The places 0, 1, 2 thus find their nodes at 2, 0, 1. All are
        // looked up before a number changes.
        const std::int64_t at = std::int64_t{optimisedNumbers_[i]} - firstNode_;
        if (at >= 0 && at < n) standing[i] = mesh_->GetNode(static_cast<std::int32_t>(at));
    }
    // Sorted by the numbers given alone, nodes of equal number would keep
    // the order the optimisation gave them.  So the nodes first take the
    // indexes of their places, all different, and the array is settled in
    // its order from before (read once, before the numbers change again);
    // the numbers given then go in place.
    for (std::int32_t i = 0; i < n; ++i) {
        if (standing[i] != nullptr) standing[i]->SetNumber(i);
    }
    mesh_->SortNodesByNumber();
    (void)mesh_->Nodes();
    for (std::int32_t i = 0; i < n; ++i) {
        if (standing[i] != nullptr) standing[i]->SetNumber(numbers[i]);
    }
    // Old numbers such as 5, 5, 7 already ascend in the restored order and need no sort; 7, 5, 6
    // do.
    if (!std::is_sorted(numbers.begin(), numbers.end())) mesh_->SortNodesByNumber();
}

void ADoRenumberCommand::UndoIt() {
    const std::int32_t nodes = mesh_->NodeCount();
    // The recorded numbers are used only if the node count still matches; elements are checked
    // separately below.
    if (optimized_ && static_cast<std::size_t>(nodes) == oldNodeNumbers_.size()) {
        GiveOptimisedPositionsNumbers(oldNodeNumbers_);
        // The numbers of before are those of before the optimisation: the
        // renumber dialog offers it again.
        mesh_->SetOptimized(wasOptimized_);
    } else if (nodesRecorded_ && static_cast<std::size_t>(nodes) == oldNodeNumbers_.size()) {
        for (std::int32_t i = 0; i < nodes; ++i) mesh_->GetNode(i)->SetNumber(oldNodeNumbers_[i]);
    }
    const std::int32_t elements = mesh_->ElementCount();
    if (elementsRecorded_ && static_cast<std::size_t>(elements) == oldElementNumbers_.size()) {
        for (std::int32_t i = 0; i < elements; ++i) mesh_->GetElement(i)->SetNumber(oldElementNumbers_[i]);
    }
    TellChanged();
}

// The optimised numbers are indexed by the order before the optimisation, so redo counts on an
// undo having come first.
void ADoRenumberCommand::RedoIt() {
    const std::int32_t elements = mesh_->ElementCount();
    if (elementsRecorded_) {
        for (std::int32_t i = 0; i < elements; ++i) mesh_->GetElement(i)->SetNumber(firstElement_ + i);
    }
    const std::int32_t nodes = mesh_->NodeCount();
    if (nodesRecorded_) {
        for (std::int32_t i = 0; i < nodes; ++i) mesh_->GetNode(i)->SetNumber(firstNode_ + i);
    }
    if (optimized_ && static_cast<std::size_t>(nodes) == optimisedNumbers_.size()) {
        for (std::int32_t i = 0; i < nodes; ++i) mesh_->GetNode(i)->SetNumber(optimisedNumbers_[i]);
        mesh_->SortNodesByNumber();
        // Undo put the earlier state back, so the flag has to be raised again along with the
        // order.
        mesh_->SetOptimized(true);
    }
    TellChanged();
}
