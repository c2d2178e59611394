// The layers dialog "LayersDialogBox" of module "LayersMod": the layers of a
// project with their order, names, units, types, visibility, locks, the
// current layer, the domain and density layers of meshes and grids, the
// interpolation methods of information and data layers, and the parameters
// of the layer shown.
//
// The dialog never edits a layer itself.  It holds a copy of every layer's
// information, edits the copies, and after almost every edit hands all of
// them to the layer manager, which brings the layers in line (creating,
// deleting, reordering and updating them), and then takes fresh copies.  So
// the project changes edit by edit; Cancel keeps what was applied, and
// only the edits that wait for the next apply (locks, parameter order and
// kinds) are lost with it.
//
// Rows count from 1: layer row r shows copy r-1, parameter row p the p-th
// parameter of the layer row's copy over all kinds.  The layers list and
// the parameters list show the copies and report clicks, keys and cell
// edits to the operations below.
#pragma once

#include "document/layers/ALayerManager.h"
#include "expression/XFunctionAware.h"
#include "framework/ADialogBox.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ADataHandler;
class AExpression;
class AListBox;
class ALayerParamsList;
class ALayersList;
class ALayer;
class ALayerInfo;
class AMeshDocument;
class AParameterInfo;

// One row of the multiple-add list: a layer (its copy's name) or one of its
// parameters (a blank and the parameter's name).
struct AMultiAddRow {
    std::string text;
    bool isLayer = false;
    std::string units;
    bool selected = false;
};

class ALayersDialog : public ADialogBox, public XFunctionAware {
public:
    static constexpr const char* kModule = "LayersMod";
    static constexpr const char* kResourceName = "LayersDialogBox";
    static constexpr const char* kMultipleAddDialog = "dAddMultipleDBox";

    // Parameter kinds of the kind buttons.
    static constexpr std::int32_t kLayerKind = 0x10;
    static constexpr std::int32_t kNodeKind = 0x40;

    explicit ALayersDialog(AMeshDocument* document);
    ~ALayersDialog() override;

    void OpenWindow() override;
    // Clears the new marks, gives every layer without parameters at most one
    // layer parameter and a value layer one, applies and closes.
    void DoOK(AOIWidget* child, std::intptr_t value) override;

    // ---- what the layers list reports (rows from 1)
    virtual void SelectLayerRow(std::int32_t row);
    virtual void SetLayerName(std::int32_t row, const std::string& name, bool alert, bool rename);
    virtual void SetLayerUnits(std::int32_t row, const std::string& units);
    virtual void SetCurrentLayerRow(std::int32_t row);
    virtual void SetLayerVisible(std::int32_t row, std::int32_t flag);
    virtual void SetLayerLock(std::int32_t row, std::int32_t bits);
    virtual bool CanChangeType(std::int32_t row, bool strict);
    // 1 when the type changed.
    virtual int ChangeLayerType(std::int32_t row, const std::string& typeName);
    virtual std::string GetTypeLabel(std::int32_t row);
    virtual std::string GetLayerName(std::int32_t row);
    virtual bool ChangeLockAllowed() const { return fChangeLockAllowed; }
    virtual ALayerManager* GetLayerManager() const { return fManager; }

