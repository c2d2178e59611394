// The edits of single layers in the layers dialog: new, remove, duplicate,
// order, current layer, visibility, locks, name, units and type.
#include "dialogs/ALayersDialog.h"

#include "dialogs/ALayersList.h"
#include "dialogs/LayerNumbering.h"
#include "dialogs/LayersDialogTypes.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/Identifiers.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ACBoxView.h"
#include "framework/Alerts.h"
#include "framework/base/AResourceParser.h"
#include "kit/backend/dsply.h"
#include "kit/objects/wgt.h"

#include <utility>

using layersdialog::TypeOf;

namespace {

// Changes the dialog's own copies of the layers, held in fCopies as rows counted from 1, and
// passes the result to the real layers through ApplyAndReload, whose argument is 1 where the
// drawing is affected. A copy reaches its layer through its owner; a copy without one stands for a
// layer still to be made. The button handlers end open cell edits, change the rows, keep fLayerRow
// on the row worked on, apply, and select that row again. Before a layer is removed or loses its
// type, ServedBy and FindReferences look for other layers that depend on it.
constexpr std::int32_t kAll = ALayerInfo::kAllKinds;

// Gives null both for a copy without an owner and for an owner that is not an ALayer, so callers
// test the result before using it.
ALayer* LayerOf(const ALayerInfo& copy) { return dynamic_cast<ALayer*>(copy.GetOwner()); }

// A row without a layer yet counts as empty.
bool IsEmptyLayer(const ALayerInfo& copy) {
    ALayer* layer = LayerOf(copy);
    return layer == nullptr || layer->IsEmpty() != 0;
}

}  // namespace

// The first row that names the layer wins, and a null role in the result means that none does. The
// null test comes first because a copy without a domain layer would otherwise match a null
// argument.
ALayersDialog::ServedLayer ALayersDialog::ServedBy(const ALayer* layer) const {
    if (layer == nullptr) return {};
    for (const auto& other : fCopies) {
        if (other->GetDomainLayer() == layer) return {"Domain", other->GetName()};
        if (other->GetDensityLayer() == layer) return {"Density", other->GetName()};
    }
    return {};
}

// Compares upper-cased names, so "Clay" and "CLAY" collide. Rows count from 1, so an exceptRow of
// 0 leaves no row out, which is what a layer not yet in the list needs.
bool ALayersDialog::IsLayerNameTaken(const std::string& name, std::int32_t exceptRow) const {
    const std::string wanted = UpperCaseKeyword(name);
    for (std::int32_t r = 1; r <= CountRows(); ++r) {
        if (r != exceptRow && UpperCaseKeyword(Row(r).GetName()) == wanted) return true;
    }
    return false;
}

std::string ALayersDialog::GetTypeLabel(std::int32_t row) {
    return fManager->GetTypeDisplayName(Row(row).GetTypeName());
}

std::string ALayersDialog::GetLayerName(std::int32_t row) { return Row(row).GetName(); }

// Gives the copy formulas of its own in place of those it shares with the layer or row it came
// from, with the dialog as their function context. Without this, an edit of the copy's formula
// would change the other one as well.
void ALayersDialog::DetachExpressions(ALayerInfo& copy) {
    ParametersInfoBlock& parameters = copy.GetParameterList();
    for (std::int32_t i = 0; i < parameters.Count(); ++i) {
        const AExpression* shared = parameters[i]->GetExpression();
        if (shared == nullptr) continue;
        auto* own = new AExpression(*shared);
        own->SetFunctionContext(this);
        parameters[i]->SetExpression(own);
    }
}

// ---- current layer, visibility, locks

void ALayersDialog::SetCurrentLayerRow(std::int32_t row) {
    if (row < 1 || row > CountRows()) return;
    // Finds the first marked row and clears later marks, so at most one row stays current. With
    // marks on rows 2 and 5, current becomes 2 and row 5 loses its mark.
    std::int32_t current = 0;
    for (std::int32_t r = 1; r <= CountRows(); ++r) {
        if (Row(r).GetCurrentMark() == 0) continue;
        if (current == 0) {
            current = r;
        } else {
            Row(r).SetCurrentMark(0);
        }
    }
    if (current == row) return;
    // The current layer has to be visible, a rule SetLayerVisible keeps from its side by refusing
    // to hide it. So a hidden row is shown before it gets the mark.
    if (Row(row).IsVisible() == 0) SetLayerVisible(row, 1);
    if (current != 0) Row(current).SetCurrentMark(0);
    Row(row).SetCurrentMark(1);
    fLayersChanged = 1;
    const bool bothEmpty = IsEmptyLayer(Row(row)) && (current == 0 || IsEmptyLayer(Row(current)));
    ApplyAndReload(bothEmpty ? 0 : 1);
}

