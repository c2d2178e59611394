// The override values of selected objects edited in the parameter-values
// dialog: the rows of the parameters that apply, the values of the object
// shown, stepping through the selection, "Set All", a snapshot that Cancel
// puts back, and the project type's plug-in told of each step.
#include "document/layers/AOverrideValues.h"

#include "document/project/AInfoDialog.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/AParameterInfo.h"
#include "expression/AEvaluateContext.h"
#include "expression/XPlugInHost.h"
#include "framework/AOIWidget.h"
#include "kit/objects/wgt.h"

#include <cassert>
#include <string>

namespace {

constexpr std::intptr_t kPressed = 150;
// The wait cursor is renewed before every 20th object of "Set All".
constexpr std::size_t kWaitCursorStep = 20;

// The events of the project type's override notification.
constexpr std::int32_t kEventStart = 0;
constexpr std::int32_t kEventShown = 5;
constexpr std::int32_t kEventButton = 6;
constexpr std::int32_t kEventEnded = 7;
// The plug-in's answers to the start event.
constexpr std::int32_t kPlugInEdited = 2;
constexpr std::int32_t kPlugInButton = 3;
constexpr std::int32_t kPlugInButtonFreeText = 4;
// What the layer tells the plug-in after OK: the objects changed.
constexpr std::int32_t kObjectsChanged = 2;

constexpr const char* kPlugInButtonName = "PIEButton*TButton";

}  // namespace

struct AOverrideValues::EditState {
    AInfoDialog* dialog = nullptr;
    ARows rows;
    std::vector<AValueKey>* selected = nullptr;
    std::size_t index = 0;
    ARealPoint position;
    APositionFunction positionOf;
    AAfterApplyFunction afterApply;
    // What the plug-in is handed: the rows' positions in the layer's whole
    // parameter list and the objects' handles.
    std::vector<std::int32_t> rowParameters;
    std::vector<void*> handles;

    AValueKey Current() const { return (*selected)[index]; }
};

std::int32_t AOverrideValues::PlugInObjectKind() {
    // The object kinds a plug-in meets are the parameter kinds of the objects.
    switch (ObjectKind()) {
        case 0: return AParameterInfo::kLayerKind;
        case 1: return AParameterInfo::kNodeKind;
        default: break;
    }
    return fLayer != nullptr ? fLayer->GetLayerInfoConst().Kind().cellKind : AParameterInfo::kBlockKind;
}

bool AOverrideValues::HasPlugInEditing() {
    const auto* document = fLayer != nullptr ? dynamic_cast<AMeshDocument*>(fLayer->GetDocument()) : nullptr;
    const DocumentTypeRecord* record = document != nullptr ? document->GetDocumentType() : nullptr;
    return record != nullptr && record->version >= 3 && record->overrideNotify != nullptr;
}

std::int32_t AOverrideValues::NotifyPlugIn(std::int32_t event, std::intptr_t last) {
    if (!HasPlugInEditing() || !fEdit) return 0;
    auto* document = dynamic_cast<AMeshDocument*>(fLayer->GetDocument());
    APIEHostContext context{};
    context.callback = XPlugInHost::CurrentHostCallback();
    context.document = document;
    EditState& edit = *fEdit;
    return document->GetDocumentType()->overrideNotify(
        &context, document->GetProjectData(), event, fLayer, PlugInObjectKind(),
        static_cast<std::int32_t>(edit.rows.size()), edit.rowParameters.data(), 0,
        static_cast<std::int32_t>(edit.handles.size()), edit.handles.data(), static_cast<std::int32_t>(edit.index),
        last);
}

