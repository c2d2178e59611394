// The marking behind the export dialog's pictures, on item lists alone:
// clicks on the pictures of the root, of groups, of items and of parameter
// rows, and what the pictures of groups and the root show.
#include "plugins/polyport/ExportMarking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An item with parameters given by their flags ("101": three, two marked);
// "-" an item without parameters (a maps layer), "G" a group.
LayerExportItem Item(const std::string& flags) {
    LayerExportItem item;
    if (flags == "G") {
        item.layerKind = vlm::kGroupLayer;
        return item;
    }
    item.layerKind = flags == "-" ? vlm::kMapsLayer : vlm::kInformationLayer;
    if (flags == "-") return item;
    int marked = 0;
    for (char c : flags) {
        item.parameters.push_back(ExportParameter{"p", "Real", static_cast<std::uint8_t>(c == '1')});
        marked += c == '1';
    }
    item.state = marked == 0 ? SelectionState::kNone
                 : marked == static_cast<int>(flags.size()) ? SelectionState::kAll
                                                              : SelectionState::kSome;
    return item;
}

// The items' flags as Item() takes them; an item without parameters shows
// its state ("-1", "-3").
std::string Flags(const std::vector<LayerExportItem>& items) {
    std::string out;
    for (const LayerExportItem& item : items) {
        if (!out.empty()) out += ' ';
        if (item.IsGroup()) {
            out += 'G';
        } else if (item.parameters.empty()) {
            out += "-" + std::to_string(static_cast<int>(item.state));
        } else {
            for (const ExportParameter& p : item.parameters) out += p.selected ? '1' : '0';
        }
    }
    return out;
}

struct ClickCase {
    const char* name;
    std::vector<std::string> items;
    std::vector<int> clicks;             // nodes clicked in turn (-1 the root)
    std::vector<std::string> afterEach;  // the flags after each click
};

class NodeClicks : public testing::TestWithParam<ClickCase> {};

TEST_P(NodeClicks, CycleAsTheUserSeesThem) {
    const ClickCase& c = GetParam();
    std::vector<LayerExportItem> items;
    for (const std::string& flags : c.items) items.push_back(Item(flags));
    ExportMarking marking(items);
    ASSERT_EQ(c.clicks.size(), c.afterEach.size());
    for (std::size_t i = 0; i < c.clicks.size(); ++i) {
        marking.ClickNode(c.clicks[i]);
        EXPECT_EQ(Flags(items), c.afterEach[i]) << "after click " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExportMarking, NodeClicks,
    testing::Values(
        // Nothing marked: all, none, and all again (nothing was marked to go back to).
        ClickCase{"RootFromNothing", {"00", "-", "000"}, {-1, -1, -1, -1}, {"11 -3 111", "00 -1 000", "11 -3 111", "00 -1 000"}},
        // A partial marking: all, none, then the partial marking again.
        ClickCase{"RootPartialComesBack", {"10", "-", "000"}, {-1, -1, -1, -1}, {"11 -3 111", "00 -1 000", "10 -1 000", "11 -3 111"}},
        // A maps layer's item marks and unmarks.
        ClickCase{"ItemWithoutParameters", {"-", "01"}, {0, 0, 0}, {"-3 01", "-1 01", "-3 01"}},
        ClickCase{"ItemPartial", {"011", "1"}, {0, 0, 0}, {"111 1", "000 1", "011 1"}},
        // A group acts on the items up to the next group.
        ClickCase{"GroupRange", {"0", "G", "01", "-", "G", "0"}, {1, 1, 1}, {"0 G 11 -3 G 0", "0 G 00 -1 G 0", "0 G 01 -1 G 0"}},
        // Clicking elsewhere in between starts the cycle afresh: the second
        // click on item 0 marks all rather than restoring.
        ClickCase{"OtherNodeBreaksTheCycle", {"10", "0"}, {0, 0, 1, 0}, {"11 0", "00 0", "00 1", "11 1"}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(ExportMarking, GroupAndRootPicturesFollowTheirItems) {
    std::vector<LayerExportItem> items = {Item("0"), Item("G"), Item("11"), Item("11"), Item("G"), Item("00")};
    ExportMarking marking(items);
    EXPECT_EQ(marking.Shown(1), SelectionState::kAll);
    EXPECT_EQ(marking.Shown(4), SelectionState::kNone);
    EXPECT_EQ(marking.Shown(ExportMarking::kRoot), SelectionState::kSome);
    EXPECT_EQ(marking.ParentOf(0), ExportMarking::kRoot);
    EXPECT_EQ(marking.ParentOf(3), 1);
    EXPECT_EQ(marking.ParentOf(5), 4);
    EXPECT_EQ(marking.ParentOf(4), ExportMarking::kRoot);
    marking.ClickRows(2, 0, {0});
    EXPECT_EQ(items[2].state, SelectionState::kSome);
    EXPECT_EQ(marking.Shown(1), SelectionState::kSome);
    marking.ClickNode(0);
    marking.ClickNode(5);
    marking.ClickNode(1);  // a group shown partly marked becomes marked
    EXPECT_EQ(marking.Shown(ExportMarking::kRoot), SelectionState::kAll);
}

TEST(ExportMarking, HighlightedRowsFlipTogetherToTheOppositeOfTheClickedRow) {
    struct Case {
        const char* flags;
        int clicked;
        std::vector<int> rows;
        const char* after;
        SelectionState state;
    };
    for (const Case& c : {Case{"01010", 1, {0, 1, 3}, "00000", SelectionState::kNone},
                          Case{"01010", 0, {0, 1, 3}, "11010", SelectionState::kSome},
                          Case{"011", 0, {0}, "111", SelectionState::kAll},
                          Case{"011", 2, {2}, "010", SelectionState::kSome}}) {
        std::vector<LayerExportItem> items = {Item(c.flags)};
        ExportMarking marking(items);
        marking.ClickRows(0, c.clicked, c.rows);
        EXPECT_EQ(Flags(items), c.after) << c.flags << " clicked " << c.clicked;
        EXPECT_EQ(items[0].state, c.state);
        EXPECT_EQ(marking.LastClicked(), 0);
        EXPECT_EQ(Flags(items), [&] {
            std::string saved;
            for (std::uint8_t f : items[0].savedSelection) saved += f ? '1' : '0';
            return saved;
        }()) << "the rows' marking is saved for the item's cycle";
    }
}

TEST(ExportMarking, RowClickThenNodeClicksCycleBackToTheRowsMarking) {
    std::vector<LayerExportItem> items = {Item("000")};
    ExportMarking marking(items);
    marking.ClickRows(0, 1, {1});
    EXPECT_EQ(Flags(items), "010");
    marking.ClickNode(0);  // the item was the last clicked: partly marked becomes all
    EXPECT_EQ(Flags(items), "111");
    marking.ClickNode(0);
    EXPECT_EQ(Flags(items), "000");
    marking.ClickNode(0);
    EXPECT_EQ(Flags(items), "010");
}

}  // namespace
