/*
 * Checks an outline, a flat list of items whose levels imply the tree, and the list widget that
 * displays one. The table part fills an outline from a list of levels, sets the current index,
 * runs one action and compares the items, the current index and the answer. The fixture part wraps
 * the kit list of a loaded dialog window and checks that its rows follow the outline. Outline
 * indexes start at 0 and list rows at 1, so item i is in row i + 1.
 */
#include "framework/AOutline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "framework/AListOutline.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

// "text:level" of every item, blank-separated.
std::string Describe(AOutline& outline) {
    std::string text;
    for (int i = 0; i < outline.GetCount(); ++i) {
        if (!text.empty()) text += ' ';
        text += outline.GetItem(i)->text + ":" + std::to_string(outline.GetItem(i)->level);
    }
    return text;
}

// Items a, b, c ... with the given levels.
void Fill(AOutline& outline, const std::vector<int>& levels) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
        auto* item = new AOutlineItem(levels[i]);
        item->text = std::string(1, static_cast<char>('a' + i));
        // Index -1 appends, which keeps the letters in the order of the levels.
        outline.InsertAt(item, -1);
    }
}

AOutlineItem* NewItem() {
    // Level 7 fits none of the cases, so the levels 0 and 1 expected for "n" prove that inserting
    // sets the level from the position.
    auto* item = new AOutlineItem(7);
    item->text = "n";
    return item;
}

// One row of the table: the starting state, one action, and the state and answer expected
// afterwards.
struct OutlineCase {
    const char* name;
    std::vector<int> levels;
    int current;
    // Actions that only change the outline return 0, so the same comparison of answers serves all
    // cases.
    std::function<int(AOutline&)> action;
    const char* after;
    // May equal the number of items, which means standing after the end: with four items the index
    // is then 4.
    int current_after;
    int answer;
};

// A subtree is an item and the deeper items right after it. With levels 0 1 2 1 0 and current 0,
// a's subtree is a to d, so a new sibling goes to index 4, before e, and becomes current. A failed
// move can still change the position: GoToLevel(2) on 0 1 0 answers 0 but stops at b, index 1.
const OutlineCase kCases[] = {
    {"AppendSiblingOnEmptyIsTopLevel", {}, 0, [](AOutline& o) { o.AppendSibling(NewItem()); return 0; }, "n:0", 0, 0},
    {"AppendSiblingFollowsTheLastDescendant", {0, 1, 2, 1, 0}, 0,
     [](AOutline& o) { o.AppendSibling(NewItem()); return 0; }, "a:0 b:1 c:2 d:1 n:0 e:0", 4, 0},
    {"AppendChildIsOneDeeper", {0, 1, 0}, 0, [](AOutline& o) { o.AppendChild(NewItem()); return 0; },
     "a:0 n:1 b:1 c:0", 1, 0},
    {"AppendChildWithoutCurrentStartsTheTopLevel", {}, 0, [](AOutline& o) { o.AppendChild(NewItem()); return 0; },
     "n:0", 0, 0},
    {"RemoveSubtreeOfTwoLevelsLeavesTheNextSibling", {0, 1, 2, 2, 1, 0}, 0,
     [](AOutline& o) { o.RemoveCurrentSubtree(); return 0; }, "f:0", 0, 0},
    {"RemoveTheLastSubtreeStandsAfterTheEnd", {0, 0, 1}, 1, [](AOutline& o) { o.RemoveCurrentSubtree(); return 0; },
     "a:0", 1, 0},
    {"GoNextSiblingOnTheLastTopLevelItemReachesTheCount", {0, 1, 0, 1}, 2,
     [](AOutline& o) { return o.GoNextSibling(); }, "a:0 b:1 c:0 d:1", 4, 0},
    {"GoNextSiblingSkipsTheSubtree", {0, 1, 2, 0}, 0, [](AOutline& o) { return o.GoNextSibling(); },
     "a:0 b:1 c:2 d:0", 3, 1},
    {"GoPreviousSiblingSkipsTheSubtree", {0, 1, 2, 0}, 3, [](AOutline& o) { return o.GoPreviousSibling(); },
     "a:0 b:1 c:2 d:0", 0, 1},
    {"GoPreviousSiblingOfAFirstChildFindsTheParent", {0, 1}, 1, [](AOutline& o) { return o.GoPreviousSibling(); },
     "a:0 b:1", 0, 0},
    {"GoToLevelDescends", {0, 1, 2}, 0, [](AOutline& o) { return o.GoToLevel(2); }, "a:0 b:1 c:2", 2, 1},
    {"GoToLevelBeyondTheSubtreeStepsBack", {0, 1, 0}, 0, [](AOutline& o) { return o.GoToLevel(2); },
     "a:0 b:1 c:0", 1, 0},
    {"GoToLevelAscends", {0, 1, 2}, 2, [](AOutline& o) { return o.GoToLevel(0); }, "a:0 b:1 c:2", 0, 1},
    {"FindParentIndexLooksBeforeTheItemNotBeforeCurrent", {0, 1, 2, 1}, 3, [](AOutline& o) { return o.FindParentIndex(2); },
     "a:0 b:1 c:2 d:1", 3, 1},
    {"FindParentIndexOfTopLevel", {0, 1}, 1, [](AOutline& o) { return o.FindParentIndex(0); }, "a:0 b:1", 1, -1},
};