void ALayersDialog::SetLayerVisible(std::int32_t row, std::int32_t flag) {
    ALayerInfo& copy = Row(row);
    // A request to hide the current layer is dropped without a message; another layer has to
    // become current first.
    if (flag == 0 && copy.GetCurrentMark() != 0) return;
    copy.SetVisible(flag != 0 ? 1 : 0);
    fLayersChanged = 1;
    ApplyAndReload(IsEmptyLayer(copy) ? 0 : 1);
}

void ALayersDialog::SetLayerLock(std::int32_t row, std::int32_t bits) {
    if (!fChangeLockAllowed) return;
    ALayerInfo& copy = Row(row);
    const std::int32_t before = copy.GetLockFlags();
    copy.SetLockFlags(bits);
    if (fLayersList != nullptr) WGT_Inval(fLayersList->GetKitWidget(), nullptr);
    // The exclusive or leaves just the bits that changed. If kLockAllParams was set before and
    // still is, the result is 0 for it and the parameter list needs no rebuilding.
    if (row == fLayerRow && ((before ^ bits) & ALayerInfo::kLockAllParams) != 0) RebuildParameterList();
    UpdateLockButtons();
}

// ---- name and units

void ALayersDialog::SetLayerName(std::int32_t row, const std::string& typed, bool alert, bool rename) {
    std::string name = typed;
    if (!IsValidIdentifier(name)) {
        InfoAlert(layersdialog::InvalidNameAlertText(typed));
        MakeValidIdentifier(name);
    }
    // Tested after the name was made valid, because the replacement can itself collide: "Top-1"
    // turned into "Top_1" may meet a layer of that name. The row itself is left out, so keeping
    // its own name is no duplicate.
    if (IsLayerNameTaken(name, row)) {
        if (alert) InfoAlertResource(kModule, "Dup Name");
        name = NumberedName(name, [&](const std::string& candidate) { return IsLayerNameTaken(candidate, row); });
    }
    ALayerInfo& copy = Row(row);
    const std::string old = copy.GetName();
    if (name == old) return;
    PrepareExpressions();
    bool marked = false;
    const bool hasParameters = copy.CountParameters(kAll) > 0;
    // A row without a layer, such as a fresh duplicate, marks nothing here. With rename false as
    // well, no formula is rewritten, and those that use the old name go on meaning the source
    // layer.
    if (ALayer* layer = LayerOf(copy)) {
        MarkReferences(old, name, {layer});
        if (hasParameters) MarkReferences(old, name, {copy.GetParameterExpression(kAll, 0)});
        marked = true;
    }
    if (rename && hasParameters) {
        std::vector<void*> expressions;
        for (std::int32_t i = 0; i < copy.CountParameters(kAll); ++i)
            expressions.push_back(copy.GetParameterExpression(kAll, i));
        MarkReferences(old, name, expressions);
        marked = true;
    }
    // The marks from both branches are collected first and rewritten in one go, while the copy
    // still has its old name.
    if (marked) RewriteReferences(old, name);
    copy.SetName(name);
    RebuildParameterList();
    RebuildLayerList();
    FillChoiceCombos(false);
    ApplyAndReload(0);
}

void ALayersDialog::SetLayerUnits(std::int32_t row, const std::string& units) {
    ALayerInfo& copy = Row(row);
    if (copy.GetUnits() == units) return;
    copy.SetUnits(units);
    // The first parameter of a contour layer carries the layer's own values, so its units follow
    // the layer's. SetParameterUnits does not apply by itself; the call below does.
    if (TypeOf(copy).IsContour() && copy.CountParameters(kAll) > 0) SetParameterUnits(units, 0, row);
    ApplyAndReload(IsEmptyLayer(copy) ? 0 : 1);
}

// ---- type

bool ALayersDialog::CanChangeType(std::int32_t row, bool strict) {
    const ALayerInfo& copy = Row(row);
    // Strict accepts a marked copy and nothing else. Otherwise contour layers that are not
    // domains, and data layers, qualify without the mark too.
    if (strict) return copy.GetMark() != 0;
    const TypeOf type(copy);
    return copy.GetMark() != 0 || (type.IsContour() && !type.IsDomain()) || type.IsData();
}

