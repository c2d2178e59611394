// The layers dialog's model, construction, apply cycle, row selection with
// its panels, the choice combos, the references of expressions and OK.  The
// parameter operations are in ALayersDialogParameters.cpp, the edits of
// single layers in ALayersDialogLayerEdits.cpp, copy and paste in
// ALayersDialogCopyPaste.cpp.
#include "dialogs/ALayersDialog.h"

#include "dialogs/ALayerParamsList.h"
#include "dialogs/ALayersList.h"
#include "dialogs/LayersDialogTypes.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XStoredData.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "expression/XPlugInHost.h"
#include "framework/ACBoxView.h"
#include "framework/AListBox.h"
#include "kit/res/res.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/lbox.h"
#include "pluginapi/PlugInInterface.h"

#include <algorithm>
#include <cassert>

using layersdialog::TypeOf;

namespace {

// Buttons that take kPressed also run on a double click, so the second of two quick clicks on Up
// or New still counts as a press. The entries with kActivated, among them the combos, react to the
// plain click alone.
constexpr int kPressed = AOIWidget::kChildClick | AOIWidget::kChildDoubleClick;
constexpr int kActivated = AOIWidget::kChildClick;

// The interpretation methods of the contour algorithms combo, from item 0.
constexpr const char* kContourAlgorithms[] = {"Nearest Contour method", "Exact Contour method",
                                              "Interpolation method"};
// Must equal the number of entries in kContourAlgorithms. FillChoiceCombos uses it to lay out the
// combo, and DoContourAlgChoice uses it as the border between built-in methods and plug-in names.
constexpr std::int32_t kAlgorithmCount = 3;

// The names of the loaded interpolation-method plug-ins.
std::vector<std::string> InterpolationPlugInNames() {
    // The result is empty when no plug-in host is installed. Descriptors without a name are
    // skipped, because a std::string cannot be built from a null pointer.
    std::vector<std::string> names;
    XPlugInHost* host = XPlugInHost::Installed();
    if (host == nullptr) return names;
    std::vector<const APIEDescriptor*> descriptors;
    host->ListPIEsOfCategory(kAPIEInterpolation, descriptors);
    for (const APIEDescriptor* descriptor : descriptors) {
        if (descriptor != nullptr && descriptor->name != nullptr) names.emplace_back(descriptor->name);
    }
    return names;
}

// The cast gives null when the copy has no owner or the owner is not an ALayer. Callers must test
// the result before they dereference it.
ALayer* LayerOf(const ALayerInfo& copy) { return dynamic_cast<ALayer*>(copy.GetOwner()); }

// The position over all kinds of the first layer parameter; -1.
std::int32_t FirstLayerParameter(ALayerInfo& copy) {
    // The returned index counts parameters of all kinds, not just layer parameters, because that
    // is the index RemoveParameterOf is given in DoOK. With kinds node, layer, layer the answer is
    // 1.
    ParametersInfoBlock& parameters = copy.GetParameterList();
    for (std::int32_t i = 0; i < parameters.Count(); ++i) {
        if (parameters[i]->MatchesKind(ALayersDialog::kLayerKind)) return i;
    }
    return -1;
}

}  // namespace

