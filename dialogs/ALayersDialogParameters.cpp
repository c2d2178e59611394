// The parameters of the layer row's copy in the layers dialog: selection and
// buttons, names, units, locks, value types, kinds, new, remove, duplicate,
// order, and the parameters added from other layers at once.
#include "dialogs/ALayersDialog.h"

#include "dialogs/ALayerParamsList.h"
#include "dialogs/LayerNumbering.h"
#include "dialogs/LayersDialogTypes.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/Identifiers.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "framework/base/AResourceParser.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"

#include <algorithm>

using layersdialog::TypeOf;

namespace {

// Edits the parameters in the copy of the selected layer, or of a row the caller names, where a
// row of 0 means the selected one. List rows p count from 1 and the copy's indexes from 0, so p -
// 1 converts between them. The buttons change the copy, rebuild the list and select a row again;
// the selection sets fParameterKind, which the next inserted parameter takes. Which buttons are
// usable follows from position and type first and from locks second. Multiple add turns the other
// layers' parameters into a flat list of rows and adds the chosen ones as formulas that refer to
// their source.
constexpr std::int32_t kAll = ALayerInfo::kAllKinds;
constexpr std::int32_t kElementKind = AParameterInfo::kElementKind;
constexpr std::int32_t kBlockKind = AParameterInfo::kBlockKind;

constexpr const char* kLayerKindFailure =
    "Parameter's value is not a valid expression any more, probably one or more functions do not correspond with "
    "the new type.\nPlease re-check the expression's syntax.";
constexpr const char* kCellKindFailure =
    "The parameter's value is not a valid expression any more, probably one or more functions do not correspond "
    "with the new type.\nPlease re-check the expression's syntax.";
constexpr const char* kRemoveWarning =
    "Caution, this parameter is used in another layer's expression, are you sure you want to remove it?";

std::int32_t CountAll(const ALayerInfo& copy) { return copy.CountParameters(kAll); }

}  // namespace

// Callers pass the text as it was typed and call MakeValidIdentifier right after, which does the
// replacement the message reports.
std::string layersdialog::InvalidNameAlertText(const std::string& typed) {
    return "The name '" + typed +
           "' cannot be used in a calculation because it begins with a digit or contains '+', '-', '*', '/' etc. "
           "Those characters were replaced by underscore ('_').";
}

// ---- selection and buttons

void ALayersDialog::ShowKindButtons(std::int32_t kind) {
    SetButtonSelected("LayerParams", (kind & kLayerKind) != 0 ? 1 : 0);
    // Element and block parameters share one button, so either bit lights it.
    SetButtonSelected("ElementParams", (kind & (kElementKind | kBlockKind)) != 0 ? 1 : 0);
    SetButtonSelected("NodeParams", (kind & kNodeKind) != 0 ? 1 : 0);
    for (const char* button : {layersdialog::kLayerParamsButton, layersdialog::kElementParamsButton,
                               layersdialog::kNodeParamsButton})
        InvalidateChild(button);
}

namespace {

// What the position of parameter row p (from 1; outside the list: none) of
// n allows: parameter 1 of a domain carries the density, stays first and
// stays.
struct ParameterRowMoves {
    bool remove = false;
    bool up = false;
    bool down = false;
};

// In a domain with three parameters, row 1 allows nothing, row 2 can be removed or moved down but
// not up into the density's place, and row 3 can be removed or moved up. A row outside 1 to n
// allows nothing, which covers an empty list and no selection.
ParameterRowMoves MovesOf(std::int32_t p, std::int32_t n, bool domain) {
    ParameterRowMoves moves;
    if (p < 1 || p > n || (p == 1 && domain)) return moves;
    moves.remove = true;
    // A single parameter has no neighbour to change places with, so it can just be removed.
    if (n == 1) return moves;
    if (p == 2 && domain) {
        moves.down = n != 2;
    } else if (p == 1) {
        moves.down = true;
    } else {
        moves.up = true;
        moves.down = p != n;
    }
    return moves;
}

}  // namespace

