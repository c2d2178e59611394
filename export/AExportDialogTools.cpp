// The template editor's files and its aids for filling in item fields:
// saving and loading "*.met" files, the number-format dialog, the
// "$BaseName$" and ";" buttons and the expression buttons.
#include "document/functions/AVariableFunCx.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "document/project/XDialogServices.h"
#include "export/ADefVarExportItem.h"
#include "export/AEvalExportItem.h"
#include "export/AExportDialog.h"
#include "export/AExportItem.h"
#include "export/AExportOutline.h"
#include "export/AFileExportItem.h"
#include "export/AFormattedExportItem.h"
#include "export/AIfExportItem.h"
#include "export/ALoopExportItem.h"
#include "export/TemplateFile.h"
#include "framework/ACBoxView.h"
#include "framework/AFile.h"
#include "framework/ATextField.h"
#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "framework/base/ANumberFormat.h"
#include "infolayers/ACntrIntersectFunCx.h"
#include "kit/objects/wgt.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The position of a letter is the format kind's code and also its entry in the "Type" list. The
// dialog passes combo index and kind to each other unconverted, so the order here, the list and
// the kind codes must agree.
constexpr const char* kKindLetters[] = {"G", "I", "F", "E"};

// Right-aligns the number in at least six columns, so 8 becomes five spaces and "8". A longer
// number is not cut, and 32 bytes hold every 32-bit value, which needs at most 11 characters and
// the final zero.
std::string PaddedInteger(std::int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%6ld", static_cast<long>(value));
    return text;
}

// Whether the kind writes decimals (F and E).
bool HasDecimals(std::int32_t kind) { return kind == ANumberFormat::kFixed || kind == ANumberFormat::kExponent; }

// The number field and its text label are separate children, so both are switched together.
void ShowDecimals(ADialogBox& dialog, bool shown) {
    for (const char* child : {"DecimalDigits*TField", "DecimalDigits*TArea"}) {
        if (shown) {
            dialog.ShowChild(child);
        } else {
            dialog.HideChild(child);
        }
    }
}

// The format's text as the number-format dialog shows it while it is edited
// (the repeat count is not shown there).
void NumberFormatChanged(ADialogBox& dialog) {
    // The two results of GetFieldInteger are not checked here, since a field may be half typed;
    // the strict check comes when the dialog is confirmed.
    std::int32_t total = 0;
    std::int32_t decimals = 0;
    dialog.GetFieldInteger("TotalDigits", total);
    dialog.GetFieldInteger("DecimalDigits", decimals);
    const int kind = dialog.GetComboIndex("Type");
    // Without a choice in the list the index is negative; the text shown stays as it was and the
    // letter table is not read out of range.
    if (kind < 0 || kind > 3) return;
    std::string text = kKindLetters[kind] + std::to_string(total);
    if (HasDecimals(kind)) text += "." + std::to_string(decimals);
    dialog.SetAreaText("Format", text);
    ShowDecimals(dialog, HasDecimals(kind));
}

// Ties an expression button to the field that it edits. The button is given by its full widget
// name, which is compared with the clicked child's name, the field by the bare name that the
// dialog's field calls take.
struct FieldButton {
    const char* button;
    const char* field;
    bool typed;  // the item's expression type is expected
};

constexpr FieldButton kFieldButtons[] = {
    {"LoopFromExprDialog*TButton", "LoopFrom", false},
    {"LoopToExprDialog*TButton", "LoopTo", false},
    {"LoopStepExprDialog*TButton", "LoopStep", false},
    {"ExpDialog*TButton", "Expr", true},
    {"EvalDialog*TButton", "EvalExpr", true},
    {"AlertExprDialog*TButton", "AlertExpr", true},
    {"ExecDialog*TButton", "ExecExpr", true},
    {"IfDialog*TButton", "Condition", true},
    {"MatrixDialog*TButton", "MatrixExpr", true},
    {"SetVariableExpDialog*TButton", "SetVariableExpr", true},
};

// The result type of the item's expression; none when it has no type of
// its own.
ADataHandler* ExpressionTypeOf(AExportItem* item) {
    // The casts are tried in turn and the first that fits answers. An item that fits none gives
    // null, which the caller passes on as "no expected type".
    if (auto* formatted = dynamic_cast<AFormattedExportItem*>(item)) return formatted->Expression().DataHandler();
    if (auto* eval = dynamic_cast<AEvalExportItem*>(item)) return eval->Expression().DataHandler();
    if (auto* condition = dynamic_cast<AIfExportItem*>(item)) return condition->Condition().DataHandler();
    if (auto* set = dynamic_cast<ASetVarExportItem*>(item)) return set->Expression().DataHandler();
    return nullptr;
}

