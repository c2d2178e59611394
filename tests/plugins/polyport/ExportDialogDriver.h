// A person in polyport's export dialog, for the tests: where the pictures of
// the tree's nodes and the list's rows are, and steps taken when the kit
// waits for input while the dialog runs.
#pragma once

#include "kit/objects/wgt.h"
#include "kit/events/event.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/olbox.h"
#include "plugins/polyport/ShapefileExportDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace polyporttest {

inline kit::Window* ExportDialog() { return kit::testing::FindWindow(ShapefileExportDialog::kResourceName); }

inline kit::Widget* DialogChild(const std::string& name) {
    kit::Window* dialog = ExportDialog();
    return dialog != nullptr ? kit::testing::FindChild(dialog, name) : nullptr;
}
inline kit::Widget* Tree() { return DialogChild("Layers*OLBox"); }
inline kit::Widget* Params() { return DialogChild("Params*ListBox"); }

inline void ClickChild(const std::string& name, int mods = 0) {
    kit::testing::Pointer p;
    p.mods = mods;
    kit::testing::Click(DialogChild(name), p);
    kit::testing::Drain();
}

// The tree's node of an item (-1: the root).
inline int NodeOf(int item) {
    kit::Widget* tree = Tree();
    for (int row = 1; row <= LBOX_GetUsedRows(tree); ++row) {
        const int node = OLBOX_NodeOfRow(tree, row);
        if (OLBOX_GetData(tree, node) == item) return node;
    }
    return -1;
}

// A click (or a double click) on the picture of an item's node.
inline void ClickNodePicture(int item, bool twice = false) {
    kit::Widget* tree = Tree();
    const int node = NodeOf(item);
    const kit::Rect cell =
        static_cast<kit::ListBox*>(tree)->CellRect({1, static_cast<std::int16_t>(OLBOX_RowOf(tree, node))});
    int depth = 0;
    for (int n = OLBOX_GetParent(tree, node); n >= 0; n = OLBOX_GetParent(tree, n)) ++depth;
    kit::testing::Pointer p;
    p.at = kit::Point{static_cast<std::int16_t>(cell.x + (depth + 1) * kit::kOutlineIndent + 6),
                      static_cast<std::int16_t>(cell.y + cell.h / 2)};
    kit::testing::Click(tree, p);
    if (twice) {
        p.doubleClick = true;
        kit::testing::Click(tree, p);
    }
    kit::testing::Drain();
}

// A click in a cell of the parameter list (rows from 1), with modifiers.
inline void ClickParamCell(int row, int column, int mods = 0) {
    kit::Widget* list = Params();
    const kit::Rect cell =
        static_cast<kit::ListBox*>(list)->CellRect({static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)});
    kit::testing::Pointer p;
    p.mods = mods;
    p.at = kit::Point{static_cast<std::int16_t>(cell.x + cell.w / 2), static_cast<std::int16_t>(cell.y + cell.h / 2)};
    kit::testing::Click(list, p);
    kit::testing::Drain();
}

// What the picture of an item's node shows: 1 unmarked, 2 partly, 3 marked.
inline int NodeMark(int item) { return OLBOX_GetPicture(Tree(), NodeOf(item)) + 1; }

// Steps taken one at a time whenever the kit waits for input; other needs,
// and input after the last step, go to the supplier that was set before.
class DialogSteps : public kit::InputSupplier {
public:
    explicit DialogSteps(std::vector<std::function<void()>> steps)
        : steps_(std::move(steps)), previous_(kit::GetInputSupplier()) {
        kit::SetInputSupplier(this);
    }
    ~DialogSteps() override { kit::SetInputSupplier(previous_); }
    DialogSteps(const DialogSteps&) = delete;
    DialogSteps& operator=(const DialogSteps&) = delete;
    bool Supply(kit::Need need) override {
        if (need == kit::Need::Input && next_ < steps_.size()) {
            steps_[next_++]();
            return true;
        }
        return previous_ != nullptr && previous_->Supply(need);
    }
    bool AllTaken() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<void()>> steps_;
    kit::InputSupplier* previous_;
    std::size_t next_ = 0;
};

// The person who marks everything, leaves the project files out and
// confirms.
inline void MarkEverythingAndConfirm() {
    ASSERT_NE(ExportDialog(), nullptr);
    ClickNodePicture(-1);
    ClickChild("CreateApr*TButton");
    ClickChild("Ok*TButton");
}

}  // namespace polyporttest