void ALayersDialog::SelectParameterRow(std::int32_t row) {
    // Stored even when it lies outside the list; the other methods test the range and take such a
    // row as no selection.
    fParameterRow = row;
    if (AListBox* list = GetParamsList()) LBOX_AllUnselect(list->GetKitWidget());
    const ALayerInfo& copy = Row(fLayerRow);
    const std::int32_t n = CountAll(copy);
    if (row < 1 || row > n) {
        // With no parameter selected the kind falls back to the layer kind, and a parameter
        // inserted next gets it.
        fParameterKind = kLayerKind;
    } else {
        SelectRowOf(GetParamsList(), row, 2);
        FocusChild(layersdialog::kParametersList);
        fParameterKind = copy.GetParameterKind(row - 1);
    }
    ShowKindButtons(fParameterKind);
    // The order matters: this call looks at position and type alone, and UpdateParameterButtons
    // then switches off what the locks forbid. The other way round, locked buttons would be
    // enabled again.
    ShowParameterRowButtons();
    UpdateParameterButtons();
}

void ALayersDialog::ShowParameterRowButtons() {
    const ALayerInfo& copy = Row(fLayerRow);
    const TypeOf type(copy);
    const ParameterRowMoves moves = MovesOf(fParameterRow, CountAll(copy), type.IsDomain());
    SetButton(layersdialog::kRemoveParamButton, moves.remove);
    SetButton(layersdialog::kUpParamButton, moves.up);
    SetButton(layersdialog::kDownParamButton, moves.down);
    SetButton(layersdialog::kDuplicateParamButton, fParameterRow >= 1 && !type.IsData());
    SetButton(layersdialog::kNewParamButton, true);
    SetButton(layersdialog::kMultipleAddButton, !type.IsData());
}

void ALayersDialog::UpdateParameterButtons() {
    const ALayerInfo& copy = Row(fLayerRow);
    // A lock on the whole parameter list outranks the single parameters' locks, so their buttons
    // go off together and nothing below can enable one.
    if ((copy.GetLockFlags() & ALayerInfo::kLockAllParams) != 0) {
        for (const char* button : layersdialog::kParameterButtons) SetButton(button, false);
        return;
    }
    const std::int32_t n = CountAll(copy);
    // Without a selected parameter there are no lock bits to respect, so the kind buttons stay
    // usable and choose the kind for the next new parameter.
    const std::int32_t locks =
        fParameterRow >= 1 && fParameterRow <= n ? copy.GetParameterLockFlags(kAll, fParameterRow - 1) : 0;
    // A parameter that its row keeps (parameter 1 of a domain) stays too.
    const bool removable = MovesOf(fParameterRow, n, TypeOf(copy).IsDomain()).remove;
    SetButton(layersdialog::kRemoveParamButton, removable && (locks & AParameterInfo::kInhibitDelete) == 0);
    const bool kindFree = (locks & AParameterInfo::kLockKind) == 0;
    for (const char* button : {layersdialog::kLayerParamsButton, layersdialog::kElementParamsButton,
                               layersdialog::kNodeParamsButton})
        SetButton(button, kindFree);
}

// ---- one parameter

bool ALayersDialog::IsParameterNameTaken(std::int32_t row, const std::string& name, std::int32_t except) {
    return Row(RowOf(row)).FindOtherParameterNamed(name, except) != 0;
}

std::string ALayersDialog::GetParameterName(std::int32_t index, std::int32_t row) {
    return Row(RowOf(row)).GetParameterName(kAll, index);
}