// A layer text names the layer of that name; with a "[" at p, the layer
// whose name is longer than p and begins with the text's first p bytes.
bool LayerNamed(const std::string& name, const std::string& text) {
    // With "Flow[2]" the bracket is at 4, so "Flow A" fits, but "Flow" does not, being no longer
    // than 4. Without a bracket the whole name must be equal.
    const std::size_t bracket = text.find('[');
    if (bracket == std::string::npos) return name == text;
    return name.size() > bracket && name.compare(0, bracket, text, 0, bracket) == 0;
}

}  // namespace

// ---- files

void AExportDialog::DoSave(AOIWidget*, std::intptr_t) {
    // Text still being typed is only in the panel, so it is moved into the item before the
    // template text is built from the items.
    ReadCurrentPanel();
    std::unique_ptr<AFile> file(fDocument != nullptr ? fDocument->MakeFileForCommand(kCommandNumber) : new AFile());
    if (file == nullptr || file->ChooseNewFile("Enter export template name:", fTemplateFileName) == 0) return;
    const std::string path = file->GetPath();
    std::string reason;
    // A failed write returns before the name and title are changed, so the editor goes on showing
    // the former file name.
    if (!templatefile::Write(path, GetTemplateText(), reason)) {
        CriticalOkAlert("The export template could not be saved to \"" + path + "\" (" + reason + ").");
        return;
    }
    fTemplateFileName = file->GetFileName();
    SetTitle(fTemplateFileName, fTemplateFileName);
}

void AExportDialog::DoLoad(AOIWidget*, std::intptr_t) {
    // The panel is read so that the text kept for a failed load includes the latest typing, and
    // hidden because a successful load replaces the items. From here on, an exit that keeps the
    // items has to show the panel again.
    if (AExportItem* item = CurrentItem()) {
        item->ReadPanel(*this);
        item->HidePanel(*this);
    }
    // Whatever happens next, the current row shows its panel again.
    const auto showCurrent = [this] {
        if (AExportItem* item = CurrentItem()) item->ShowPanel(*this);
    };
    std::unique_ptr<AFile> file(fDocument != nullptr ? fDocument->MakeFileForCommand(kCommandNumber) : new AFile());
    if (file == nullptr || file->ChooseExistingFile("Choose Export Template to load:", std::string()) == 0) {
        // Cancelling moves the selection to the first row, if there is one, so the panel shown
        // next is that row's.
        if (fOutline->CountRows() > 0) fOutline->SelectItem(0);
        showCurrent();
        return;
    }
    WGT_UseWaitCursor(fOutline->GetKitWidget());
    const std::string path = file->GetPath();
    std::string text;
    std::string reason;
    if (!templatefile::Read(path, text, reason)) {
        CriticalOkAlert("The export template \"" + path + "\" could not be read (" + reason + ").");
        showCurrent();
        return;
    }
    // SetTemplateText replaces the template being edited, so its text is saved first; it is the
    // only way back when the new text does not parse.
    const std::string kept = GetTemplateText();
    std::string errors;
    if (SetTemplateText(text, errors) == 0) {
        WithOpenDialog(*new ADialogBox(nullptr, 0, kParseErrorsModule, kParseErrorsDialog), [&](ADialogBox& dialog) {
            dialog.SetFieldText("Errors", errors);
            dialog.RunModal();
        });
        // The messages of the failed parse have been shown by now. Those of setting the kept text
        // go to a string of their own and are dropped.
        std::string ignored;
        SetTemplateText(kept, ignored);
        return;
    }
    fTemplateFileName = file->GetFileName();
    SetTitle(fTemplateFileName, fTemplateFileName);
    ReportUnknownLayers();
}

// Compares the layer text of each object loop with the names of the project's layers, by the same
// rule that the expression editor uses to find a loop's layer. It only informs: the loops are not
// changed, and without a layer manager there is nothing to compare.
void AExportDialog::ReportUnknownLayers() {
    if (fLayerManager == nullptr) return;
    std::vector<std::string> unknown;
    for (std::int32_t row = 0; row < fOutline->CountRows(); ++row) {
        const auto* loop = dynamic_cast<ALoopExportItem*>(fOutline->ItemAt(row));
        if (loop == nullptr || loop->Kind() != kLoopObjects) continue;
        const std::string text = loop->SecondaryText();
        bool found = false;
        for (std::int32_t i = 0; i < fLayerManager->CountLayers() && !found; ++i) {
            const ALayer* layer = fLayerManager->GetLayer(i);
            found = layer != nullptr && LayerNamed(layer->GetName(), text);
        }
        // Two loops over the same missing layer add its name once.
        if (!found && std::find(unknown.begin(), unknown.end(), text) == unknown.end()) unknown.push_back(text);
    }
    if (unknown.empty()) return;
    std::string names;
    // The first name gets an opening quote, later ones a comma before it, so A and B read "A",
    // "B".
    for (const std::string& name : unknown) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    InfoAlert("The template loops over objects of layers that this project does not have: " + names +
              ". The loops keep these names.");
}