ALayersDialog::ALayersDialog(AMeshDocument* document)
    : ADialogBox(nullptr, 0, kModule, kResourceName), fDocument(document) {
    using D = ALayersDialog;
    // One row ties a child's full name to a member function and to the clicks that trigger it. A
    // new button or combo needs its row here, or its clicks reach no handler of the dialog.
    const struct {
        const char* child;
        void (D::*handler)(AOIWidget*, std::intptr_t);
        int kinds;
    } kHandlers[] = {
        {layersdialog::kNewButton, &D::DoNewLayer, kPressed},
        {layersdialog::kRemoveButton, &D::DoRemoveLayer, kPressed},
        {layersdialog::kDuplicateButton, &D::DoDuplicateLayer, kPressed},
        {layersdialog::kUpButton, &D::DoLayerUp, kPressed},
        {layersdialog::kDownButton, &D::DoLayerDown, kPressed},
        {layersdialog::kCopyButton, &D::DoCopyLayer, kPressed},
        {layersdialog::kPasteButton, &D::DoPasteLayer, kPressed},
        {layersdialog::kNewParamButton, &D::DoNewParameter, kPressed},
        {layersdialog::kRemoveParamButton, &D::DoRemoveParameter, kPressed},
        {layersdialog::kDuplicateParamButton, &D::DoDuplicateParameter, kPressed},
        {layersdialog::kUpParamButton, &D::DoParameterUp, kPressed},
        {layersdialog::kDownParamButton, &D::DoParameterDown, kPressed},
        {layersdialog::kMultipleAddButton, &D::DoMultipleAdd, kActivated},
        {layersdialog::kLayerParamsButton, &D::DoLayerParams, kActivated},
        {layersdialog::kElementParamsButton, &D::DoElementParams, kActivated},
        {layersdialog::kNodeParamsButton, &D::DoNodeParams, kActivated},
        {layersdialog::kGeographicCombo, &D::DoDomainChoice, kActivated},
        {layersdialog::kInterpolationCombo, &D::DoInterpolationChoice, kActivated},
        {layersdialog::kDensityCombo, &D::DoDensityChoice, kActivated},
        {layersdialog::kContourAlgsCombo, &D::DoContourAlgChoice, kActivated},
    };
    for (const auto& entry : kHandlers) SetChildHandlerSelf(entry.child, entry.handler, entry.kinds);
    // Both pointers stay null if the resource lacks the child or it has another class. The assert
    // below disappears when NDEBUG is defined, which is why later uses test the pointers again.
    fLayersList = dynamic_cast<ALayersList*>(FindChild(layersdialog::kLayersList));
    fParamsList = dynamic_cast<ALayerParamsList*>(FindChild(layersdialog::kParametersList));
    assert(fLayersList != nullptr && fParamsList != nullptr);
    fElementTitle = STR_ResLoad(kModule, "ElementTitle", 0);
    fGridTitle = STR_ResLoad(kModule, "GridTitle", 0);
    fManager = document->GetLayerManager();
    assert(fManager != nullptr);
    if (ALayer* root = fManager->GetRootLayer()) SetParent(root->FunctionAware());
    // The copies must exist before the window opens, since OpenWindow builds the list, the combos
    // and the selection from fCopies and fLayerRow.
    fManager->FillLayerInfoList(fCopies, fLayerRow);
    fParameterRow = 1;
    if (fLayersList != nullptr) fLayersList->Attach(document);
    if (fParamsList != nullptr) fParamsList->Attach(document);
    if (!document->GetPreferences().enableTime) HideChild(layersdialog::kTimePanel);
    fChangeLockAllowed = document->GetPreferences().changeLayerLock;
}

ALayersDialog::~ALayersDialog() {
    // The layers took every expression of the copies; what the dialog
    // removed no layer holds any more.
    for (const auto& parameter : fRemovedParameters) delete parameter->GetExpression();
}

// The order matters: SelectLayerRow selects entries in the combos only if they already hold items,
// and SelectRowOf accepts only rows the list already has. So the list is rebuilt and the combos
// are filled before the row is selected.
void ALayersDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    RebuildLayerList();
    FillChoiceCombos(true);
    SetCurrentLayerRow(fLayerRow);
    SelectLayerRow(fLayerRow);
}

// ---- the apply cycle

void ALayersDialog::ApplyAndReload(int redraw) {
    // Applying and reloading replaces the contents of fCopies, so a reference obtained from Row()
    // before this call must be treated as dead after it. Callers finish their work on the copy
    // first.
    fManager->ApplyLayerInfoList(fCopies, 0, redraw);
    // A local variable is handed over instead of fLayerRow, so the row the user is working on
    // stays selected across a reload.
    std::int32_t current = 1;
    fManager->FillLayerInfoList(fCopies, current);
    // The lists show the fresh copies.
    if (fLayersList != nullptr) WGT_Inval(fLayersList->GetKitWidget(), nullptr);
    // The lists are only repainted, not rebuilt. An operation that adds, removes or moves rows
    // also needs AfterRowsChanged, which rebuilds the layers list and refills the layer combos.
    if (fParamsList != nullptr) WGT_Inval(fParamsList->GetKitWidget(), nullptr);
}

