// A list box that shows an outline, one row per item (row r shows item
// r - 1) with the item's text indented by two blanks a level, and keeps the
// list's selected row and the outline's current item together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/AListBox.h"
#include "framework/AOutline.h"

class AListOutline : public AListBox {
public:
    AListOutline(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    ~AListOutline() override;

    virtual AOutline* GetOutline() { return fOutline.get(); }
    // Selects the row of the item and makes the item current.
    virtual void SelectItem(std::int32_t index);
    virtual int GoToLevel(std::int32_t level);
    virtual void SelectCellRow(ACell cell) { SelectItem(cell.row - 1); }
    // The outline's movements, followed by SyncSelection.
    virtual std::int32_t GoPrevious();
    virtual std::int32_t GoNext();
    virtual int GoPreviousSibling();
    virtual int GoNextSibling();
    // Selects the row of the outline's current item.
    virtual void SyncSelection();
    // Deletes the row of the item and the item.
    virtual void RemoveRow(std::int32_t index);

    void SetUp() override;
    bool HasCurrentText(ACell) override { return true; }
    // Column 0: the row number; other columns: the indented item text.
    std::string GetCurrentText(ACell cell) override;
    void CellChanged(ACell cell, int code) override;
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;
    void Reset() override;

    // The item becomes the current item's first child, with a row of its own.
    void AppendItem(AOutlineItem* item);
    // The item follows the current item's subtree, with a row of its own.
    void AppendSiblingItem(AOutlineItem* item);
    // Removes the current item and its subtree from the outline and the list.
    void RemoveCurrentItem();

private:
    void AddRow();

    std::unique_ptr<AOutline> fOutline;
};
