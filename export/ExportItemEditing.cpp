// What each kind of template item does in the template editor: its row
// text, its panel, the command rows it allows and how its rows enter and
// leave the outline.
#include "document/layers/ALayer.h"
#include "document/layers/Identifiers.h"
#include "document/layers/LayerRoles.h"
#include "export/ADefVarExportItem.h"
#include "export/AEvalExportItem.h"
#include "export/AExportDialog.h"
#include "export/AExportItem.h"
#include "export/AExportOutline.h"
#include "export/AFileExportItem.h"
#include "export/AFormattedExportItem.h"
#include "export/AIfExportItem.h"
#include "export/ALoopExportItem.h"
#include "export/ExportText.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"

namespace {

using RowStates = AExportDialog::RowStates;

// The states of a row without an enclosing item.
constexpr RowStates kTopLevelStates = {1, 1, 1, 0, 1, 0, 0, 0};
// Leaves every row as its enclosing item set it.
constexpr int kLeave = -1;

// Every line feed shown as backslash-n, so that the row stays one line.
std::string Shown(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            shown += "\\n";
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string FieldText(AExportDialog& dialog, const char* field) {
    std::string text;
    dialog.GetFieldText(field, text);
    return text;
}

// Fills a text field with the text, selects it and gives it the focus.
void ShowField(AExportDialog& dialog, const std::string& field, const std::string& text) {
    dialog.SetFieldText(field, text);
    dialog.SelectAllOfField(field);
    dialog.FocusChild(field + "*TField");
}

// Leaves the choice to the enclosing item, asked about its own row. If that item also calls this
// function, the question climbs another level, until an item sets the rows itself or no parent is
// left and the top-level states apply.
void SetRowsAfterParent(AExportDialog& dialog, std::int32_t row) {
    AExportOutline* outline = dialog.GetOutline();
    const std::int32_t parent = outline->GetOutline()->FindParentIndex(row);
    AExportItem* item = outline->ItemAt(parent);
    if (item != nullptr) {
        item->SetEditorButtons(dialog, parent);
    } else {
        dialog.UpdateCommandRows(kTopLevelStates);
    }
}

// The index of the row that opens the block a row of an END or ELSE
// stands at: the nearest earlier row of the same level of that kind.
std::int32_t OpeningRow(AExportOutline& outline, std::int32_t row, std::int32_t kind) {
    // With IF at level 1, EXPR at 2, ELSE at 1, EXPR at 2 and END IF at 1, a search from END IF
    // for the IF kind passes the level 2 rows and the ELSE, which is of another kind, and answers
    // the IF's row.
    const std::int32_t level = outline.LevelAt(row);
    for (std::int32_t i = row - 1; i >= 0; --i) {
        const std::int32_t at = outline.LevelAt(i);
        if (at < level) return -1;
        if (at == level && outline.ItemAt(i)->ItemKind() == kind) return i;
    }
    return -1;
}

}  // namespace

// ---- the roots

void AExportItem::ShowPanel(AExportDialog& dialog) { dialog.ShowItemPanel("EmptyItem*Panel"); }

void AExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild("EmptyItem*Panel"); }

void AExportItem::SetEditorButtons(AExportDialog& dialog, std::int32_t row) { SetRowsAfterParent(dialog, row); }

void AExportItem::AddToOutline(AExportOutline& outline, AOutlineItem* row) { outline.AppendSiblingItem(row); }

void AExportItem::RemoveFromOutline(AExportOutline& outline) { outline.RemoveCurrentItem(); }

void AStructuredExportItem::AddToOutline(AExportOutline& outline, AOutlineItem* row) { outline.AppendItem(row); }

void AStructuredExportItem::RemoveFromOutline(AExportOutline& outline) {
    AOutline* rows = outline.GetOutline();
    // Kept because the removal moves the following row, normally the END, up to this index.
    const std::int32_t first = rows->GetCurrent();
    // Worked out before the removal, which takes this item too. Start and end kinds run in
    // parallel: kBlockStartBase + 2 is closed by kBlockEndBase + 2.
    const std::int32_t end = ItemKind() - kBlockStartBase + kBlockEndBase;
    // The row and its block go; the item goes with its row.
    outline.RemoveCurrentItem();
    AExportItem* next = outline.ItemAt(first);
    if (next == nullptr || next->ItemKind() != end) return;
    rows->SetCurrent(first);
    outline.RemoveCurrentItem();
}