int AOverrideValues::RunOverrideDialog(AInfoDialog* dialog, AValueKey key, std::vector<AValueKey>& selected,
                                       const ARealPoint& position, APositionFunction positionOf,
                                       AAfterApplyFunction afterApply) {
    assert(dialog != nullptr && fLayer != nullptr && !fEdit);
    auto edit = std::make_shared<EditState>();
    edit->dialog = dialog;
    edit->selected = &selected;
    edit->position = position;
    edit->positionOf = std::move(positionOf);
    edit->afterApply = std::move(afterApply);
    std::size_t at = 0;
    while (at < selected.size() && selected[at] != key) ++at;
    if (at == selected.size()) selected.push_back(key);
    edit->index = at;
    fEdit = edit;
    struct Clear {
        AOverrideValues* values;
        ~Clear() { values->fEdit.reset(); }
    } clear{this};

    if (selected.size() < 2) {
        dialog->HideChild("MultiSelect*Panel");
    } else {
        dialog->ShowChild("MultiSelect*Panel");
        dialog->SetChildHandler("SetAll*TButton", this, &AOverrideValues::SetForAllObjects, AOIWidget::kChildClick);
        const int stepKinds = AOIWidget::kChildClick | AOIWidget::kChildDoubleClick;
        dialog->SetChildHandler("Prev*IButton", this, &AOverrideValues::PreviousObject, stepKinds);
        dialog->SetChildHandler("Show*IButton", this, &AOverrideValues::ShowCurrentObject, AOIWidget::kChildClick);
        dialog->SetChildHandler("Next*IButton", this, &AOverrideValues::NextObject, stepKinds);
        SetStepButtons();
    }
    if (ALayerManager* manager = fLayer->GetLayerManager()) manager->DescribeParameters(fLayer, ObjectKind(), edit->rows);

    if (HasPlugInEditing()) {
        for (const AParameterEntry& row : edit->rows) {
            std::int32_t position = 0;
            while (AExpression* expression = fLayer->GetParameterExpression(0x7fff, position)) {
                if (expression == row.expression) break;
                ++position;
            }
            edit->rowParameters.push_back(position);
        }
        for (const AValueKey& one : selected) edit->handles.push_back(reinterpret_cast<void*>(one.word1));
        const char* text = nullptr;
        const std::int32_t answer = NotifyPlugIn(kEventStart, reinterpret_cast<std::intptr_t>(&text));
        if (answer == kPlugInEdited) return 1;
        if ((answer == kPlugInButton || answer == kPlugInButtonFreeText) && text != nullptr) {
            // The label is copied at once; the text is freed only when it is
            // a block the host handed out, whatever the plug-in answered.
            dialog->SetButtonLabel("PIEButton", text);
            if (answer == kPlugInButtonFreeText) XPlugInHost::ReleaseBlock(const_cast<char*>(text));
            dialog->ShowChild(kPlugInButtonName);
            dialog->SetChildHandler(kPlugInButtonName, this, &AOverrideValues::PlugInButton, AOIWidget::kChildClick);
        } else {
            dialog->HideChild(kPlugInButtonName);
        }
    }

    // What Cancel puts back: the values the selected objects have now.
    std::map<AExpression*, AGeneralValueTable> snapshot;
    for (AExpression* table : fTableOrder) {
        AGeneralValueTable& source = fTables.Lookup(table);
        AGeneralValueTable& copy = snapshot.try_emplace(table, source.DefaultSource()).first->second;
        for (const AValueKey& one : selected) {
            if (source.HasValue(one) == 0) continue;
            GeneralValue value;
            source.GetValue(value, one);
            copy.SetValue(one, value);
        }
    }

    ShowObject(dialog, edit->rows, edit->Current());
    std::int32_t result = dialog->RunModal();
    ApplyRows(dialog, edit->rows, edit->Current(), 0, result == 0 ? 1 : 0);
    if (HasPlugInEditing()) NotifyPlugIn(kEventEnded, reinterpret_cast<std::intptr_t>(&result));

    if (result != 0) {
        if (AObject* next = fLayer->GetNextHandler()) next->Changed(0, 0);
        fLayer->NotifyDocumentPIEEvent(edit->handles, kObjectsChanged);
    } else {
        // Tables made while the dialog was open are in no snapshot: their
        // values for the selected objects go too.
        for (AExpression* table : std::vector<AExpression*>(fTableOrder)) {
            const auto found = snapshot.find(table);
            for (const AValueKey& one : selected) {
                if (found != snapshot.end() && found->second.HasValue(one) != 0) {
                    GeneralValue value;
                    found->second.GetValue(value, one);
                    SetValue(table, one.word0, one.word1, value);
                } else {
                    RemoveValue(table, one.word0, one.word1);
                }
                RemoveCachedValue(table, one.word0, one.word1);
            }
        }
    }
    return result != 0 ? 1 : 0;
}

void AOverrideValues::ShowObject(AInfoDialog* dialog, ARows& rows, AValueKey key) {
    if (fEdit && fEdit->positionOf) fEdit->position = fEdit->positionOf(key);
    const ARealPoint position = fEdit ? fEdit->position : ARealPoint();
    // A value given up in the dialog is evaluated for this object.
    dialog->SetEvaluation(position, key);
    dialog->SetOverrideValues(this);
    if (dialog->GetOwner() == nullptr) dialog->SetOwner(fLayer);
    for (AParameterEntry& row : rows) {
        AEvaluateContext context(position.x, position.y, 1);
        context.SetLayer(fLayer);
        PlaceKey(context, key.word0, key.word1);
        const GeneralValue value = GetValue(row.expression, key.word0, key.word1, &context, 0);
        row.word1 = IsNotOverridden(row.expression, key.word0, key.word1) != 0 ? 0 : 1;
        row.first = value;
        row.second = value;
    }
    if (HasPlugInEditing()) {
        std::int32_t enable = 0;
        NotifyPlugIn(kEventShown, reinterpret_cast<std::intptr_t>(&enable));
        if (enable != 0) {
            dialog->EnableChild(kPlugInButtonName);
        } else {
            dialog->DisableChild(kPlugInButtonName);
        }
    } else {
        dialog->HideChild(kPlugInButtonName);
    }
    FillDialogRows(dialog, rows, key);
}

