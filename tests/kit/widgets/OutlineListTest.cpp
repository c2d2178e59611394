// The list box in outline form: rows of the shown nodes with their indent,
// markers and pictures; clicks on markers, pictures and texts, double
// clicks, and the notifications its owner relies on.
#include "../KitFixture.h"

#include "kit/core/keys.h"
#include "kit/draw/DrawResource.h"
#include "kit/draw/icon.h"
#include "kit/draw/image.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/olbox.h"

namespace {

using kittest::At;

// Tests the outline list through a small tree of five nodes, built afresh for each test, and
// through the notifications it sends. Recording stands in as the list's notify procedure and
// writes picture, selection and expansion notices into one shared list, which the tests compare as
// text. Clicks go through On, which turns a node and a part of its row into a point, so the node
// must be shown at that moment. Node numbers stay fixed while row numbers change with every
// collapse.
const char* const kResources = R"(
module OutlineTest
window wOutline box 0 0 300 240 label "Outline" {
  outlinelist Tree*OLBox box 0 0 280 220
}
)";

// What the list told: "<code>:<node>[:<kind>]".
std::vector<std::string>& Told() {
    // Recording is a plain function without access to the fixture, so the list it fills is shared
    // by the tests and SetUp has to clear it.
    static std::vector<std::string> told;
    return told;
}

// Notes three codes and passes every code on to the default handling. Picture and expansion
// entries carry the kind as a third number: "240:2:1" is a double click on the picture of node 2,
// and "242:2:0" is the collapse of node 2. A selection entry has no kind.
std::intptr_t Recording(kit::Object* object, int code) {
    const kit::NotifyRecord& r = kit::CurrentNotify();
    if (code == kit::kNfyOutlinePicture || code == kit::kNfyOutlineExpand) {
        Told().push_back(std::to_string(code) + ":" + std::to_string(r.index) + ":" + std::to_string(r.kind));
    } else if (code == kit::kNfyOutlineSelect) {
        Told().push_back(std::to_string(code) + ":" + std::to_string(r.index));
    }
    return object->DefaultNotify(code);
}

class OutlineListTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kit::res::OpenLibraryText("OutlineTest", kResources, "outline.dat");
        window = WIN_Load("OutlineTest", "wOutline");
        list = kit::testing::FindChild(window, "Tree*OLBox");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(dynamic_cast<kit::OutlineList*>(list), nullptr);
        for (int i = 0; i < 3; ++i) {
            kit::Image* image = IMAGE_NewSized(12, 13, nullptr);
            icons.push_back(ICON_Create());
            ICON_SetResImage(icons.back(), image);
            IMAGE_Dispose(image);
        }
        OLBOX_SetPictures(list, icons);
        // Project / A, Group / B, C.
        root = OLBOX_AddNode(list, -1, "Project", 0, 100);
        // Nodes are numbered from 0 in the order they are added, so the expected texts name 1 for
        // "A", 2 for "Group" and 3 for "B". The third argument after the list is the label's
        // picture, an index into the three icons, and the last is the program's own data.
        a = OLBOX_AddNode(list, root, "A", 1, 101);
        group = OLBOX_AddNode(list, root, "Group", 2, 102);
        b = OLBOX_AddNode(list, group, "B", 0, 103);
        c = OLBOX_AddNode(list, group, "C", 0, 104);
        OLBOX_Expand(list, root, true);
        OLBOX_Expand(list, group, true);
        WIN_SetMode(window, 0);
        WIN_Show(window);
        kit::testing::Drain();
        // Recording is attached after the tree is built and the window shown, and the list is
        // cleared, so the tests start with no entries.
        WGT_SetNfyProc(list, &Recording);
        Told().clear();
    }
    void TearDown() override {
        // Gives up the fixture's own references to the icons before the kit is torn down.
        for (kit::Icon* icon : icons) kit::Unref(icon);
        KitTest::TearDown();
    }
    // A point in the row of a node: on its marker, its picture or its text.
    kit::testing::Pointer On(int node, kit::OutlineList::Part part) {
        // Rows count from 1 and a hidden node has row 0, so this works for shown nodes.
        const int row = OLBOX_RowOf(list, node);
        const kit::Rect cell = static_cast<kit::ListBox*>(list)->CellRect({1, static_cast<std::int16_t>(row)});
        int depth = 0;
        // Counts the steps up to the root, whose parent is below 0: "B" goes through "Group" and
        // "Project" and gets depth 2.
        for (int n = OLBOX_GetParent(list, node); n >= 0; n = OLBOX_GetParent(list, n)) ++depth;
        // One indent per level and one more for the marker's column. For "Group" at depth 1 the
        // picture starts two indents into the cell, and the marker's centre lies at one and a
        // half.
        const int pictureX = cell.x + depth * kit::kOutlineIndent + kit::kOutlineIndent;
        // 6 is the middle of a picture 12 wide, and 40 is well past it, on the text.
        const int x = part == kit::OutlineList::Part::Marker ? pictureX - kit::kOutlineIndent / 2
                      : part == kit::OutlineList::Part::Picture ? pictureX + 6
                                                                 : pictureX + 40;
        return At(x, cell.y + cell.h / 2);
    }
    std::vector<int> Rows() {
        std::vector<int> rows;
        // The upper bound is included because the first row is 1.
        for (int r = 1; r <= LBOX_GetUsedRows(list); ++r) rows.push_back(OLBOX_NodeOfRow(list, r));
        return rows;
    }
    void ClickAt(const kit::testing::Pointer& p) {
        kit::testing::Click(list, p);
        kit::testing::Drain();
    }
    // Marks just the second press of a pair; the tests send the plain click before it.
    static kit::testing::Pointer Twice(kit::testing::Pointer p) {
        p.doubleClick = true;
        return p;
    }

    kit::Window* window = nullptr;
    kit::Widget* list = nullptr;
    std::vector<kit::Icon*> icons;
    int root = -1, a = -1, group = -1, b = -1, c = -1;
};