class OutlineTable : public testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineTable, MovesAndChanges) {
    const OutlineCase& c = GetParam();
    AOutline outline;
    Fill(outline, c.levels);
    // Set after filling, so the start does not depend on where the insertions left the current
    // item.
    outline.SetCurrent(c.current);
    // Runs before the two checks below, which read the state it leaves.
    EXPECT_EQ(c.action(outline), c.answer);
    EXPECT_EQ(Describe(outline), c.after);
    EXPECT_EQ(outline.GetCurrent(), c.current_after);
}

// GoogleTest needs these names to be unique and made of letters and digits, so a new case must
// follow that.
INSTANTIATE_TEST_SUITE_P(Outline, OutlineTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

// An outline list on the list of the list window.
class AListOutlineTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        window = WIN_Load("DialogMod", "dListWindowDBox");
        ASSERT_NE(window, nullptr);
        kitList = PANEL_FindChild(window, "List*ListBox");
        // The wrapper is on the list before WIN_Init runs, so it is already in place while the
        // window is initialized.
        list = new AListOutline(nullptr, nullptr, kitList);
        WIN_Init(window);
    }
    void TearDown() override {
        // The wrapper refers to the kit list, so it goes before the window that holds that list.
        delete list;
        WIN_SelfTerminate(window);
        WindowsTest::TearDown();
    }
    // Moves the list's cursor to column 1 of the row and asks the wrapper for the text of that
    // cell, so it tests the wrapper's answer and not stored text.
    std::string RowText(int row) {
        LBOX_GoColRow(kitList, 1, row);
        return list->GetCurrentText(LBOX_CurQueryCell(kitList));
    }
    // Answers the first selected row, or 0 for none, which is free because rows start at 1. It
    // moves the cursor as it searches.
    int SelectedRow() {
        for (int row = 1; row <= LBOX_GetUsedRows(kitList); ++row) {
            LBOX_GoColRow(kitList, 1, row);
            if (LBOX_IsCurSelected(kitList)) return row;
        }
        return 0;
    }
    static AOutlineItem* Item(const std::string& text) {
        auto* item = new AOutlineItem(0);
        item->text = text;
        return item;
    }

    kit::Window* window = nullptr;
    kit::Widget* kitList = nullptr;
    AListOutline* list = nullptr;
};

TEST_F(AListOutlineTest, RowsShowTheItemsIndentedAndFollowTheCurrentItem) {
    list->AppendSiblingItem(Item("top"));
    list->AppendItem(Item("child"));
    list->AppendItem(Item("grandchild"));
    // Climbs from "grandchild" to "top". The sibling added next then goes behind the whole
    // subtree, into row 4.
    list->GoToLevel(0);
    list->AppendSiblingItem(Item("second"));
    EXPECT_EQ(LBOX_GetUsedRows(kitList), 4) << "one row an item";
    EXPECT_EQ(RowText(1), "top");
    EXPECT_EQ(RowText(3), "    grandchild") << "two blanks a level";
    // Column 0 answers the row number as text.
    EXPECT_EQ(list->GetCurrentText(kit::Cell{0, 3}), "3");
    EXPECT_EQ(SelectedRow(), 4);

    // Takes an outline index, so 0 is "top" in row 1. Removing it takes its two descendants along,
    // and "second" moves from row 4 to row 1.
    list->SelectItem(0);
    list->RemoveCurrentItem();
    EXPECT_EQ(LBOX_GetUsedRows(kitList), 1);
    EXPECT_EQ(RowText(1), "second");
    EXPECT_EQ(list->GetOutline()->GetCurrent(), 0);
    EXPECT_EQ(SelectedRow(), 1);
}

}  // namespace