void ALayersDialog::SelectRowOf(AListBox* list, std::int32_t row, int column) {
    if (list == nullptr) return;
    kit::Widget* widget = list->GetKitWidget();
    // The limit is the number of rows the widget holds, not the number of copies, so this must
    // follow the list's Rebuild. A row out of range leaves the previous selection as it was.
    if (row < 1 || row > LBOX_GetUsedRows(widget)) return;
    // The old selection is cleared first so that one row ends up selected. The cursor then moves
    // to the cell, SelectCurrentRow acts on that cursor position, and the last call brings it into
    // view.
    LBOX_AllUnselect(widget);
    LBOX_GoColRow(widget, column, row);
    list->SelectCurrentRow();
    LBOX_CurShow(widget);
}

void ALayersDialog::EndLayerListEdit() {
    if (fLayersList != nullptr) fLayersList->EndCellEdit();
}

void ALayersDialog::EndCellEdits() {
    EndLayerListEdit();
    if (fParamsList != nullptr) fParamsList->EndCellEdit();
}

void ALayersDialog::RebuildLayerList() {
    if (fLayersList == nullptr) return;
    fLayersList->Rebuild();
    // After a removal fLayerRow may lie beyond the last copy; then nothing is selected here and
    // the caller has to choose a row.
    if (fLayerRow >= 1 && fLayerRow <= CountRows()) SelectRowOf(fLayersList, fLayerRow, 1);
}

void ALayersDialog::RebuildParameterList() {
    if (fParamsList == nullptr) return;
    fParamsList->Rebuild();
    // An invalid layer row counts as having no parameters, which keeps Row() from indexing outside
    // fCopies and leaves the list without a selection.
    const std::int32_t count =
        fLayerRow >= 1 && fLayerRow <= CountRows() ? Row(fLayerRow).CountParameters(ALayerInfo::kAllKinds) : 0;
    if (fParameterRow >= 1 && fParameterRow <= count) SelectRowOf(fParamsList, fParameterRow, 2);
}

void ALayersDialog::AfterRowsChanged() {
    RebuildLayerList();
    // False is enough here: the plug-in names do not depend on the rows, while the domain and
    // density combos list layers and hold pointers to them.
    FillChoiceCombos(false);
    FocusChild(layersdialog::kLayersList);
}

// ---- buttons and panels

void ALayersDialog::SetButton(const char* fullName, bool enabled) {
    // The name may be that of any child, not just a button; FillChoiceCombos and UpdateLockButtons
    // pass combos.
    if (enabled) {
        EnableChild(fullName);
    } else {
        DisableChild(fullName);
    }
}

void ALayersDialog::SetPanel(const char* fullName, bool shown) {
    if (shown) {
        ShowChild(fullName);
    } else {
        HideChild(fullName);
    }
}

