// Renumbers the elements and nodes of a mesh layer's mesh consecutively from
// the first numbers that the user types in "dRenumberDBox", and can then
// reorder the node numbers for a small bandwidth ("Renumber", command 611).
// Undo gives every element and node its former number back (and the nodes
// their former order); redo applies the same numbers again without
// optimising anew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ACommand.h"

class ACommandHandler;
class ADialogBox;
class AGraphicMesh;

class ADoRenumberCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 611;

    // The handler (the layer's next handler, its document) is the context
    // and hears of the change.
    ADoRenumberCommand(std::int32_t number, ACommandHandler* handler, AGraphicMesh* mesh);
    ~ADoRenumberCommand() override;
    ADoRenumberCommand(const ADoRenumberCommand&) = delete;
    ADoRenumberCommand& operator=(const ADoRenumberCommand&) = delete;

    // The dialog until its numbers are valid: false when it is cancelled.
    bool Ask() override;
    // The renumbering chosen, after the dialog when it was not asked yet; a
    // cancel there leaves nothing to undo and no change.
    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    // What OK in the dialog does with these answers: records the old
    // numbers, renumbers, and optimises when nodes are renumbered too.
    void Apply(bool elements, bool nodes, bool optimize, std::int32_t firstElement, std::int32_t firstNode);

    std::int32_t FirstElementNumber() const { return firstElement_; }
    std::int32_t FirstNodeNumber() const { return firstNode_; }
    bool Optimized() const { return optimized_; }

    // Whether a typed first number can number `count` objects: it scans as
    // a number ("%ld": leading digits are enough) and the last number stays
    // within 32 bits.
    static bool ScanFirstNumber(const std::string& text, std::int32_t count, std::int32_t& first);

private:
    struct Choice {
        bool elements = true;
        bool nodes = true;
        bool optimize = false;
    };
    // Runs the dialog until its numbers are valid or it is cancelled; false
    // on Cancel.
    bool AskForNumbers(Choice& choice);
    void CloseDialog();
    // The node that stood at each position before the optimisation gets
    // the number of `numbers` at that position, and the nodes their order
    // of then (equal numbers included) where `numbers` runs upwards.
    void GiveOptimisedPositionsNumbers(const std::vector<std::int32_t>& numbers);
    void TellChanged();
    bool IncludeDiagonals() const;

    ACommandHandler* handler_ = nullptr;
    AGraphicMesh* mesh_ = nullptr;
    ADialogBox* dialog_ = nullptr;
    Choice choice_;
    std::int32_t firstElement_ = 1;
    std::int32_t firstNode_ = 1;
    std::vector<std::int32_t> oldElementNumbers_;
    std::vector<std::int32_t> oldNodeNumbers_;
    std::vector<std::int32_t> optimisedNumbers_;
    bool elementsRecorded_ = false;
    bool nodesRecorded_ = false;
    bool optimized_ = false;
    bool wasOptimized_ = false;  // the mesh's state before the optimisation
    bool numbersChanged_ = false;
};
