// Cuts the selected elements of a mesh layer loose from the rest of the
// mesh, undoably ("Detach"): every selected node shared between selected
// and unselected elements gets a duplicate at its place, which the selected
// elements take over.  The detach tool makes it at the pointer (with a drag
// the cut part follows the pointer, and one undo takes back both); the
// menu's command 130 detaches the selection as it is.
//
// The duplicates belong to the mesh while the command is done and to the
// command while it is undone.  Undo and redo replay what the command
// recorded and look nothing up again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/commands/ASelectionCommand.h"
#include "framework/AView.h"
#include "geometry/ARealPoint.h"

class AGraphicElement;
class AGraphicMesh;
class AGraphicNode;
class AMeshLayer;

class ADoDetachCommand : public ASelectionCommand {
public:
    static constexpr std::int32_t kNumber = 130;
    // Working marks of the nodes during DoIt: a split node or its duplicate,
    // a node deselected because none of its elements is selected, a node
    // of selected elements only.
    static constexpr int kSplitMark = 0;
    static constexpr int kDeselectedMark = 1;
    static constexpr int kInsideMark = 2;

    // The tool passes number 0 and the pointer, with drag 1 when the cut
    // part is to follow the pointer; the menu passes 130 and detaches the
    // selection without looking at a point.  The layer's next handler (its
    // document) is the context.  With nothing to detach (no element under
    // the point, or no selected element for the menu) the command changes
    // nothing and is no undo item.
    ADoDetachCommand(std::int32_t number, AMeshLayer* layer, AGraphicMesh* mesh, std::int32_t drag,
                     ALocalPoint click);
    ~ADoDetachCommand() override;

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    const std::vector<AGraphicNode*>& SplitNodes() const { return splitNodes_; }
    const std::vector<AGraphicNode*>& Duplicates() const { return duplicates_; }
    const std::vector<std::int32_t>& MovedCounts() const { return movedCounts_; }
    const std::vector<AGraphicElement*>& MovedElements() const { return movedElements_; }
    bool IsUndone() const { return undone_; }

private:
    // The element under the click point for the tool; for the menu none.
    AGraphicElement* ElementUnderClick() const;
    bool HasWork() const;
    void Detach();
    void StartDrag();
    void ClearMarks();
    void PutPositions(const std::vector<ARealPoint>& positions);

    AMeshLayer* layer_ = nullptr;
    AGraphicMesh* mesh_ = nullptr;
    std::int32_t drag_ = 0;
    ALocalPoint click_{};
    bool menu_ = false;
    bool started_ = false;
    bool undone_ = false;
    bool optimizedBefore_ = false;
    std::vector<AGraphicNode*> splitNodes_;
    std::vector<AGraphicNode*> duplicates_;
    std::vector<std::int32_t> movedCounts_;
    std::vector<AGraphicElement*> movedElements_;
    // The nodes of selected elements only, which a drag moves with the
    // duplicates, and their positions before and after it.
    std::vector<AGraphicNode*> insideNodes_;
    std::vector<ARealPoint> before_;
    std::vector<ARealPoint> after_;
};
