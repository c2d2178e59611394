// IF, ELSE and END IF: a condition choosing between two bodies.
#pragma once

#include "export/AExportItem.h"
#include "export/AItemExpression.h"

#include <cstdint>
#include <string>

class AIfExportItem : public AStructuredExportItem {
public:
    // The condition is an integer.
    AIfExportItem();
    std::int32_t ItemKind() const override { return kIfExportItem; }
    void ParseArgument(const std::string& argument) override { fCondition.SetText(argument); }
    // A false condition goes on after the ELSE, or at the END IF.
    void Execute(AExportTemplate& exportTemplate) override;
    void ForgetExpressions() override { fCondition.Forget(); }

    AItemExpression& Condition() { return fCondition; }
    // The index of the ELSE: the false branch starts after it.
    void SetElseIndex(std::int32_t index) { fFalseTarget = index + 1; }
    // The index of the END IF; without an ELSE also the false branch's target.
    void SetEndIndex(std::int32_t index);
    std::int32_t FalseTarget() const { return fFalseTarget; }
    std::int32_t EndIndex() const { return fEndIndex; }
    // In the editor: whether an ELSE follows the IF's branch.
    bool HasElse() const { return fFalseTarget != -1; }

    std::string OutlineText() const override;
    void ShowPanel(AExportDialog& dialog) override;
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override;
    // The enclosing item's states; ELSE while the IF has none.
    void SetEditorButtons(AExportDialog& dialog, std::int32_t row) override;
    // Also removes the ELSE and its branch.
    void RemoveFromOutline(AExportOutline& outline) override;

private:
    AItemExpression fCondition;
    std::int32_t fFalseTarget = -1;
    std::int32_t fEndIndex = -1;
};

// Ends the true branch; its row sits at the level of its IF.
class AElseExportItem : public AFlatExportItem {
public:
    std::int32_t ItemKind() const override { return kElseExportItem; }
    std::int32_t OutlineLevel(std::int32_t depth) const override { return depth - 1; }
    std::string OutlineText() const override { return "Else"; }
    // Its branch is its block in the outline.
    void AddToOutline(AExportOutline& outline, AOutlineItem* row) override;
    // Marks the IF before it at its level as having an ELSE.
    void OnOutlineInsert(AExportOutline& outline) override;
    // Tells its IF that it has no ELSE, and removes its branch.
    void RemoveFromOutline(AExportOutline& outline) override;
    // Reached at the end of the true branch: goes on at the END IF.
    void Execute(AExportTemplate& exportTemplate) override;
    // The index of the END IF.
    void SetLoopIndex(std::int32_t index) { fEndIndex = index; }
    std::int32_t EndIndex() const { return fEndIndex; }

private:
    std::int32_t fEndIndex = -1;
};

class AEndIfExportItem : public AEndStructExportItem {
public:
    std::int32_t ItemKind() const override { return kEndIfExportItem; }
    std::string OutlineText() const override { return "End if"; }
};