void AOverrideValues::FillDialogRows(AInfoDialog* dialog, ARows& rows, AValueKey key) {
    dialog->SetRecords(rows);
    if (fShowHook) fShowHook(dialog, key);
}

void AOverrideValues::ReadDialogRows(AInfoDialog* dialog, ARows& rows, AValueKey) { dialog->GetRecords(rows); }

void AOverrideValues::ApplyRows(AInfoDialog* dialog, ARows& rows, AValueKey key, int setForAll, int cancelled) {
    ReadDialogRows(dialog, rows, key);
    for (AParameterEntry& row : rows) {
        if (setForAll != 0 && row.flag == 0) continue;
        const bool leaveAlone = setForAll != 0 && (row.lockFlags & AParameterInfo::kDontOverride) != 0;
        if (row.word1 != 0) {
            if (!leaveAlone) SetValue(row.expression, key.word0, key.word1, row.second);
            row.first = GeneralValue();
        } else {
            if (!leaveAlone) RemoveValue(row.expression, key.word0, key.word1);
            row.first = GeneralValue();
            row.second = GeneralValue();
        }
        RemoveCachedValue(row.expression, key.word0, key.word1);
    }
    if (setForAll == 0 && cancelled == 0 && fEdit && fEdit->afterApply) fEdit->afterApply(dialog, key);
}

void AOverrideValues::SetStepButtons() {
    if (!fEdit) return;
    AInfoDialog& dialog = *fEdit->dialog;
    const bool first = fEdit->index == 0;
    const bool last = fEdit->index + 1 >= fEdit->selected->size();
    dialog.HideChild(first ? "Prev*IButton" : "Prev*IArea");
    dialog.ShowChild(first ? "Prev*IArea" : "Prev*IButton");
    dialog.HideChild(last ? "Next*IButton" : "Next*IArea");
    dialog.ShowChild(last ? "Next*IArea" : "Next*IButton");
}

void AOverrideValues::MoveTo(std::size_t index) {
    EditState& edit = *fEdit;
    ApplyRows(edit.dialog, edit.rows, edit.Current(), 0, 0);
    edit.index = index;
    ShowObject(edit.dialog, edit.rows, edit.Current());
    edit.dialog->InvalidateChild(AInfoDialog::kRowsList);
    fLayer->ShowPosition(edit.position, 1);
}

void AOverrideValues::PreviousObject(AOIWidget*, std::intptr_t code) {
    if (code != kPressed || !fEdit) return;
    fEdit->dialog->EndRowEditing();
    if (fEdit->index > 0) MoveTo(fEdit->index - 1);
    SetStepButtons();
}

void AOverrideValues::NextObject(AOIWidget*, std::intptr_t code) {
    if (code != kPressed || !fEdit) return;
    fEdit->dialog->EndRowEditing();
    if (fEdit->index + 1 < fEdit->selected->size()) MoveTo(fEdit->index + 1);
    SetStepButtons();
}

void AOverrideValues::ShowCurrentObject(AOIWidget*, std::intptr_t) {
    if (fEdit) fLayer->ShowPosition(fEdit->position, 1);
}

void AOverrideValues::SetForAllObjects(AOIWidget*, std::intptr_t) {
    if (!fEdit) return;
    EditState& edit = *fEdit;
    edit.dialog->EndRowEditing();
    const std::vector<AValueKey> selected = *edit.selected;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (i % kWaitCursorStep == 0) WGT_UseWaitCursor(edit.dialog->GetKitWindow());
        ApplyRows(edit.dialog, edit.rows, selected[i], 1, 0);
    }
    if (AObject* next = fLayer->GetNextHandler()) next->Changed(0, 0);
}

void AOverrideValues::PlugInButton(AOIWidget*, std::intptr_t) {
    if (!fEdit) return;
    // The plug-in's work area: the dialog, handed back to it.
    AInfoDialog* work = fEdit->dialog;
    NotifyPlugIn(kEventButton, reinterpret_cast<std::intptr_t>(&work));
}
