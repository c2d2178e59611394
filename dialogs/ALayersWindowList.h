// The list "Layers*LayersWindowList" of the layers window: one row per
// layer shown, in the layer manager's order.  A group always has a row; the
// layers after it, up to the next group, are its members and have rows only
// while it is open.  Columns: 1 the current-layer mark, 2 the eye, 3 a
// group's arrow, 4 the kind's pictures (grey for a layer without objects;
// an information layer adds its interpolation method and, when its
// contours may intersect, the crossing mark), 5 the name.
//
// Clicks make a layer current (column 1), show or hide the selected layers
// (column 2) and open or close a group (column 3); the up and down keys
// move the selected row.  Each row's client value is its layer's index + 1.
#pragma once

#include "framework/AIcon.h"
#include "framework/AListBox.h"

#include <cstdint>
#include <string>
#include <vector>

class ALayer;
class ALayerManager;
class ALayersWindow;
class AMeshDocument;

class ALayersWindowList : public AListBox {
public:
    static constexpr int kCurrentColumn = 1;
    static constexpr int kEyeColumn = 2;
    static constexpr int kGroupColumn = 3;
    static constexpr int kKindColumn = 4;
    static constexpr int kNameColumn = 5;

    ALayersWindowList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);

    // The layer indexes that have rows, in row order, with closed groups
    // hiding their members.
    static std::vector<std::int32_t> ShownLayers(const ALayerManager& manager);

    // The names of the pictures of the kind column (icons of "IconsMod"):
    // the kind's, then for an information layer its interpolation method's
    // and the crossing mark when its contours may intersect; each grey
    // ("Dimmed") for a layer without objects.
    static std::vector<std::string> KindIcons(ALayer& layer);

    virtual void Fill(AMeshDocument* document);
    // Selects the row of the layer; nothing when it has none.
    virtual void SelectLayer(ALayer* layer);
    virtual void DisableToolbar();
    virtual void SetUpToolbar(ALayer* layer);
    // The selected row (from 0); -1 when none.
    virtual std::int32_t SelectedRow();
    // The index of the layer the row (from 0) shows; -1 beyond the rows.
    virtual std::int32_t LayerIndexOfRow(std::int32_t row);

    void SetUp() override;
    bool HasCurrentText(ACell cell) override { return cell.col == kNameColumn && LayerOfRow(cell.row) != nullptr; }
    std::string GetCurrentText(ACell cell) override;
    int IsCellEditable(ACell) override { return 0; }
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;
    void HandleListKey(ACell cell, int code) override;
    void SelectCurrentRow() override;

    ALayerManager* GetLayerManager() const { return fManager; }

private:
    // The layer of a list row (from 1); null outside the rows.
    ALayer* LayerOfRow(int row) const;
    ALayersWindow* Window();
    void ClickCurrent(ALayer* layer);
    void ClickEye(int row);
    void ClickGroup(ALayer* layer);
    // The selected rows (from 1).
    std::vector<int> SelectedRows();
    void DrawKindIcons(ALayer& layer, const kit::Rect& cellRect);

    AIcon fCheckIcon;
    AIcon fEyeIcon;
    AIcon fEyeClosedIcon;
    AIcon fLockIcon;
    ALayerManager* fManager = nullptr;
    AMeshDocument* fDocument = nullptr;
    // The layer index of each row.
    std::vector<std::int32_t> fRows;
};