void ALayersDialog::SetParameterName(const std::string& typed, std::int32_t index, std::int32_t row, bool rename,
                                     bool alert) {
    const std::int32_t r = RowOf(row);
    std::string name = typed;
    // Cuts trailing spaces: in "Rate  " the last other character is at 3, so the text is erased
    // from 4. For blank text the search gives npos, and npos + 1 wraps to 0, which empties the
    // name.
    name.erase(name.find_last_not_of(' ') + 1);
    if (!IsValidIdentifier(name)) {
        InfoAlert(layersdialog::InvalidNameAlertText(typed));
        MakeValidIdentifier(name);
    }
    // Comes after the correction above, since a corrected name can equal another parameter's. The
    // parameter's own index is left out of the comparison, also for the numbered candidates.
    if (IsParameterNameTaken(r, name, index)) {
        if (alert) InfoAlertResource(kModule, "Dup Name");
        name = NumberedName(name,
                            [&](const std::string& candidate) { return IsParameterNameTaken(r, candidate, index); });
    }
    ALayerInfo& copy = Row(r);
    const std::string old = copy.GetParameterName(kAll, index);
    if (name == old) return;
    // A freshly added parameter passes false: its first name may belong to another parameter, and
    // formulas using that name have to go on meaning the other one.
    if (rename) {
        PrepareExpressions();
        MarkReferences(old, name, {copy.GetParameterExpression(kAll, index)});
        RewriteReferences(old, name);
    }
    copy.SetParameterName(kAll, name, index, 0);
    ApplyAndReload(0);
    RebuildParameterList();
}

// Changes the copy and redraws the list but does not apply; SetLayerUnits, for one, applies after
// calling this.
void ALayersDialog::SetParameterUnits(const std::string& units, std::int32_t index, std::int32_t row) {
    ALayerInfo& copy = Row(RowOf(row));
    if (copy.GetParameterUnits(kAll, index) == units) return;
    copy.SetParameterUnits(kAll, units, index);
    if (fParamsList != nullptr) WGT_Inval(fParamsList->GetKitWidget(), nullptr);
}

std::string ALayersDialog::GetParameterUnitsText(std::int32_t index, std::int32_t row) {
    const ALayerInfo& copy = Row(RowOf(row));
    return TypeOf(copy).IsData() ? std::string() : copy.GetParameterUnits(kAll, index);
}

void ALayersDialog::SetParameterLock(std::int32_t bits, std::int32_t index, std::int32_t row) {
    ALayerInfo& copy = Row(RowOf(row));
    if (copy.GetParameterLockFlags(kAll, index) == bits) return;
    copy.SetParameterLockFlags(kAll, bits, index);
    if (fParamsList != nullptr) WGT_Inval(fParamsList->GetKitWidget(), nullptr);
    UpdateParameterButtons();
}

std::int32_t ALayersDialog::GetParameterLock(std::int32_t index, std::int32_t row) {
    return Row(RowOf(row)).GetParameterLockFlags(kAll, index);
}

// Formulas in all rows that mention the parameter may hold a tree built for its former value type,
// so those trees are discarded before the new handler is set. Both texts are upper-cased, so the
// case in which a formula writes the name does not matter.
void ALayersDialog::SetParameterValueType(ADataHandler* handler, std::int32_t index, std::int32_t row) {
    ALayerInfo& copy = Row(RowOf(row));
    // A plain test of the text: a parameter Rate also touches "Rates".
    const std::string name = UpperCaseKeyword(copy.GetParameterName(kAll, index));
    for (const auto& each : fCopies) {
        ParametersInfoBlock& parameters = each->GetParameterList();
        for (std::int32_t i = 0; i < parameters.Count(); ++i) {
            AExpression* expression = parameters[i]->GetExpression();
            if (expression != nullptr && UpperCaseKeyword(expression->Text()).find(name) != std::string::npos)
                expression->DiscardTree();
        }
    }
    copy.SetParameterHandler(kAll, handler, index);
}