// ---- the field aids

void AExportDialog::DoBaseName(AOIWidget*, std::intptr_t) {
    // The handler checks the item's class itself, so a click while another kind of row is current
    // does nothing.
    if (dynamic_cast<AFileExportItem*>(CurrentItem()) == nullptr) return;
    InsertFieldText("File", "$BaseName$");
    ReadCurrentPanel();
}

void AExportDialog::DoExprDelimiter(AOIWidget*, std::intptr_t) {
    if (dynamic_cast<AExpressionExportItem*>(CurrentItem()) == nullptr) return;
    auto* field = dynamic_cast<ATextField*>(FindChild("Expr*TField"));
    if (field == nullptr) return;
    std::int32_t start = 0;
    std::int32_t end = 0;
    field->GetSelection(start, end);
    // With characters 2 to 5 selected the ";" goes in at 5, behind the selection, so that the
    // selected expression is kept and ended.
    if (end > start) field->SetInsertPosition(end);
    field->InsertText(";");
    field->Invalidate();
    ReadCurrentPanel();
}

void AExportDialog::DoNumberFormat(AOIWidget*, std::intptr_t) {
    auto* item = dynamic_cast<AFormattedExportItem*>(CurrentItem());
    if (item == nullptr) return;
    // The dialog is filled from the item, not from the panel, so pending typing has to reach the
    // item first.
    ReadCurrentPanel();
    std::int32_t total = 0;
    std::int32_t decimals = 0;
    std::int32_t repeat = 0;
    std::int32_t kind = 0;
    bool accepted = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kModule, kNumberFormatDialog), [&](ADialogBox& dialog) {
        if (ACBoxView* types = dynamic_cast<ACBoxView*>(dialog.FindChild("Type*CBox")); types != nullptr) {
            types->RemoveAllItems();
            // The entries are added in code order, which makes the list index equal to the kind
            // that SelectComboIndex is given and GetComboIndex returns below.
            for (std::intptr_t letter = 0; letter < 4; ++letter) types->AddItem(kKindLetters[letter], letter, -1);
        }
        for (const char* child : {"Multiplyer*TField", "Type*CBox", "TotalDigits*TField", "DecimalDigits*TField"}) {
            // The handler holds the dialog by reference, so it is valid only while this dialog is
            // open.
            const AChildAction changed([&dialog](AOIWidget*, std::intptr_t) { NumberFormatChanged(dialog); });
            dialog.SetChildHandler(child, &dialog, changed, AOIWidget::kChildClick);
        }
        dialog.SetFieldText("Multiplyer", PaddedInteger(item->FormatRepeatCount()));
        dialog.SetFieldText("TotalDigits", PaddedInteger(item->FormatWidth()));
        dialog.SetFieldText("DecimalDigits", PaddedInteger(item->FormatDecimals()));
        dialog.SelectComboIndex("Type", item->FormatKind());
        dialog.SetAreaText("Format", item->FormatSpec());
        dialog.SetAreaText("Sample", item->FormatSample());
        // The handlers answer clicks, so the first state of the decimals field has to be set by
        // hand.
        ShowDecimals(dialog, HasDecimals(item->FormatKind()));
        // The dialog runs again after each invalid entry. The loop ends with a valid format or
        // with any answer but 1, which leaves the lambda with accepted still false and the item
        // untouched.
        for (;;) {
            if (dialog.RunModal() != 1) return;
            // The reads stop at the first field that holds no number, so the values count only
            // when read is true.
            const bool read = dialog.GetFieldInteger("TotalDigits", total) != 0 &&
                              dialog.GetFieldInteger("DecimalDigits", decimals) != 0 &&
                              dialog.GetFieldInteger("Multiplyer", repeat) != 0;
            kind = dialog.GetComboIndex("Type");
            if (IsValidNumberFormat(read, kind, total, decimals)) break;
            InfoAlert("The number format is not valid: every number must be given, and a field of kind F or E must "
                      "be wider than its decimals.");
        }
        accepted = true;
    });
    if (!accepted) return;
    item->SetFormat(kind, total, decimals, repeat);
    item->SetExpressionText(item->Expression().GetText());
    RefreshCurrentRow();
    // The new specification goes into the fields of three panels, which saves asking which of them
    // belongs to the item.
    const std::string spec = item->FormatSpec();
    SetFieldText("ExprFormat", spec);
    SetFieldText("MatrixFormat", spec);
    SetAreaText("ListFormat", spec);
}