void AEndStructExportItem::RemoveFromOutline(AExportOutline& outline) {
    AOutline* rows = outline.GetOutline();
    const std::int32_t opening = OpeningRow(outline, rows->GetCurrent(), ItemKind() - kBlockEndBase + kBlockStartBase);
    if (opening < 0) {
        // An END without its opening row (a template that did not parse)
        // goes alone.
        outline.RemoveCurrentItem();
        return;
    }
    // Removing an END removes the whole block. The opening row must be current, because its
    // RemoveFromOutline starts from the current row; it then takes its block, an IF's ELSE and
    // this END. This item goes with its row, so nothing of it may be used afterwards.
    rows->SetCurrent(opening);
    outline.ItemAt(opening)->RemoveFromOutline(outline);
}

// ---- FILE, LINE and their ends

void AFileExportItem::ShowPanel(AExportDialog& dialog) {
    dialog.ShowItemPanel("FileItem*Panel");
    ShowField(dialog, "File", fFileName);
}

void AFileExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild("FileItem*Panel"); }

void AFileExportItem::ReadPanel(AExportDialog& dialog) {
    fFileName = FieldText(dialog, "File");
    // Each ReadPanel refreshes the row last, when the item already holds the new values for the
    // row to show.
    dialog.RefreshCurrentRow();
}

// FILE, END FILE and LINE set all eight states outright without asking a parent, so the climb of
// SetRowsAfterParent stops at them.
void AFileExportItem::SetEditorButtons(AExportDialog& dialog, std::int32_t) {
    dialog.UpdateCommandRows({0, 1, 1, 1, 1, 0, 0, 1});
}

void AEndFileExportItem::SetEditorButtons(AExportDialog& dialog, std::int32_t) {
    dialog.UpdateCommandRows({0, 1, 1, 0, 1, 0, 0, 0});
}

void ALineExportItem::SetEditorButtons(AExportDialog& dialog, std::int32_t) {
    dialog.UpdateCommandRows({0, 0, 1, 0, 1, 0, 1, 0});
}

// ---- LOOP

const char* LoopKindName(std::int32_t kind) {
    switch (kind) {
        case kLoopElements: return "Elements";
        case kLoopNodes: return "Nodes";
        case kLoopRows: return "Rows";
        case kLoopColumns: return "Columns";
        case kLoopBlocks: return "Blocks";
        case kLoopLayers: return "Layers";
        case kLoopParameters: return "Parameters";
        case kLoopElementParameters: return "Element Parameters";
        case kLoopNodeParameters: return "Node Parameters";
        case kLoopBlockParameters: return "Block Parameters";
        case kLoopObjects: return "Objects";
        case kLoopVariable: return "Variable";
        default: return "???";
    }
}

std::string ALoopExportItem::OutlineText() const {
    std::string text = std::string("Loop for: ") + LoopKindName(fKind);
    if (fKind == kLoopVariable)
        text += " " + fVariableName + " from: " + fFrom.GetText() + " to: " + fTo.GetText() + " step: " +
                fStep.GetText();
    if (fKind == kLoopObjects) text += " in layer: " + fLayerText.GetText();
    return text;
}

