// The menu bar of the project window in the resource file carries every
// command number that the program sets up or handles.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kit/res/res.h"

namespace {

void CollectIds(const kit::res::Node& node, std::set<int>& ids) {
    if ((node.kind == "item" || node.kind == "menu") && node.Has("id")) {
        ids.insert(static_cast<int>(node.Int("id")));
    }
    for (const kit::res::Node& child : node.children) CollectIds(child, ids);
}

class MenuResourceTest : public testing::Test {
protected:
    void SetUp() override {
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        bar = kit::res::Find("LoomwrightMod", "MainMenuBar");
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override { kit::res::CloseAllLibraries(); }
    const kit::res::Resource* bar = nullptr;
};

TEST_F(MenuResourceTest, EveryCommandNumberIsAnItem) {
    std::set<int> ids;
    CollectIds(bar->node, ids);
    std::vector<int> wanted = {100, 101, 102, 103, 104, 109, 110, 111, 115, 116, 120, 121, 130,
                               140, 145, 150, 160, 170, 180, 181, 185, 400, 410, 420, 430,
                               440, 520, 521, 522, 525, 530, 5321, 570, 575, 580, 585, 617,
                               622, 720, 7299, 730, 7399, 740, 7401, 7405, 750, 800, 999,
                               1000, 1101, 1102, 1103, 1110, 1111, 1113, 1510, 1515, 1520,
                               1525, 1530, 1535, 1540, 1550, 1560, 1570, 1600, 1605, 1700,
                               1702, 1704, 1706, 8000, 8005, 8010, 8020, 15151, 15152, 15153,
                               15351, 15352, 15353, 15355};
    auto range = [&](int first, int last, int step = 1) {
        for (int n = first; n <= last; n += step) wanted.push_back(n);
    };
    range(301, 306);
    range(501, 505);
    range(510, 513);
    range(540, 544);
    range(551, 556);
    range(561, 566);
    range(590, 593);
    range(601, 604);
    range(610, 616);
    range(618, 621);
    range(630, 631);
    range(701, 705);
    range(710, 718);
    range(904, 914, 2);
    range(5301, 5320);
    range(7201, 7210);
    range(7301, 7310);
    range(7501, 7503);
    for (int n : wanted) EXPECT_TRUE(ids.count(n)) << "no menu item " << n;
}

TEST_F(MenuResourceTest, WindowListAnchorIsTheLastItemOfItsMenu) {
    for (const kit::res::Node& menu : bar->node.children) {
        for (std::size_t i = 0; i < menu.children.size(); ++i) {
            if (menu.children[i].Int("id") == 800) {
                EXPECT_EQ(i + 1, menu.children.size());
                return;
            }
        }
    }
    FAIL() << "no item 800 in a menu of the bar";
}

}  // namespace