void ALayersDialog::SelectLayerRow(std::int32_t row) {
    // An edit in progress belongs to the row shown so far, so it is stored before fLayerRow
    // changes; otherwise it could land on the newly selected layer.
    EndCellEdits();
    if (row < 1 || row > CountRows()) return;
    fLayerRow = row;
    // The reference is taken after EndCellEdits, because storing an edit can reload fCopies and
    // would leave an earlier reference dangling.
    const ALayerInfo& copy = Row(row);
    const TypeOf type(copy);
    // Parameter rows count from 1 and 0 stands for none. The count can be 1 even for a type
    // without parameters, since DoOK leaves such a layer up to one layer parameter.
    fParameterRow = copy.CountParameters(ALayerInfo::kAllKinds) > 0 ? 1 : 0;
    RebuildParameterList();
    if (type.HasParameters()) {
        SelectParameterRow(1);
    } else {
        // No parameter row is selected for such a type, so the kind left over from the previously
        // shown layer is reset here.
        fParameterKind = kLayerKind;
    }
    SelectRowOf(fLayersList, row, 1);
    FocusChild(layersdialog::kLayersList);
    SetPanel(layersdialog::kParametersPanel, type.HasParameters());

    const bool single = CountRows() == 1;
    // With three rows, row 1 can be removed or moved down, row 2 can do all three and row 3 can be
    // removed or moved up. With a single row all three buttons are off, so the last layer cannot
    // be removed.
    SetButton(layersdialog::kRemoveButton, !single);
    SetButton(layersdialog::kUpButton, !single && row != 1);
    SetButton(layersdialog::kDownButton, !single && row != CountRows());

    const bool meshOrGrid = type.IsMesh() || type.IsGrid();
    SetPanel(layersdialog::kGeoSelectPanel, meshOrGrid);
    SetPanel(layersdialog::kDataInfoPanel, type.IsData());
    SetPanel(layersdialog::kContourAlgPanel, type.IsContour());
    if (meshOrGrid) {
        if (ACBoxView* combo = ComboChild("Geographic"); combo != nullptr && combo->GetItemCount() > 0)
            SelectComboIndex("Geographic", DomainChoiceIndex(row));
        if (ACBoxView* combo = ComboChild("Density"); combo != nullptr && combo->GetItemCount() > 0)
            SelectComboIndex("Density", DensityChoiceIndex(row));
    } else if (type.IsData()) {
        const XStoredData* data = StoredDataOf(LayerOf(copy));
        SetChildText(layersdialog::kDataSourceText,
                     data != nullptr ? data->GetDataSource() : std::string("< No Data >"));
        if (ACBoxView* combo = ComboChild("InterpolationMethod"); combo != nullptr && combo->GetItemCount() > 0) {
            const int index = InterpolationChoiceIndex(row);
            if (index >= 0 && index < combo->GetItemCount()) SelectComboIndex("InterpolationMethod", index);
        }
    } else if (type.IsContour()) {
        // A negative method is shown as algorithm 0. Methods map straight to combo items because
        // FillChoiceCombos puts the built-in algorithms first; an interpolation by a named plug-in
        // is found by its label instead.
        const std::int32_t method = std::max(copy.GetInterpretationMethod(), 0);
        if (method == ALayerInfo::kInterpolate && !copy.GetInterpolationPIE().empty()) {
            SelectComboLabel("ContourAlgs", copy.GetInterpolationPIE());
        } else {
            SelectComboIndex("ContourAlgs", method);
        }
    }

    // These parameter button states are provisional: UpdateLockButtons at the end calls
    // ShowParameterRowButtons, which sets them again from the selected parameter row.
    SetButton(layersdialog::kNewParamButton, true);
    if (type.IsData()) {
        SetButton(layersdialog::kMultipleAddButton, false);
        SetButton(layersdialog::kDuplicateParamButton, true);
    } else {
        SetButton(layersdialog::kMultipleAddButton, true);
        const bool hasParameter = copy.CountParameters(ALayerInfo::kAllKinds) > 0;
        SetButton(layersdialog::kDuplicateParamButton, hasParameter);
        if (!hasParameter) SetButton(layersdialog::kRemoveParamButton, false);
    }
    // Meshes and grids share one button under two titles. Other types need no branch, because the
    // panel holding these buttons is hidden for them below.
    if (type.IsMesh()) {
        SetButtonLabel("ElementParams", fElementTitle);
        ShowChild(layersdialog::kNodeParamsButton);
    } else if (type.IsGrid()) {
        SetButtonLabel("ElementParams", fGridTitle);
        HideChild(layersdialog::kNodeParamsButton);
    }
    SetPanel(layersdialog::kSubParamsPanel, meshOrGrid);
    // This has to come last, since the locks take away what the code above has enabled, such as
    // the Remove button.
    UpdateLockButtons();
}

void ALayersDialog::UpdateLockButtons() {
    if (fLayerRow < 1 || fLayerRow > CountRows()) return;
    const std::int32_t locks = Row(fLayerRow).GetLockFlags();
    // The lock can only switch Remove off. Switching it on is left to SelectLayerRow, which knows
    // the rule that a single row must stay.
    if ((locks & ALayerInfo::kInhibitDelete) != 0) SetButton(layersdialog::kRemoveButton, false);
    SetButton(layersdialog::kContourAlgsCombo, (locks & ALayerInfo::kLockInterpMethod) == 0);
    // Unlocked, the buttons show what the parameter row allows (parameter 1
    // of a domain neither moves nor goes).
    ShowParameterRowButtons();
    for (const char* button : {layersdialog::kLayerParamsButton, layersdialog::kElementParamsButton,
                               layersdialog::kNodeParamsButton})
        SetButton(button, true);
    UpdateParameterButtons();
}

// ---- choice combos