// Returns 0 with the layer untouched when it serves as a domain or density, or when the user
// declines, and 1 once the type is changed. Refusals and questions come first because the steps
// after them take the old layer out of the project.
int ALayersDialog::ChangeLayerType(std::int32_t row, const std::string& typeName) {
    EndCellEdits();
    ALayer* layer = LayerOf(Row(row));
    if (const ServedLayer served = ServedBy(layer); served.role != nullptr) {
        InfoAlert(std::string("Sorry, you can't change this layer's type since it is marked as the ") + served.role +
                  " of layer \"" + served.name + "\"...");
        return 0;
    }
    const std::string name = Row(row).GetName();
    std::string question;
    if (layer != nullptr && layer->IsEmpty() == 0)
        question = "This layer is not empty, changing the layer type will clear it.\n";
    if (layer != nullptr && FindReferences(name, layer, false, true)) {
        const std::string used =
            "This layer is used by another layer, changing the layer type might cause unpredictable behavior.\n";
        // With both reasons the question becomes a list of two starred lines, "* This layer is not
        // empty..." and "* This layer is used...", followed by "Do you want to continue?". A
        // single reason stands without a star.
        question = question.empty() ? used : "* " + question + "* " + used;
    }
    if (!question.empty() && !WarningAlert(question + "Do you want to continue?")) return 0;
    ALayerInfo& copy = Row(row);
    if (layer != nullptr) {
        FindReferences(name, layer, true, true);
        // The old type has to be read here, before SetTypeName below replaces it on the copy.
        const TypeOf old(copy);
        if ((old.IsContour() || old.IsData()) && layer->AnyParameterHasOverrideValues() != 0)
            layer->ClearAllOverrideValues();
        fManager->RemoveLayer(layer, name, 0, 0);
    }
    copy.SetTypeName(typeName);
    const TypeOf type(copy);
    copy.SetValueSource(type.IsInterpolated() ? 1 : 0);
    // The old layer goes with its expressions at the next apply.
    DetachExpressions(copy);
    // Without an owner the row counts as a layer not made yet, so the old layer, already removed
    // above, is no longer reached through it.
    copy.SetOwner(nullptr);
    if (type.IsContour() && copy.CountParameters(kAll) == 0) AddLayerParameter(copy, 0, name, copy.GetUnits());
    if (type.IsData()) {
        ParametersInfoBlock& parameters = copy.GetParameterList();
        for (std::int32_t i = 0; i < parameters.Count(); ++i) {
            if (!parameters[i]->MatchesKind(kLayerKind)) continue;
            // The formula's tree was built under the former value type, so it is discarded
            // together with the change of handler.
            parameters[i]->SetHandler(expr::RealHandler());
            if (AExpression* expression = parameters[i]->GetExpression()) expression->DiscardTree();
        }
    }
    RebuildLayerList();
    // Refilled before the combos are read below: their selected entries supply the domain and
    // density layers, and the choices depend on the layers' types.
    FillChoiceCombos(false);
    if (type.IsMesh() || type.IsGrid()) {
        ACBoxView* domains = ComboChild("Geographic");
        ACBoxView* densities = ComboChild("Density");
        copy.SetDomainLayer(domains != nullptr && domains->GetItemCount() > 0
                                ? reinterpret_cast<XLayerInfoOwner*>(GetComboClientData("Geographic"))
                                : nullptr);
        copy.SetDensityLayer(densities != nullptr && densities->GetItemCount() > 0
                                 ? reinterpret_cast<XLayerInfoOwner*>(GetComboClientData("Density"))
                                 : nullptr);
    } else if (type.IsContour()) {
        const int index = GetComboIndex("ContourAlgs");
        // An index outside the list of methods, such as -1 for no selection, falls back to
        // kNearest.
        copy.SetInterpretationMethod(index >= 0 && index <= ALayerInfo::kInterpolate ? index : ALayerInfo::kNearest);
    }
    // A domain's first parameter holds its density. This also renames the parameter that was added
    // above under the layer's name when a contour type had none.
    if (type.IsDomain() && copy.CountParameters(kAll) > 0) {
        copy.SetParameterName(kAll, "Density", 0, 0);
        copy.SetUnits("Density");
    }
    const bool hasParameters = copy.CountParameters(kAll) > 0;
    SetButton(layersdialog::kNewParamButton, true);
    SetButton(layersdialog::kMultipleAddButton, !type.IsData());
    SetButton(layersdialog::kRemoveParamButton, hasParameters);
    SetButton(layersdialog::kDuplicateParamButton, hasParameters);
    SetButton(layersdialog::kUpParamButton, false);
    SetButton(layersdialog::kDownParamButton, false);
    ApplyAndReload(0);
    if (row == fLayerRow) SelectLayerRow(row);
    return 1;
}

// ---- buttons

void ALayersDialog::DoNewLayer(AOIWidget*, std::intptr_t) {
    EndCellEdits();
    const std::string name =
        FirstFreeName("New Layer", [&](const std::string& candidate) { return IsLayerNameTaken(candidate, 0); });
    std::unique_ptr<ALayerInfo> copy = ALayerInfo::ForType("Information", nullptr);
    copy->SetName(name);
    copy->SetUnits("Units");
    AddLayerParameter(*copy, 0, name, "Units");
    // Inserting at index fLayerRow puts the new row right below the selected one: with row 2
    // selected it goes to index 2, which is row 3, and fLayerRow moves there.
    const auto at = fCopies.begin() + fLayerRow;
    fCopies.insert(at, std::move(copy));
    ++fLayerRow;
    ApplyAndReload(0);
    AfterRowsChanged();
    SelectLayerRow(fLayerRow);
}

