// The list "Layers*LayersList" of the layers dialog: one row per layer copy
// of the dialog, in its row order.  Columns: 1 the current layer's check,
// 2 the eye (a closed, grey eye for a hidden layer), 3 the lock (the lock
// menu on the layer row), 4 the name and 5 the units (typed in place; units
// only for information and domain layers), 6 the tags mark (the tags
// dialog), 7 the type (the type menu on the layer row).  The list's title
// row names the columns, with the check, eye and lock pictures over the
// first three.
//
// A click on another row only makes it the dialog's layer row; on the
// layer row each column does its own edit through the dialog.  Up and Down
// move the layer row.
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

class ALayersList : public AListBox {
public:
    static constexpr int kCurrentColumn = 1;
    static constexpr int kVisibleColumn = 2;
    static constexpr int kLockColumn = 3;
    static constexpr int kNameColumn = 4;
    static constexpr int kUnitsColumn = 5;
    static constexpr int kTagsColumn = 6;
    static constexpr int kTypeColumn = 7;

    ALayersList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    ~ALayersList() override;

    // Keeps the document's layer manager and builds the menus.
    virtual void Attach(AMeshDocument* document);
    // The type menu: every type but "Root"; the lock menu: the seven layer
    // locks, each item's id its bit.
    virtual void BuildMenus();
    // One row per copy again, keeping the scroll position.
    virtual void Rebuild();
    // Stores a cell edit in progress.
    virtual void EndCellEdit();
    virtual void DeleteCurrentRow();
    virtual void InsertCurrentRow();

    // The text of a cell; row 0 holds the titles.
    std::string GetCellText(int col, int row);
    bool IsTextCell(int col) const { return col == kNameColumn || col == kUnitsColumn; }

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
    // The copy of a row, null outside the rows.
    ALayerInfo* CopyOf(int row);
    void ClickLock(int row, const kit::Rect& cellRect);
    void ClickTags(int row);
    void ClickType(int row, const kit::Rect& cellRect);
    bool ShowsTypeButton(int row);
    void RedrawRow(int row);

    AIcon fCheckIcon;
    AIcon fEyeIcon;
    AIcon fEyeClosedIcon;
    AIcon fLockIcon;
    std::unique_ptr<APopUpMenu> fTypeMenu;
    std::unique_ptr<APopUpMenu> fLockMenu;
    ALayerManager* fManager = nullptr;
};