std::vector<std::string> ALayersDialog::ComboLabels(const std::string& name) {
    std::vector<std::string> labels;
    ACBoxView* combo = ComboChild(name);
    if (combo == nullptr) return labels;
    kit::Widget* widget = combo->GetKitWidget();
    // Reading labels moves the widget's current item, so the position is remembered here and put
    // back after the loop. A negative position means there was none to restore.
    const int current = CBOX_GetCurIndex(widget);
    for (int i = 0; i < CBOX_GetMaxElts(widget); ++i) {
        CBOX_GoIndex(widget, i);
        labels.push_back(CBOX_CurGetLabel(widget));
    }
    if (current >= 0) CBOX_GoIndex(widget, current);
    return labels;
}

void ALayersDialog::FillChoiceCombos(bool all) {
    const bool rowValid = fLayerRow >= 1 && fLayerRow <= CountRows();
    if (all) {
        // Items go in at position 0, so each one pushes the earlier ones down. With plug-ins A and
        // B the interpolation combo reads Default, B, A, and DoInterpolationChoice relies on
        // Default being item 0.
        const std::vector<std::string> methods = InterpolationPlugInNames();
        RemoveAllComboItems("InterpolationMethod");
        for (const std::string& method : methods) AddComboItem("InterpolationMethod", method, 0);
        AddComboItem("InterpolationMethod", "Default", 0);
        if (rowValid) {
            const int index = InterpolationChoiceIndex(fLayerRow);
            if (ACBoxView* combo = ComboChild("InterpolationMethod");
                combo != nullptr && index >= 0 && index < combo->GetItemCount())
                SelectComboIndex("InterpolationMethod", index);
        }
        EnableChild(layersdialog::kInterpolationCombo);
        RemoveAllComboItems("ContourAlgs");
        for (const std::string& method : methods) AddComboItem("ContourAlgs", method, 0);
        // The loop runs backwards because of the insertion at the front: Nearest ends as item 0,
        // Exact as 1, Interpolation as 2, followed by the plug-ins from item 3. DoContourAlgChoice
        // depends on this layout.
        for (std::int32_t i = kAlgorithmCount - 1; i >= 0; --i) AddComboItem("ContourAlgs", kContourAlgorithms[i], 0);
    }
    ACBoxView* domains = ComboChild("Geographic");
    ACBoxView* densities = ComboChild("Density");
    if (domains == nullptr || densities == nullptr) return;
    domains->RemoveAllItems();
    densities->RemoveAllItems();
    for (const auto& copy : fCopies) {
        const TypeOf type(*copy);
        // The owner's pointer travels as the item's client data, and the choice handlers cast it
        // back to XLayerInfoOwner. The combos must be refilled after layers go, or an item would
        // still carry the pointer of a deleted one.
        const auto data = reinterpret_cast<std::intptr_t>(copy->GetOwner());
        if (type.IsDomain()) domains->AddItem(copy->GetName(), data, -1);
        if (type.IsContour()) densities->AddItem(copy->GetName(), data, -1);
    }
    if (!rowValid) return;
    const TypeOf type(Row(fLayerRow));
    if (!type.IsMesh() && !type.IsGrid()) return;
    // The table is built after the combos are filled, because the two index functions search the
    // labels now in them. Built earlier, they would find nothing and return 0.
    const struct {
        const char* name;
        const char* fullName;
        ACBoxView* combo;
        int index;
        XLayerInfoOwner* wanted;
    } kCombos[] = {
        {"Geographic", layersdialog::kGeographicCombo, domains, DomainChoiceIndex(fLayerRow),
         Row(fLayerRow).GetDomainLayer()},
        {"Density", layersdialog::kDensityCombo, densities, DensityChoiceIndex(fLayerRow),
         Row(fLayerRow).GetDensityLayer()},
    };
    for (const auto& entry : kCombos) {
        const bool found = entry.combo->GetItemCount() > 0;
        // A combo without items is disabled and gets no selection, as there is no item 0 to
        // select.
        SetButton(entry.fullName, found);
        if (found) SelectComboIndex(entry.name, entry.index);
    }
}