void ALayersDialog::DoRemoveLayer(AOIWidget*, std::intptr_t) {
    EndCellEdits();
    const std::int32_t row = fLayerRow;
    const bool wasCurrent = Row(row).GetCurrentMark() != 0;
    std::int32_t neighbour = -1;
    if (wasCurrent) {
        // The manager counts layers from 0 and the rows count from 1, hence row - 1 here and
        // neighbour + 1 below. Without a layer to take over as current, the removal is refused
        // before anything has changed.
        neighbour = fManager->FindSelectableLayer(row - 1, 0, 0);
        if (neighbour < 0) {
            DSPLY_Beep();
            return;
        }
    }
    ALayer* layer = LayerOf(Row(row));
    if (layer != nullptr) {
        if (const ServedLayer served = ServedBy(layer); served.role != nullptr) {
            InfoAlert(std::string("Sorry, this layer is marked as the ") + served.role + " of layer \"" + served.name +
                      "\" and can't be removed...");
            return;
        }
        const std::string name = Row(row).GetName();
        if (FindReferences(name, layer, false, true)) {
            if (!WarningAlert("Caution, this layer is used in another layer's expression, are you sure you want to "
                              "remove it?"))
                return;
            FindReferences(name, layer, true, true);
        }
    }
    // The mark moves while the row still exists. This applies and reloads the rows, so the layer
    // is looked up afresh below instead of reusing the earlier pointer.
    if (wasCurrent) SetCurrentLayerRow(neighbour + 1);
    if (ALayer* still = LayerOf(Row(row))) fManager->RemoveLayer(still, Row(row).GetName(), 0, 0);
    fCopies.erase(fCopies.begin() + (row - 1));
    if (fLayerRow > CountRows()) fLayerRow = CountRows();
    fLayersChanged = 1;
    const bool redraw = wasCurrent || !IsEmptyLayer(Row(fLayerRow));
    ApplyAndReload(redraw ? 1 : 0);
    AfterRowsChanged();
    SelectLayerRow(fLayerRow);
}

void ALayersDialog::DoDuplicateLayer(AOIWidget*, std::intptr_t) {
    EndCellEdits();
    const std::int32_t source = fLayerRow;
    auto copy = std::make_unique<ALayerInfo>(Row(source));
    // The copied record still points at the source's layer; without this reset two rows would
    // stand for one layer.
    copy->SetOwner(nullptr);
    // The source stays current.
    copy->SetCurrentMark(0);
    const TypeOf type(*copy);
    if (type.IsData()) {
        copy->GetParameterList().DeleteAll();
    } else {
        DetachExpressions(*copy);
    }
    // Has to be found out before the duplicate gets its new name, since afterwards the two names
    // differ in any case.
    const bool followsName = type.IsInterpolated() && copy->CountParameters(kAll) > 0 &&
                             copy->GetParameterName(kAll, 0) == copy->GetName();
    fCopies.insert(fCopies.begin() + source, std::move(copy));
    const std::int32_t row = source + 1;
    fLayerRow = row;
    // Passing the duplicate its present name makes SetLayerName find the source's equal name and
    // number this one, without the duplicate-name alert. fLayerRow already points at the new row,
    // because the lists are rebuilt in there.
    SetLayerName(row, Row(row).GetName(), false, false);
    if (type.IsContour() && followsName) SetParameterName(Row(row).GetName(), 0, row, false, false);
    ApplyAndReload(0);
    AfterRowsChanged();
    SelectLayerRow(row);
}

void ALayersDialog::MoveLayerRow(int step) {
    EndCellEdits();
    const std::int32_t row = fLayerRow;
    const std::int32_t to = row + step;
    // At either end nothing moves: row 1 with step -1 would give 0.
    if (to < 1 || to > CountRows()) return;
    std::swap(fCopies[static_cast<std::size_t>(row - 1)], fCopies[static_cast<std::size_t>(to - 1)]);
    fLayerRow = to;
    ApplyAndReload(IsEmptyLayer(Row(fLayerRow)) ? 0 : 1);
    AfterRowsChanged();
    SelectLayerRow(fLayerRow);
}

void ALayersDialog::DoLayerUp(AOIWidget*, std::intptr_t) { MoveLayerRow(-1); }

void ALayersDialog::DoLayerDown(AOIWidget*, std::intptr_t) { MoveLayerRow(1); }