TEST_F(OutlineListTest, RowsAreTheShownNodesInTreeOrder) {
    EXPECT_EQ(Rows(), (std::vector<int>{root, a, group, b, c}));
    EXPECT_EQ(OLBOX_GetData(list, group), 102);
    OLBOX_Expand(list, group, false);
    EXPECT_EQ(Rows(), (std::vector<int>{root, a, group}));
    EXPECT_EQ(OLBOX_RowOf(list, b), 0);
    // Collapsing the root hides the group without changing the group's own state, which shows when
    // the root opens again.
    OLBOX_Expand(list, root, false);
    EXPECT_EQ(Rows(), std::vector<int>{root});
    OLBOX_Expand(list, root, true);
    EXPECT_EQ(Rows(), (std::vector<int>{root, a, group})) << "the group stays collapsed inside";
    // Expanding and collapsing by call sends no expansion notice, and with nothing selected there
    // is no selection to report either.
    EXPECT_TRUE(Told().empty());
}

TEST_F(OutlineListTest, WhatAPressHitsDecidesWhatHappens) {
    using Part = kit::OutlineList::Part;
    auto* outline = static_cast<kit::OutlineList*>(list);
    EXPECT_EQ(outline->PartAt(*On(group, Part::Marker).at), Part::Marker);
    EXPECT_EQ(outline->PartAt(*On(a, Part::Marker).at), Part::None) << "a node without children has no marker";
    EXPECT_EQ(outline->PartAt(*On(a, Part::Picture).at), Part::Picture);
    EXPECT_EQ(outline->PartAt(*On(a, Part::Text).at), Part::Text);

    // The marker collapses without selecting.
    ClickAt(On(group, Part::Marker));
    EXPECT_EQ(Told(), std::vector<std::string>{"242:2:0"});
    EXPECT_FALSE(OLBOX_IsExpanded(list, group));
    EXPECT_EQ(OLBOX_GetSelected(list), -1);

    // The picture selects its row and is told.
    Told().clear();
    ClickAt(On(a, Part::Picture));
    // The selection is told before the picture, so an owner handling the picture notice finds the
    // row already selected.
    EXPECT_EQ(Told(), (std::vector<std::string>{"241:1", "240:1:0"}));
    EXPECT_EQ(OLBOX_GetSelected(list), a);

    // The text selects as a list box row does.
    Told().clear();
    ClickAt(On(group, Part::Text));
    EXPECT_EQ(Told(), std::vector<std::string>{"241:2"});
    EXPECT_EQ(OLBOX_GetSelected(list), group);

    // Keys move the selection and say so.
    Told().clear();
    // The selection is on "Group", node 2, and Up takes it to "A", node 1.
    kit::testing::Key(list, kit::kKeyUp);
    kit::testing::Drain();
    EXPECT_EQ(Told(), std::vector<std::string>{"241:1"});
}

TEST_F(OutlineListTest, ADoubleClickOnAPictureNeverExpandsOrCollapses) {
    using Part = kit::OutlineList::Part;
    ClickAt(On(group, Part::Picture));
    ClickAt(Twice(On(group, Part::Picture)));
    // The second click brings no further "241:2", as the row was selected already; it adds the
    // picture notice with kind 1.
    EXPECT_EQ(Told(), (std::vector<std::string>{"241:2", "240:2:0", "240:2:1"}));
    EXPECT_TRUE(OLBOX_IsExpanded(list, group));

    // On the text a double click does.
    Told().clear();
    ClickAt(On(group, Part::Text));
    ClickAt(Twice(On(group, Part::Text)));
    // The plain click on the text tells nothing, because the group is still selected from the
    // clicks on its picture. What remains is the collapse caused by the double click.
    EXPECT_EQ(Told(), std::vector<std::string>{"242:2:0"});
    EXPECT_FALSE(OLBOX_IsExpanded(list, group));
    EXPECT_EQ(OLBOX_GetSelected(list), group) << "the selected node stays selected";
}

TEST_F(OutlineListTest, SelectingAndCollapsingTellTheSelection) {
    OLBOX_Select(list, b);
    EXPECT_EQ(OLBOX_GetSelected(list), b);
    OLBOX_SetPicture(list, b, 2);
    EXPECT_EQ(OLBOX_GetPicture(list, b), 2);
    // Collapsing hides the selected node: nothing is selected then.
    OLBOX_Expand(list, group, false);
    EXPECT_EQ(OLBOX_GetSelected(list), -1);
    // Selecting by call is told as well, here as node 3. The collapse then reports -1 for the lost
    // selection, and changing a picture reports nothing.
    EXPECT_EQ(Told(), (std::vector<std::string>{"241:3", "241:-1"}));
    OLBOX_Reset(list);
    EXPECT_EQ(LBOX_GetUsedRows(list), 0);
}

}  // namespace