// Makes the dialog the function context of the parameter's formula. The methods here that insert
// or duplicate a parameter call it afterwards; a parameter without a formula is left alone.
void ALayersDialog::TakeParameter(ALayerInfo& copy, std::int32_t index) {
    if (AExpression* expression = copy.GetParameterExpression(kAll, index)) expression->SetFunctionContext(this);
}

// Inserts behind the given index, so -1 means the front. With index 1 the new parameter lands at
// 2.
void ALayersDialog::InsertParameter(std::int32_t index, const std::string& name, std::int32_t row) {
    ALayerInfo& copy = Row(RowOf(row));
    copy.InsertParameter(fParameterKind, index, name);
    // The clamp keeps the index inside the list when the given one lay past the end. At least one
    // parameter exists at this point, so the upper bound is not below 0.
    TakeParameter(copy, std::clamp(index + 1, 0, CountAll(copy) - 1));
}

void ALayersDialog::AddLayerParameter(ALayerInfo& copy, std::int32_t at, const std::string& name,
                                      const std::string& units) {
    // Here "at" is the place the parameter ends up in, while the copy inserts behind an index,
    // hence at - 1; 0 becomes -1, the front. The kind is fixed to the layer kind whatever
    // fParameterKind says, and the copy comes by reference because a new layer's copy is not a row
    // yet.
    copy.InsertParameter(kLayerKind, at - 1, name);
    copy.SetParameterUnits(kAll, units, at);
    TakeParameter(copy, at);
}

void ALayersDialog::RemoveParameterOf(ALayerInfo& copy, std::int32_t index) {
    ParametersInfoBlock& parameters = copy.GetParameterList();
    // Handed over before RemoveAt, after which this index would mean the next parameter or none.
    fRemovedParameters.emplace_back(parameters[index]);
    parameters.RemoveAt(index);
}

void ALayersDialog::RemoveParameterAt(std::int32_t index, std::int32_t row) {
    RemoveParameterOf(Row(RowOf(row)), index);
}

void ALayersDialog::DuplicateParameterAt(std::int32_t index, std::int32_t row) {
    ALayerInfo& copy = Row(RowOf(row));
    copy.DuplicateParameter(index);
    // The duplicate sits directly behind its source, so it is the one that needs the dialog as its
    // function context.
    TakeParameter(copy, index + 1);
}

// ---- buttons

void ALayersDialog::DoNewParameter(AOIWidget*, std::intptr_t) {
    EndCellEdits();
    const std::int32_t old = fParameterRow;
    const std::string name = FirstFreeName(
        "New Parameter", [&](const std::string& candidate) { return IsParameterNameTaken(0, candidate, -1); });
    // Row old has index old - 1, so the new parameter follows the selected one: with row 2
    // selected it lands at index 2, which is row 3. Without a selection the index is -1 and it
    // goes to the front.
    InsertParameter(old - 1, name, 0);
    RebuildParameterList();
    SelectParameterRow(std::min(old + 1, CountAll(Row(fLayerRow))));
    FillChoiceCombos(false);
    SetButton(layersdialog::kRemoveParamButton, true);
    ApplyAndReload(0);
    // Runs last so that the locks overrule the remove button that was just enabled.
    UpdateParameterButtons();
    FocusChild(layersdialog::kParametersList);
}

void ALayersDialog::DoRemoveParameter(AOIWidget*, std::intptr_t) {
    EndCellEdits();
    ALayerInfo& copy = Row(fLayerRow);
    const std::int32_t p = fParameterRow;
    if (!MovesOf(p, CountAll(copy), TypeOf(copy).IsDomain()).remove) return;
    const std::string name = copy.GetParameterName(kAll, p - 1);
    AExpression* expression = copy.GetParameterExpression(kAll, p - 1);
    // The first pass, with false as the third argument, finds out whether to warn; the pass with
    // true waits until the user has agreed. Both need the name and formula, so they run before the
    // parameter leaves the list.
    if (FindReferences(name, expression, false, false)) {
        if (!WarningAlert(kRemoveWarning)) return;
        FindReferences(name, expression, true, false);
    }
    RemoveParameterOf(copy, p - 1);
    RebuildParameterList();
    // The selection stays at the same place, now held by the next parameter. Removing row 4 of 4
    // selects row 3, and removing a lone parameter gives 0, no selection.
    SelectParameterRow(std::min(p, CountAll(copy)));
    FillChoiceCombos(false);
    ApplyAndReload(0);
    FocusChild(layersdialog::kParametersList);
}

