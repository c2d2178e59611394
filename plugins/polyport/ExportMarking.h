// The marking of export items and their parameters behind the export
// dialog's pictures: the tree of the project (root), its groups and items,
// what each node's picture shows, and the clicks on the pictures of nodes
// and parameter rows.  It works on the export's item list, which it does
// not own.
#pragma once

#include "plugins/polyport/ShapefileExport.h"

#include <vector>

class ExportMarking {
public:
    // The item index of the root node (the project).
    static constexpr int kRoot = -1;
    // No node clicked yet.
    static constexpr int kNone = -2;

    // Every item's selection is copied into its saved selection.
    explicit ExportMarking(std::vector<LayerExportItem>& items);

    // The group item whose node holds the item, or kRoot.
    int ParentOf(int item) const;
    // The items a click on the node's picture acts on: every item for the
    // root, the items after a group up to the next group, else the item.
    std::vector<int> RangeOf(int item) const;
    // What the node's picture shows: an item's state, or the state over the
    // items of a group or of the whole list.
    SelectionState Shown(int item) const;

    // A click on the picture of the node of `item` (kRoot for the root):
    // cycles unmarked or partly marked, marked, unmarked and back to the
    // partial marking saved at the first click.
    void ClickNode(int item);
    // A click on the picture of parameter row `clicked` of `item`: the rows
    // take the opposite of the clicked row's flag.
    void ClickRows(int item, int clicked, const std::vector<int>& rows);

    int LastClicked() const { return lastClicked_; }

private:
    void Save(LayerExportItem& item);
    void SetState(LayerExportItem& item, SelectionState state);
    static void UpdateState(LayerExportItem& item);

    std::vector<LayerExportItem>& items_;
    int lastClicked_ = kNone;
};