namespace {

// Finds the first item whose label matches exactly, case included, and gives -1 when there is none
// or no combo. The widget's current item is restored, so the search does not change what the combo
// shows.
int IndexOfLabel(ACBoxView* combo, const std::string& label) {
    if (combo == nullptr) return -1;
    kit::Widget* widget = combo->GetKitWidget();
    const int current = CBOX_GetCurIndex(widget);
    int found = -1;
    for (int i = 0; i < CBOX_GetMaxElts(widget) && found < 0; ++i) {
        CBOX_GoIndex(widget, i);
        if (CBOX_CurGetLabel(widget) == label) found = i;
    }
    if (current >= 0) CBOX_GoIndex(widget, current);
    return found;
}

}  // namespace

int ALayersDialog::DomainChoiceIndex(std::int32_t row) {
    const auto* layer = dynamic_cast<ALayer*>(Row(row).GetDomainLayer());
    if (layer == nullptr) return 0;
    // The search result -1 becomes 0, so 0 means either the first item or no match. A domain that
    // is second in the combo gives 1; one missing from it gives 0, and the copy itself stays
    // unchanged.
    return std::max(IndexOfLabel(ComboChild("Geographic"), layer->GetName()), 0);
}

int ALayersDialog::DensityChoiceIndex(std::int32_t row) {
    const auto* layer = dynamic_cast<ALayer*>(Row(row).GetDensityLayer());
    if (layer == nullptr) return 0;
    return std::max(IndexOfLabel(ComboChild("Density"), layer->GetName()), 0);
}

int ALayersDialog::InterpolationChoiceIndex(std::int32_t row) {
    const std::string& name = Row(row).GetInterpolationPIE();
    if (name.empty()) return 0;
    // Item 0 is Default, so a method whose plug-in is not loaded is shown as Default while the
    // copy keeps its name.
    return std::max(IndexOfLabel(ComboChild("InterpolationMethod"), name), 0);
}

void ALayersDialog::DoDomainChoice(AOIWidget*, std::intptr_t) {
    auto* layer = reinterpret_cast<XLayerInfoOwner*>(GetComboClientData("Geographic"));
    // Null means that no item is chosen or that the item's copy has no owner; the layer then keeps
    // its present domain.
    if (layer == nullptr) return;
    Row(fLayerRow).SetDomainLayer(layer);
    ApplyAndReload(0);
}

void ALayersDialog::DoDensityChoice(AOIWidget*, std::intptr_t) {
    auto* layer = reinterpret_cast<XLayerInfoOwner*>(GetComboClientData("Density"));
    if (layer == nullptr) return;
    Row(fLayerRow).SetDensityLayer(layer);
    ApplyAndReload(0);
}

void ALayersDialog::DoInterpolationChoice(AOIWidget*, std::intptr_t) {
    const int index = GetComboIndex("InterpolationMethod");
    // Default, item 0, is stored as an empty name, which InterpolationChoiceIndex turns back into
    // 0. Higher items are stored by label, since their position depends on the plug-ins loaded.
    Row(fLayerRow).SetInterpolationPIE(index <= 0 ? std::string() : GetComboLabel("InterpolationMethod"));
    ApplyAndReload(0);
}

void ALayersDialog::DoContourAlgChoice(AOIWidget*, std::intptr_t) {
    const int index = GetComboIndex("ContourAlgs");
    ALayerInfo& copy = Row(fLayerRow);
    // Item 1 gives method 1 and no plug-in name; item 4 gives kInterpolate with that item's label.
    // Both fields are set each time, so the name of an earlier plug-in does not linger beside a
    // built-in method.
    copy.SetInterpretationMethod(index >= 0 && index < kAlgorithmCount ? index : ALayerInfo::kInterpolate);
    copy.SetInterpolationPIE(index >= kAlgorithmCount ? GetComboLabel("ContourAlgs") : std::string());
    ApplyAndReload(1);
}

// ---- references

void ALayersDialog::PrepareExpressions() {
    // First of three steps of a rename, followed by MarkReferences and RewriteReferences. All
    // three walk the same holders: the layer of each copy, its parameter expressions and the
    // document. A new holder of references has to be added to all of them.
    for (const auto& copy : fCopies) {
        if (ALayer* layer = LayerOf(*copy)) layer->BeginRename();
        ParametersInfoBlock& parameters = copy->GetParameterList();
        for (std::int32_t i = 0; i < parameters.Count(); ++i) {
            if (AExpression* expression = parameters[i]->GetExpression()) expression->BeginRename();
        }
    }
    fDocument->BeginGlobalRename();
}