void ALayersDialog::DoDuplicateParameter(AOIWidget*, std::intptr_t) {
    EndCellEdits();
    const std::int32_t p = fParameterRow;
    if (p < 1 || p > CountAll(Row(fLayerRow))) return;
    ApplyAndReload(0);
    DuplicateParameterAt(p - 1, 0);
    RebuildParameterList();
    SelectParameterRow(p + 1);
    // With p = 2 the source has index 1 and the duplicate index 2, which is p itself. Setting its
    // present name again makes the duplicate test number it, without an alert and without touching
    // formulas that use the source's name.
    SetParameterName(GetParameterName(p, 0), p, 0, false, false);
    SetButton(layersdialog::kRemoveParamButton, true);
    FillChoiceCombos(false);
    ApplyAndReload(0);
    FocusChild(layersdialog::kParametersList);
}

void ALayersDialog::MoveParameterRow(int step) {
    ALayerInfo& copy = Row(fLayerRow);
    const std::int32_t p = fParameterRow;
    const ParameterRowMoves moves = MovesOf(p, CountAll(copy), TypeOf(copy).IsDomain());
    // Tested here as well as for the buttons, so a move past either end, or into the first place
    // of a domain, does nothing.
    if (!(step < 0 ? moves.up : moves.down)) return;
    EndCellEdits();
    // For row 3 and step -1 this exchanges indexes 2 and 1, and the selection follows the
    // parameter to row 2.
    copy.GetParameterList().Swap(p - 1, p - 1 + step);
    RebuildParameterList();
    SelectParameterRow(p + step);
}

void ALayersDialog::DoParameterUp(AOIWidget*, std::intptr_t) { MoveParameterRow(-1); }

void ALayersDialog::DoParameterDown(AOIWidget*, std::intptr_t) { MoveParameterRow(1); }

// With a parameter selected, its formula has to be valid under the new kind before the kind is
// stored. With none selected, the kind is just remembered for the next inserted parameter.
void ALayersDialog::KindButton(std::int32_t kind, const char* failure) {
    ALayerInfo& copy = Row(fLayerRow);
    const std::int32_t p = fParameterRow;
    const bool onParameter = p >= 1 && p <= CountAll(copy);
    if (onParameter) {
        AExpression* expression = copy.GetParameterExpression(kAll, p - 1);
        std::string message;
        if (expression != nullptr) {
            // Discarded first so that the check under the new kind does not rest on a tree built
            // under the old one.
            expression->DiscardTree();
            if (expression->Validate(message, kind, 0) == 0) {
                InfoAlert(failure);
                // The refused kind is not stored, so the buttons go back to the one still in
                // force.
                ShowKindButtons(fParameterKind);
                return;
            }
        }
    }
    fParameterKind = kind;
    if (onParameter) copy.SetParameterKind(kind, p - 1);
    ShowKindButtons(kind);
}

void ALayersDialog::DoLayerParams(AOIWidget*, std::intptr_t) { KindButton(kLayerKind, kLayerKindFailure); }

void ALayersDialog::DoElementParams(AOIWidget*, std::intptr_t) {
    KindButton(TypeOf(Row(fLayerRow)).IsMesh() ? kElementKind : kBlockKind, kCellKindFailure);
}

void ALayersDialog::DoNodeParams(AOIWidget*, std::intptr_t) { KindButton(kNodeKind, kCellKindFailure); }

// ---- multiple add