    // ---- buttons
    virtual void DoNewLayer(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoRemoveLayer(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoDuplicateLayer(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoLayerUp(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoLayerDown(AOIWidget* child = nullptr, std::intptr_t value = 0);
    // The layer row's copy (with Shift held, every copy) on the clipboard.
    virtual void DoCopyLayer(AOIWidget* child = nullptr, std::intptr_t value = 0);
    // Every "Layer:" block of the clipboard's text as a new layer.
    virtual void DoPasteLayer(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoNewParameter(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoRemoveParameter(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoDuplicateParameter(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoParameterUp(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoParameterDown(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoMultipleAdd(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoLayerParams(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoElementParams(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoNodeParams(AOIWidget* child = nullptr, std::intptr_t value = 0);
    // ---- the four combos
    virtual void DoDomainChoice(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoDensityChoice(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoInterpolationChoice(AOIWidget* child = nullptr, std::intptr_t value = 0);
    virtual void DoContourAlgChoice(AOIWidget* child = nullptr, std::intptr_t value = 0);

    // ---- parameters (index over all kinds from 0; row 0: the layer row)
    virtual void SelectParameterRow(std::int32_t row);
    virtual void SetParameterName(const std::string& name, std::int32_t index, std::int32_t row, bool rename,
                                  bool alert);
    virtual std::string GetParameterName(std::int32_t index, std::int32_t row);
    virtual void SetParameterUnits(const std::string& units, std::int32_t index, std::int32_t row);
    // Empty for a data layer.
    virtual std::string GetParameterUnitsText(std::int32_t index, std::int32_t row);
    virtual void SetParameterLock(std::int32_t bits, std::int32_t index, std::int32_t row);
    virtual std::int32_t GetParameterLock(std::int32_t index, std::int32_t row);
    virtual void SetParameterValueType(ADataHandler* handler, std::int32_t index, std::int32_t row);
    virtual void UpdateParameterButtons();
    virtual void InsertParameter(std::int32_t index, const std::string& name, std::int32_t row);
    virtual void RemoveParameterAt(std::int32_t index, std::int32_t row);
    virtual void DuplicateParameterAt(std::int32_t index, std::int32_t row);
    virtual bool IsParameterNameTaken(std::int32_t row, const std::string& name, std::int32_t except);

    // ---- references of expressions to names: every copy's layer, every
    // parameter expression of every copy, the project's global variables
    virtual void PrepareExpressions();
    virtual void MarkReferences(const std::string& oldName, const std::string& newName,
                                const std::vector<void*>& objects);
    virtual void RewriteReferences(const std::string& oldName, const std::string& newName);
    // Whether an expression refers to the name bound to the object (with
    // `parameters`, also to any parameter of the object's layer).  With
    // `mark` every such expression drops its parse tree and the answer is
    // false.
    virtual bool FindReferences(const std::string& name, void* object, bool mark, bool parameters);

    virtual int DomainChoiceIndex(std::int32_t row);
    virtual int DensityChoiceIndex(std::int32_t row);
    virtual int InterpolationChoiceIndex(std::int32_t row);

    // The record (a pasted block) as a new row after the layer row, under a
    // name no other row has (`taken` holds the rows' names upper-cased and
    // takes the new one); the paste applies its rows together.
    virtual void AddLayerWithUniqueName(std::unique_ptr<ALayerInfo> record, std::set<std::string>& taken);
    // Takes the `count` rows pasted after row `rowBefore` out again, and,
    // when they were being applied, the layers made for them.
    void TakeBackPastedRows(std::int32_t rowBefore, std::int32_t count, bool applied);
    // The combos' items again: with `all` also the two interpolation combos.
    virtual void FillChoiceCombos(bool all);

    // ---- multiple add
    // The rows the multiple-add list offers: every other copy with
    // parameters, then its parameters.
    std::vector<AMultiAddRow> MultiAddRows();
    // The selected parameter rows become parameters of the layer row's copy
    // whose values name their source; then apply and reload.
    void AddParametersFromRows(const std::vector<AMultiAddRow>& rows);
    // A click on row `current` (from 0) of the multiple-add list, once the
    // list selected or unselected it: a layer row gives way to all its
    // parameter rows; anything else stays as the click left it.
    static void MultiAddSelectionChanged(std::vector<AMultiAddRow>& rows, std::size_t current);

    // ---- state
    std::int32_t CountRows() const { return static_cast<std::int32_t>(fCopies.size()); }
    // The copy of the row.
    ALayerInfo& Row(std::int32_t row) const { return *fCopies[static_cast<std::size_t>(row - 1)]; }
    std::int32_t GetLayerRow() const { return fLayerRow; }
    std::int32_t GetParameterRow() const { return fParameterRow; }
    std::int32_t GetParameterKind() const { return fParameterKind; }
    bool LayersChanged() const { return fLayersChanged != 0; }
    ALayersList* GetLayersList() const { return fLayersList; }
    ALayerParamsList* GetParamsList() const { return fParamsList; }
    // Stores a cell edit in progress of the layers list.
    void EndLayerListEdit();
    // The labels of a combo ("ContourAlgs"), in order.
    std::vector<std::string> ComboLabels(const std::string& name);

private:
    // Stores the cell edits in progress of both lists.
    void EndCellEdits();
    void ApplyAndReload(int redraw);
    // The lists, the combos, the menus and the focus after rows changed.
    void RebuildLayerList();
    void RebuildParameterList();
    // Selects the row (from 1) of the list, with the cursor in the column.
    static void SelectRowOf(AListBox* list, std::int32_t row, int column);
    void AfterRowsChanged();
    void UpdateLockButtons();
    // Remove, Up, Down, Duplicate, New and MultipleAdd as the parameter row
    // and the row's type allow.
    void ShowParameterRowButtons();
    void SetButton(const char* fullName, bool enabled);
    void SetPanel(const char* fullName, bool shown);
    void ShowKindButtons(std::int32_t kind);
    std::int32_t RowOf(std::int32_t row) const { return row == 0 ? fLayerRow : row; }
    bool IsLayerNameTaken(const std::string& name, std::int32_t exceptRow) const;
    // The first row, in row order, whose domain ("Domain") or density
    // ("Density") layer the layer is; no role when none.
    struct ServedLayer {
        const char* role = nullptr;
        std::string name;
    };
    ServedLayer ServedBy(const ALayer* layer) const;
    // The layer row or the parameter row one place up (-1) or down (1).
    void MoveLayerRow(int step);
    void MoveParameterRow(int step);
    // Copies of the row's expressions that the copy alone owns: its layer is
    // about to go.
    void DetachExpressions(ALayerInfo& copy);
    // The copy's parameter takes a new expression on the dialog.
    void TakeParameter(ALayerInfo& copy, std::int32_t index);
    void AddLayerParameter(ALayerInfo& copy, std::int32_t at, const std::string& name, const std::string& units);
    // The parameter leaves the copy; its expression is freed with the dialog.
    void RemoveParameterOf(ALayerInfo& copy, std::int32_t index);
    bool RefersInCopies(const std::string& name, void* object, bool mark, bool parameters);
    // The multiple-add list told of a click; its rows are fMultiAddRows.
    void MultiAddListClicked(AOIWidget* child, std::intptr_t value);
    void KindButton(std::int32_t kind, const char* failure);

    ALayersList* fLayersList = nullptr;
    ALayerParamsList* fParamsList = nullptr;
    AMeshDocument* fDocument;
    ALayerInfoPtrBlock fCopies;
    // Parameters the dialog removed, with their expressions: the layers let
    // them go at the apply that follows, the dialog frees them at its end.
    std::vector<std::unique_ptr<AParameterInfo>> fRemovedParameters;
    std::int32_t fLayerRow = 1;
    std::int32_t fParameterRow = 1;
    std::int32_t fParameterKind = kLayerKind;
    std::int32_t fLayersChanged = 0;
    std::string fElementTitle;
    std::string fGridTitle;
    ALayerManager* fManager = nullptr;
    bool fChangeLockAllowed = true;
    // The multiple-add list's rows while its dialog is open.
    std::vector<AMultiAddRow>* fMultiAddRows = nullptr;
};