void AExportDialog::DoFieldExpression(AOIWidget* child, std::intptr_t) {
    AExportItem* item = CurrentItem();
    if (item == nullptr || child == nullptr) return;
    const std::string button = child->GetName();
    // The first entry with the clicked button's name decides; a name that is not in the table does
    // nothing.
    for (const FieldButton& entry : kFieldButtons) {
        if (button != entry.button) continue;
        EditFieldExpression(entry.field, entry.typed ? ExpressionTypeOf(item) : nullptr);
        ReadCurrentPanel();
        return;
    }
}

// Works out which objects, layer and variables are in reach at the current row, lends the layer
// the dialog's function contexts, and runs the expression editor on the field's text. The caller
// reads the panel afterwards, since only the field is changed here.
void AExportDialog::EditFieldExpression(const std::string& field, ADataHandler* expected) {
    AOutline& rows = *fOutline->GetOutline();
    const std::int32_t current = rows.GetCurrent();
    // The objects and the layer of the innermost loop that names either;
    // the first row is never looked at.
    std::int32_t objectKinds = 16;
    std::string layerText;
    // The climb starts at the current row itself. A row with mask 32 and no layer text ends it
    // with kinds 32 and the dialog's own layer; outer loops are not asked for the missing half.
    for (std::int32_t row = current; row > 0; row = rows.FindParentIndex(row)) {
        AExportItem* item = fOutline->ItemAt(row);
        const std::int32_t mask = item->ObjectKindMask();
        const std::string text = item->SecondaryText();
        if (mask != 0) objectKinds = mask;
        if (!text.empty()) layerText = text;
        if (mask != 0 || !text.empty()) break;
    }
    ALayer* layer = fLayer;
    if (!layerText.empty() && fLayerManager != nullptr) {
        // The search does not stop at a match, so of several layers that fit a "[" text the last
        // one is used. Without a match the dialog's layer stays.
        for (std::int32_t i = 0; i < fLayerManager->CountLayers(); ++i) {
            ALayer* candidate = fLayerManager->GetLayer(i);
            if (candidate != nullptr && LayerNamed(candidate->GetName(), layerText)) layer = candidate;
        }
    }
    // The contexts are made on the first use and kept for later ones. The code below uses
    // fVariables unchecked, so no other context may be added to the dialog before this point has
    // run.
    if (CountFunctionContexts() == 0) {
        fVariables = new AVariableFunCx("Variables (Template)", fLayerManager);
        AddFunctionContext(fVariables);
        AddFunctionContext(new ACntrIntersectFunCx());
    }
    // Only definitions from the current row upwards are added, nearest first, as a line can use
    // just the variables defined before it. Rows whose variable has no name yet are passed over.
    for (std::int32_t row = current; row >= 1; --row) {
        auto* define = dynamic_cast<ADefVarExportItem*>(fOutline->ItemAt(row));
        if (define != nullptr && !define->GetName().empty())
            fVariables->AddValueVariable(define->GetName(), define->ValueTypeCode());
    }
    // The layer's functions come with the template's variables and the
    // contour-intersection functions.
    XFunctionAware* end = layer;
    while (end != nullptr && end->GetParent() != nullptr && end->GetParent() != this) end = end->GetParent();
    // The dialog becomes the parent of the topmost object in the layer's chain, so a function
    // lookup that climbs from the layer ends at the template's contexts.
    if (end != nullptr) end->SetParent(this);

    std::string text;
    GetFieldText(field, text);
    // Selects the text without the blanks and semicolons around it, the last index included: "
    // ;x+1; " gives 2 to 4. Semicolons between expressions stay inside the selection.
    const std::size_t first = text.find_first_not_of(" ;");
    if (first != std::string::npos) {
        const std::size_t last = text.find_last_not_of(" ;");
        SelectFieldRange(field, static_cast<std::int32_t>(first), static_cast<std::int32_t>(last));
    } else {
        // An end one below the start is an empty range behind the text, so the new expression is
        // put at the end of the field.
        SelectFieldRange(field, static_cast<std::int32_t>(text.size()), static_cast<std::int32_t>(text.size()) - 1);
    }
    AExpressionEditRequest request;
    request.text = GetFieldSelection(field);
    request.layers = fLayerManager;
    request.layer = layer;
    request.kinds = objectKinds;
    request.resultHandler = expected;
    if (XDialogServices::RunExpressionEditor(request)) InsertFieldText(field, request.text);
    // Undoes the link made above whether or not the user accepted. The layer outlives the dialog
    // and would otherwise keep a parent that is gone.
    if (end != nullptr) end->SetParent(nullptr);
}