std::vector<AMultiAddRow> ALayersDialog::MultiAddRows() {
    std::vector<AMultiAddRow> rows;
    for (std::int32_t r = 1; r <= CountRows(); ++r) {
        const ALayerInfo& copy = Row(r);
        const std::int32_t n = CountAll(copy);
        if (r == fLayerRow || !TypeOf(copy).HasParameters() || n == 0) continue;
        rows.push_back({copy.GetName(), true, "L", false});
        for (std::int32_t i = 0; i < n; ++i)
            rows.push_back({" " + copy.GetParameterName(kAll, i), false, GetParameterUnitsText(i, r), false});
    }
    return rows;
}

// Walks the rows with two pieces of state: source is the row of the last heading met, and count
// the number of the current parameter within it, from 1. Unselected parameters are counted too,
// since count - 1 is the index into the source.
void ALayersDialog::AddParametersFromRows(const std::vector<AMultiAddRow>& rows) {
    const std::int32_t old = fParameterRow;
    if (kit::Window* window = GetKitWindow()) WGT_UseWaitCursor(window);
    std::int32_t source = 0;  // the source's row; 0 before the first layer row
    std::int32_t count = 0;
    for (const AMultiAddRow& row : rows) {
        if (row.isLayer) {
            // The headings follow the layers' order, so the search can go on from the previous
            // source instead of row 1.
            for (std::int32_t r = std::max(source, 1); r <= CountRows(); ++r) {
                if (Row(r).GetName() == row.text) {
                    source = r;
                    break;
                }
            }
            count = 1;
            continue;
        }
        if (row.selected && source >= 1) {
            const ALayerInfo& from = Row(source);
            ALayerInfo& to = Row(fLayerRow);
            const std::string name = row.text.substr(1);
            // The first parameter of a contour layer is referred to by the layer's name alone,
            // "Clay"; others need both names, as in "Clay.Rate".
            const bool named = count == 1 && TypeOf(from).IsContour();
            const std::string value = named ? from.GetName() : from.GetName() + "." + name;
            // Appends at the end: with three parameters there, at is 3, InsertParameter gets 2,
            // the last index, and the new one lands at 3. Its kind is the one in fParameterKind.
            const std::int32_t at = CountAll(to);
            InsertParameter(at - 1, name, 0);
            to.SetParameterUnits(kAll, row.units, at);
            to.SetParameterText(kAll, value, at);
            AParameterInfo* added = to.GetParameter(kAll, at);
            // The new parameter takes the source layer's tags first and then those of the source
            // parameter.
            for (std::int32_t t = 0; t < from.TagNames().Count(); ++t)
                added->AddTag(from.TagNames()[t], from.TagValues()[t]);
            if (const AParameterInfo* parameter = from.GetParameter(kAll, count - 1)) {
                for (std::int32_t t = 0; t < parameter->TagNames().Count(); ++t)
                    added->AddTag(parameter->TagNames()[t], parameter->TagValues()[t]);
            }
            // A name already used in this layer gets a number here, without an alert. The formula
            // set above refers to the source and does not depend on this name.
            SetParameterName(name, at, 0, false, false);
        }
        ++count;
    }
    FillChoiceCombos(false);
    ApplyAndReload(0);
    FocusChild(layersdialog::kParametersList);
    RebuildParameterList();
    const std::int32_t n = CountAll(Row(fLayerRow));
    // Additions go to the end, so an earlier selection still means the same parameter. Without one
    // the first row is selected, or 0 if the list is empty.
    SelectParameterRow(old >= 1 ? old : (n > 0 ? 1 : 0));
}

// Selecting a layer's heading stands for selecting all its parameters. With rows Clay, Rate,
// Depth, Sand and current 0, the heading is cleared, Rate and Depth are selected, and the loop
// stops at Sand. Here current counts from 0.
void ALayersDialog::MultiAddSelectionChanged(std::vector<AMultiAddRow>& rows, std::size_t current) {
    if (current >= rows.size() || !rows[current].selected || !rows[current].isLayer) return;
    rows[current].selected = false;
    for (std::size_t r = current + 1; r < rows.size() && !rows[r].isLayer; ++r) rows[r].selected = true;
}

