// The list "LayerParams*LayerParamsList" of the layers dialog: the
// parameters of the dialog's layer row copy, one a row.  Columns: 1 the
// clock of a timed parameter, 2 the lock (the lock menu on the parameter
// row), 3 the name and 4 the units (typed in place), 5 the value type (the
// type menu), 6 the tags mark (the tags dialog), 7 the value: a constant as
// its text, any other expression as "Expression...", and on the parameter
// row the calculator button that opens the expression editor.  A data
// layer's rows read "<Static Data>" as far as its data has columns and
// "<Empty Parameter>" beyond.
//
// "Lock All Params" on the layer counts as every parameter lock set.
#pragma once

#include "framework/AIcon.h"
#include "framework/AListBox.h"
#include "framework/APopUpMenu.h"

#include <cstdint>
#include <memory>
#include <string>

class ALayerInfo;
class ALayerManager;
class ALayersDialog;
class AMeshDocument;

class ALayerParamsList : public AListBox {
public:
    static constexpr int kTimedColumn = 1;
    static constexpr int kLockColumn = 2;
    static constexpr int kNameColumn = 3;
    static constexpr int kUnitsColumn = 4;
    static constexpr int kTypeColumn = 5;
    static constexpr int kTagsColumn = 6;
    static constexpr int kValueColumn = 7;
    // The calculator button's width at the value cell's right end.
    static constexpr int kCalculatorWidth = 16;
    static constexpr std::int32_t kAllLocks = 0xFFFF;

    ALayerParamsList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    ~ALayerParamsList() override;

    // Keeps the layer manager and the project's time setting; builds the
    // menus.
    virtual void Attach(AMeshDocument* document);
    // The type menu: every value type whose name does not begin with "*";
    // the lock menu: the parameter locks but "Lock Time", ids their bits.
    virtual void BuildMenus();
    // One row per parameter again, keeping the current cell and the scroll.
    virtual void Rebuild();
    virtual void EndCellEdit();

    // The text of a cell; row 0 holds the titles.
    std::string GetCellText(int col, int row);
    bool IsTextCell(int col) const { return col == kNameColumn || col == kUnitsColumn; }
    // The parameter's own locks, or all of them under "Lock All Params".
    std::int32_t EffectiveLocks(int row);
    // Whether a value text shows as it is: a number or a quoted text.
    static bool IsConstantText(const std::string& text);

    void SetUp() override;
    bool HasCurrentText(ACell cell) override;
    std::string GetCurrentText(ACell cell) override { return GetCellText(cell.col, cell.row); }
    void SetCurrentText(ACell cell, const std::string& text) override;
    void FreeCurrentText(ACell) override {}
    int IsCellEditable(ACell cell) override;
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    void DrawFocusMark(ACell, int) override {}
    void EraseFocusMark(ACell, int) override {}
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;
    void HandleListKey(ACell cell, int code) override;
    void CommitEdit(ACell cell, int code) override;
    void CellChanged(ACell cell, int code) override;
    void Reset() override;

    APopUpMenu* GetTypeMenu() const { return fTypeMenu.get(); }
    APopUpMenu* GetLockMenu() const { return fLockMenu.get(); }

private:
    ALayersDialog* Dialog();
    // The layer row's copy; null without a dialog.
    ALayerInfo* Copy();
    int CountRows();
    bool IsDataLayer();
    bool HasOverrides(int row);
    void ClickTimed(int row);
    void ClickLock(int row, const kit::Rect& cellRect);
    void ClickType(int row, const kit::Rect& cellRect);
    void ClickTags(int row);
    void ClickValue(int row, const kit::Rect& cellRect);
    void RedrawRow(int row);

    AIcon fCheckIcon;
    std::unique_ptr<APopUpMenu> fTypeMenu;
    std::unique_ptr<APopUpMenu> fLockMenu;
    ALayerManager* fManager = nullptr;
    bool fTimeEnabled = false;
};