void ALoopExportItem::ShowPanel(AExportDialog& dialog) {
    ALayer* layer = dialog.GetEditedLayer();
    const int objects = ContextObjectKindsOf(layer);
    const bool mesh = (objects & (ALayer::kPlugInElements | ALayer::kPlugInNodes)) != 0;
    const bool grid = (objects & ALayer::kPlugInCells) != 0;
    // Elements of a grid layer are its blocks.
    const bool becameBlocks = grid && fKind == kLoopElements;
    // Showing the panel changes the item here. It happens before the combo's index is set, so that
    // the combo shows Blocks, and the row is refreshed at the end because its text has changed
    // too.
    if (becameBlocks) SetKind(kLoopBlocks);
    dialog.ShowItemPanel("LoopItem*Panel");
    // A LAYERS loop can be written in template text but not chosen here.
    dialog.SetLoopKindVisible(kLoopLayers, false);
    for (LoopKind kind : {kLoopElements, kLoopNodes, kLoopElementParameters, kLoopNodeParameters})
        dialog.SetLoopKindVisible(kind, mesh);
    for (LoopKind kind : {kLoopRows, kLoopColumns, kLoopBlocks, kLoopBlockParameters})
        dialog.SetLoopKindVisible(kind, grid);
    dialog.SetLoopKindVisible(6, mesh || grid);
    dialog.SetLoopKindVisible(kLoopObjects, true);
    dialog.SelectComboIndex("LoopFor", fKind);
    if (fKind == kLoopVariable) {
        for (const char* button : {"LoopFromExprDialog*TButton", "LoopToExprDialog*TButton", "LoopStepExprDialog*TButton"})
            dialog.HideChild(button);
        dialog.ShowChild("LoopForVariable*Panel");
        dialog.SetFieldText("LoopFrom", fFrom.GetText());
        dialog.SetFieldText("LoopTo", fTo.GetText());
        dialog.SetFieldText("LoopStep", fStep.GetText());
        ShowField(dialog, "LoopVariableName", fVariableName);
    } else {
        dialog.HideChild("LoopForVariable*Panel");
    }
    if (fKind == kLoopObjects) {
        dialog.ShowChild("LoopForObjects*Panel");
        dialog.FillLayerChoice(fLayerText.GetText());
        dialog.FocusChild("Layer*CBox");
    } else {
        dialog.HideChild("LoopForObjects*Panel");
    }
    if (becameBlocks) dialog.RefreshCurrentRow();
}

void ALoopExportItem::HidePanel(AExportDialog& dialog) {
    // A kind picked in the combo but not yet read is still taken over before the panel goes. Only
    // the kind is: the variable's fields and the layer choice are not read here.
    const std::int32_t chosen = dialog.GetComboIndex("LoopFor");
    if (chosen != fKind && std::string(LoopKindName(chosen)) != "???") SetKind(static_cast<LoopKind>(chosen));
    dialog.HideChild("LoopItem*Panel");
}

void ALoopExportItem::ReadPanel(AExportDialog& dialog) {
    const std::int32_t chosen = dialog.GetComboIndex("LoopFor");
    // With the kind unchanged, a variable loop's fields are on the panel and can be read. With a
    // new kind the panel is still laid out for the old one, so those fields are left unread and
    // ShowPanel lays it out afresh.
    if (chosen == fKind) {
        if (fKind == kLoopVariable) {
            fVariableName = FieldText(dialog, "LoopVariableName");
            fFrom.SetText(FieldText(dialog, "LoopFrom"));
            fTo.SetText(FieldText(dialog, "LoopTo"));
            fStep.SetText(FieldText(dialog, "LoopStep"));
        }
    } else if (std::string(LoopKindName(chosen)) != "???") {
        SetKind(static_cast<LoopKind>(chosen));
        ShowPanel(dialog);
    }
    // Read after ShowPanel, which fills the layer choice when the kind has just become Objects.
    // Every other kind clears the layer's text, so no stale layer remains.
    fLayerText.SetText(fKind == kLoopObjects ? dialog.GetComboLabel("Layer") : std::string());
    dialog.RefreshCurrentRow();
}

void ALoopExportItem::SetEditorButtons(AExportDialog& dialog, std::int32_t row) {
    SetRowsAfterParent(dialog, row);
    // The order matters: the enclosing item sets its rows first, then this changes the sixth
    // alone. A LOOP inside an IF without an ELSE first gets 1 there from the IF, then 0 from here.
    dialog.UpdateCommandRows({kLeave, kLeave, kLeave, kLeave, kLeave, 0, kLeave, kLeave});
}

// ---- IF and ELSE

std::string AIfExportItem::OutlineText() const { return "If: " + Shown(fCondition.GetText()); }

void AIfExportItem::ShowPanel(AExportDialog& dialog) {
    dialog.ShowItemPanel("IfItem*Panel");
    ShowField(dialog, "Condition", fCondition.GetText());
}

void AIfExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild("IfItem*Panel"); }

void AIfExportItem::ReadPanel(AExportDialog& dialog) {
    fCondition.SetText(FieldText(dialog, "Condition"));
    dialog.RefreshCurrentRow();
}

void AIfExportItem::SetEditorButtons(AExportDialog& dialog, std::int32_t row) {
    SetRowsAfterParent(dialog, row);
    // Sets the sixth row only while the IF has no ELSE; otherwise the enclosing item's answer
    // stands. Rows inside the IF reach this too, through SetRowsAfterParent.
    if (!HasElse()) dialog.UpdateCommandRows({kLeave, kLeave, kLeave, kLeave, kLeave, 1, kLeave, kLeave});
}