void ALayersDialog::MultiAddListClicked(AOIWidget* child, std::intptr_t) {
    if (fMultiAddRows == nullptr || child == nullptr) return;
    std::vector<AMultiAddRow>& rows = *fMultiAddRows;
    kit::Widget* list = child->GetKitWidget();
    // Remembered before the loops because LBOX_GoColRow moves the list's current cell; it is put
    // back at the end.
    const int current = LBOX_CurQueryCell(list).row;
    const int count = std::min(LBOX_GetUsedRows(list), static_cast<int>(rows.size()));
    // Reads the list's selection into the rows so that the heading rule can work on them; the
    // second loop writes the outcome back to the list.
    for (int r = 1; r <= count; ++r) {
        LBOX_GoColRow(list, 1, r);
        rows[static_cast<std::size_t>(r - 1)].selected = LBOX_IsCurSelected(list);
    }
    if (current >= 1) MultiAddSelectionChanged(rows, static_cast<std::size_t>(current - 1));
    for (int r = 1; r <= count; ++r) {
        LBOX_GoColRow(list, 1, r);
        if (rows[static_cast<std::size_t>(r - 1)].selected) {
            LBOX_CurSelect(list);
        } else {
            LBOX_CurUnselect(list);
        }
    }
    if (current >= 1) LBOX_GoColRow(list, 1, current);
    WGT_Inval(list, nullptr);
}

void ALayersDialog::DoMultipleAdd(AOIWidget*, std::intptr_t) {
    std::vector<AMultiAddRow> rows = MultiAddRows();
    auto* dialog = new ADialogBox(nullptr, 0, kModule, kMultipleAddDialog);
    int answer = 0;
    // The list's clicks read the rows while the dialog runs.
    struct RowsShown {
        // A reference to fMultiAddRows itself, so the destructor sets the member to null on every
        // way out, an exception included. The rows are local to this method, and a pointer left
        // behind would dangle.
        std::vector<AMultiAddRow>*& shown;
        ~RowsShown() { shown = nullptr; }
    } shown{fMultiAddRows};
    fMultiAddRows = &rows;
    dialog->SetChildHandler(layersdialog::kMultiAddList, this, &ALayersDialog::MultiAddListClicked,
                            AOIWidget::kChildClick);
    WithOpenDialog(*dialog, [&](ADialogBox& open) {
        std::vector<std::string> texts;
        for (const AMultiAddRow& row : rows) texts.push_back(row.text);
        open.SetListStrings("Parameters", texts);
        if (AOIWidget* list = open.FindChild(layersdialog::kMultiAddList)) {
            // Each layer's own row in the title font.
            const AFont title("CommonResources", "fStdTitleFont");
            kit::CellContext context;
            context.font = title.Get();
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const int row = static_cast<int>(r) + 1;
                if (rows[r].isLayer) LBOX_SetCellRangeCx(list->GetKitWidget(), {1, row}, {1, row}, context);
            }
        }
        answer = open.RunModal();
        if (answer == 1) {
            // The selection is taken from the list itself once the dialog is accepted.
            // NextSelectedRow moves r on to the next selected row, counted from 1, so the loop has
            // no step of its own.
            for (AMultiAddRow& row : rows) row.selected = false;
            for (int r = 0; open.NextSelectedRow("Parameters", r) != 0;)
                rows[static_cast<std::size_t>(r - 1)].selected = true;
        }
    });
    // Any other answer clears the selection, so the call below adds nothing and just refreshes the
    // dialog.
    if (answer != 1) {
        for (AMultiAddRow& row : rows) row.selected = false;
    }
    AddParametersFromRows(rows);
}
