// The template editor's outline of item rows, the wrapper of the kit list
// class "ExportOutline".  Each row owns its item; a row chosen by the user
// shows its item's panel and lets the item set the editor's command rows.
#pragma once

#include "framework/AListOutline.h"

#include <cstdint>

class AExportDialog;
class AExportItem;
class ALayerManager;
class AMeshDocument;

class AExportOutline : public AListOutline {
public:
    AExportOutline(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);

    // The layer manager of the document whose layers the items name.
    void SetLayerManager(AMeshDocument* document);
    ALayerManager* GetLayerManager() const { return fLayerManager; }

    // After the outline's own handling, a changed row shows its panel, and
    // the row's item sets the command rows.
    void CellChanged(ACell cell, int code) override;
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;

    // The item of a row; none outside the rows.
    AExportItem* ItemAt(std::int32_t index);
    AExportItem* CurrentItem() { return ItemAt(GetOutline()->GetCurrent()); }
    std::int32_t CountRows() { return GetOutline()->GetCount(); }
    std::int32_t LevelAt(std::int32_t index);
    // A new row owning the item, showing its text.
    static AOutlineItem* MakeRow(AExportItem* item);

private:
    AExportDialog* Dialog();

    ALayerManager* fLayerManager = nullptr;
};