void AIfExportItem::RemoveFromOutline(AExportOutline& outline) {
    AOutline* rows = outline.GetOutline();
    // All removals happen at this one index. With IF at row 4, its EXPR at 5, ELSE at 6, its EXPR
    // at 7 and END IF at 8, removing row 4 with its block brings ELSE to row 4, and removing that
    // with its branch brings END IF there.
    const std::int32_t first = rows->GetCurrent();
    outline.RemoveCurrentItem();
    // The ELSE and its branch stand between the IF's block and END IF.
    AExportItem* next = outline.ItemAt(first);
    if (next != nullptr && next->ItemKind() == kElseExportItem) {
        rows->SetCurrent(first);
        outline.RemoveCurrentItem();
        next = outline.ItemAt(first);
    }
    // An IF without its END IF stops here, so that a row of another item is not taken instead.
    if (next == nullptr || next->ItemKind() != kEndIfExportItem) return;
    rows->SetCurrent(first);
    outline.RemoveCurrentItem();
}

void AElseExportItem::AddToOutline(AExportOutline& outline, AOutlineItem* row) { outline.AppendItem(row); }

void AElseExportItem::OnOutlineInsert(AExportOutline& outline) {
    const std::int32_t row = outline.GetOutline()->GetCurrent();
    const std::int32_t level = outline.LevelAt(row);
    // Finds the IF this ELSE belongs to. Deeper rows are passed over as the IF's contents; the
    // first row at the ELSE's level or above it decides and ends the search. Unlike OpeningRow, it
    // does not go past a row of another kind at the same level.
    for (std::int32_t i = row - 1; i >= 0; --i) {
        if (outline.LevelAt(i) > level) continue;
        if (outline.LevelAt(i) == level && outline.ItemAt(i)->ItemKind() == kIfExportItem)
            static_cast<AIfExportItem*>(outline.ItemAt(i))->SetElseIndex(row);
        break;
    }
    outline.GetOutline()->SetCurrent(row);
}

void AElseExportItem::RemoveFromOutline(AExportOutline& outline) {
    const std::int32_t row = outline.GetOutline()->GetCurrent();
    // The IF is found while the ELSE's row still stands, since the search starts from its level.
    // The IF is told before the row goes, and stays itself, with its first block and END IF.
    const std::int32_t opening = OpeningRow(outline, row, kIfExportItem);
    if (opening >= 0) static_cast<AIfExportItem*>(outline.ItemAt(opening))->SetElseIndex(-2);
    outline.RemoveCurrentItem();
}

// ---- EXPR and MATRIX

void AFormattedExportItem::SetFormatSpec(std::string_view spec) {
    fFormat.Parse(spec);
    // Sets the unchanged text again under the new format, so that SetExpressionText has run after
    // a change of either.
    SetExpressionText(fExpression.GetText());
}

std::string AExpressionExportItem::OutlineText() const {
    return "Export expression: " + Shown(Expression().GetText()) + " [" + FormatSpec() + "]";
}

void AExpressionExportItem::ShowPanel(AExportDialog& dialog) {
    dialog.ShowItemPanel("ExprItem*Panel");
    ShowField(dialog, "Expr", Shown(Expression().GetText()));
    dialog.SetFieldText("ExprFormat", FormatSpec());
}

void AExpressionExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild("ExprItem*Panel"); }

void AExpressionExportItem::ReadPanel(AExportDialog& dialog) {
    SetFormatSpec(FieldText(dialog, "ExprFormat"));
    SetExpressionText(exporttext::WithLineFeeds(FieldText(dialog, "Expr")));
    dialog.RefreshCurrentRow();
}

std::string AMatrixExportItem::OutlineText() const {
    const std::string& text = Expression().GetText();
    std::string row = "Export matrix: " + Shown(text);
    // A quoted text needs no format, unless a "[...]" at its end would be
    // read as one.
    if (!text.starts_with('"') || EndsWithFormat(text)) row += " [" + FormatSpec() + "]";
    return row;
}