void ALayersDialog::MarkReferences(const std::string& oldName, const std::string& newName,
                                   const std::vector<void*>& objects) {
    // Layers take the objects as an APtrBlock, while expressions and the document take the vector;
    // both hold the same pointers.
    APtrBlock items;
    for (void* object : objects) items.InsertAt(object);
    for (const auto& copy : fCopies) {
        if (ALayer* layer = LayerOf(*copy)) layer->PrepareRename(oldName, newName, items);
        ParametersInfoBlock& parameters = copy->GetParameterList();
        for (std::int32_t i = 0; i < parameters.Count(); ++i) {
            if (AExpression* expression = parameters[i]->GetExpression())
                expression->PrepareRename(oldName, newName, objects);
        }
    }
    fDocument->PrepareGlobalRename(oldName, newName, objects);
}

void ALayersDialog::RewriteReferences(const std::string& oldName, const std::string& newName) {
    for (const auto& copy : fCopies) {
        if (ALayer* layer = LayerOf(*copy)) layer->ApplyRename(oldName, newName);
        ParametersInfoBlock& parameters = copy->GetParameterList();
        for (std::int32_t i = 0; i < parameters.Count(); ++i) {
            if (AExpression* expression = parameters[i]->GetExpression()) expression->ApplyRename(oldName, newName);
        }
    }
    fDocument->ApplyGlobalRename(oldName, newName);
    // The parameters list may show expression text that contains the old name, so it is built
    // again once the rewriting is complete.
    RebuildParameterList();
}

bool ALayersDialog::FindReferences(const std::string& name, void* object, bool mark, bool parameters) {
    // The items a reference may be bound to: the object, and with
    // `parameters` every parameter expression of the object's layer.
    std::vector<void*> items{object};
    if (parameters) {
        for (const auto& copy : fCopies) {
            // Addresses are compared as void pointers, so the caller must pass the layer converted
            // from an ALayer pointer. One converted from a base class may have a different address
            // and would never match.
            if (static_cast<void*>(LayerOf(*copy)) != object) continue;
            ParametersInfoBlock& own = copy->GetParameterList();
            for (std::int32_t i = 0; i < own.Count(); ++i) items.push_back(own[i]->GetExpression());
        }
    }
    for (const auto& copy : fCopies) {
        ParametersInfoBlock& list = copy->GetParameterList();
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            AExpression* expression = list[i]->GetExpression();
            if (expression == nullptr) continue;
            // Parameters without an expression put null entries into the items, which are skipped
            // here. The search ends at the first item that matches, so an expression bound to
            // several items is handled once.
            const bool refers = std::any_of(items.begin(), items.end(), [&](void* item) {
                return item != nullptr && expression->RefersTo(name, item, 0) != 0;
            });
            if (!refers) continue;
            // A plain query can stop at the first hit. With mark the loop must go on, because
            // later expressions may refer to the name too.
            if (!mark) return true;
            expression->DiscardTree();
        }
    }
    return false;
}

// ---- OK

void ALayersDialog::DoOK(AOIWidget* child, std::intptr_t value) {
    // Must precede the loop: storing a pending edit changes the copies and can replace them, which
    // would invalidate the iteration.
    EndCellEdits();
    for (const auto& copy : fCopies) {
        copy->SetMark(0);
        const TypeOf type(*copy);
        // Removing the first one until one is left keeps the last: of three layer parameters, the
        // first two go. Parameters of other kinds are not touched.
        if (!type.HasParameters()) {
            while (copy->CountParameters(kLayerKind) > 1) RemoveParameterOf(*copy, FirstLayerParameter(*copy));
        }
        // Types without parameters and interpolated types get a layer parameter if they have none,
        // named after the layer and with its units. Data layers are left out, and other types with
        // parameters may stay empty.
        const bool wantsOne = !type.HasParameters() || type.IsInterpolated();
        if (copy->CountParameters(kLayerKind) == 0 && !type.IsData() && wantsOne) {
            AddLayerParameter(*copy, 0, copy->GetName(), copy->GetUnits());
        }
    }
    // No fresh copies are taken this time because the dialog closes next. The apply comes before
    // the base class call so that the layers are up to date when it closes.
    fManager->ApplyLayerInfoList(fCopies, 0, fLayersChanged);
    ADialogBox::DoOK(child, value);
}