void AMatrixExportItem::ShowPanel(AExportDialog& dialog) {
    dialog.ShowItemPanel("MatrixItem*Panel");
    // The text goes into the field as it is and ReadPanel takes it back as it is, without the line
    // feed marks that EXPR uses. Both ways must stay alike, or text would change by being shown
    // and read.
    ShowField(dialog, "MatrixExpr", Expression().GetText());
    dialog.SetFieldText("MatrixFormat", FormatSpec());
}

void AMatrixExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild("MatrixItem*Panel"); }

void AMatrixExportItem::ReadPanel(AExportDialog& dialog) {
    SetFormatSpec(FieldText(dialog, "MatrixFormat"));
    SetExpressionText(FieldText(dialog, "MatrixExpr"));
    dialog.RefreshCurrentRow();
}

// ---- EVAL, ALERT, EXEC and COMMENT

std::string AEvalExportItem::ShownText() const { return Shown(fExpression.GetText()); }

// Kinds that share this helper pass their panel by name, while HidePanel asks PanelName for it;
// the two must name the same panel, or it would stay on show.
void AEvalExportItem::ShowExpressionPanel(AExportDialog& dialog, const char* panel, const char* field) {
    dialog.ShowItemPanel(panel);
    ShowField(dialog, field, ShownText());
}

void AEvalExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild(PanelName()); }

void AEvalExportItem::ReadExpressionPanel(AExportDialog& dialog, const char* field) {
    fExpression.SetText(exporttext::WithLineFeeds(FieldText(dialog, field)));
    dialog.RefreshCurrentRow();
}

void ACommentExportItem::ShowPanel(AExportDialog& dialog) {
    dialog.ShowItemPanel("CommentItem*Panel");
    ShowField(dialog, "Comment", fText);
}

void ACommentExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild("CommentItem*Panel"); }

void ACommentExportItem::ReadPanel(AExportDialog& dialog) {
    fText = FieldText(dialog, "Comment");
    dialog.RefreshCurrentRow();
}

// ---- DEFINE and SET

std::string ADefVarExportItem::OutlineText() const {
    std::string text = "Define Variable: ";
    // A variable without a name shows the bare title. For a named one, fTypeCode must be a code
    // the manager knows, since its handler is asked for the type's name.
    if (!fName.empty()) text += fName + " [" + ADataHandlerManager::FindByCode(fTypeCode)->GetTypeName() + "]";
    return text;
}

void ADefVarExportItem::ShowPanel(AExportDialog& dialog) {
    dialog.ShowItemPanel("DefVariableItem*Panel");
    ShowField(dialog, "DefVariableName", fName);
    dialog.SelectComboLabel("DefVariableType", ADataHandlerManager::FindByCode(fTypeCode)->GetTypeName());
}

void ADefVarExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild("DefVariableItem*Panel"); }

void ADefVarExportItem::ReadPanel(AExportDialog& dialog) {
    fName = FieldText(dialog, "DefVariableName");
    // An empty name stays empty, for a variable not named yet; any other is made a valid
    // identifier in place, so the item may hold another name than was typed.
    if (!fName.empty()) MakeValidIdentifier(fName);
    const std::string type = dialog.GetComboLabel("DefVariableType");
    if (!type.empty()) {
        // With no type chosen, or a type name the manager does not know, the former type code
        // stays.
        if (ADataHandler* handler = ADataHandlerManager::FindByName(type)) fTypeCode = handler->GetTypeCode();
    }
    dialog.RefreshCurrentRow();
}

std::string ASetVarExportItem::OutlineText() const {
    std::string text = "Set Variable: ";
    // For the name x and the expression 1 the row reads "Set Variable: x:= 1".
    if (!fName.empty()) text += fName + ":= " + Shown(fExpression.GetText());
    return text;
}

void ASetVarExportItem::ShowPanel(AExportDialog& dialog) {
    dialog.ShowItemPanel("SetVariableItem*Panel");
    dialog.SetFieldText("SetVariableExpr", Shown(fExpression.GetText()));
    ShowField(dialog, "SetVariableName", fName);
}

void ASetVarExportItem::HidePanel(AExportDialog& dialog) { dialog.HideChild("SetVariableItem*Panel"); }

void ASetVarExportItem::ReadPanel(AExportDialog& dialog) {
    fName = FieldText(dialog, "SetVariableName");
    fExpression.SetText(exporttext::WithLineFeeds(FieldText(dialog, "SetVariableExpr")));
    dialog.RefreshCurrentRow();
}
