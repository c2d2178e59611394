// The program's resource file holds what the program looks up.
#include "kit/core/err.h"
#include "kit/res/res.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Walks the tree below a node depth first and gathers the ids of menus and items. The node's own
// id is not recorded, only those of its descendants. An id met twice fails the test, with the
// place of the second one in the message.
void CollectIds(const kit::res::Node& node, std::set<int>& ids, std::set<int>& hidden) {
    for (const kit::res::Node& child : node.children) {
        if (child.kind == "item" || child.kind == "menu") {
            // -1 stands for a missing id, so a second entry without an id is reported as a
            // duplicate of -1.
            const int id = static_cast<int>(child.Int("id", 0, -1));
            EXPECT_TRUE(ids.insert(id).second) << "command " << id << " appears twice (" << child.Where() << ")";
            // An entry without "visible" counts as shown. Being inside a hidden menu doesn't make
            // an entry hidden here; it needs its own "visible 0".
            if (child.Int("visible", 0, 1) == 0) hidden.insert(id);
        }
        CollectIds(child, ids, hidden);
    }
}

class VelmoResources : public testing::Test {
protected:
    void SetUp() override { kit::res::OpenLibrary("Loomwright", "Velmo.dat"); }
    void TearDown() override {
        kit::res::CloseAllLibraries();
        ERR_Clear();
    }
};

TEST_F(VelmoResources, MainMenuBarHoldsEveryCommandNumberOfTheProgram) {
    const kit::res::Resource* bar = kit::res::Find("LoomwrightMod", "mbMain");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->node.kind, "menubar");
    std::set<int> ids, hidden;
    // Starts below each top menu, so the ids of the top menus themselves are not gathered.
    for (const kit::res::Node& menu : bar->node.children) CollectIds(menu, ids, hidden);

    std::vector<int> wanted = {100, 101, 102, 103, 104, 109, 110, 111, 115, 116, 120, 121, 130, 140, 145, 150,
                               160, 170, 180, 181, 185, 400, 410, 420, 430, 440, 15153, 520, 521, 522, 525, 530,
                               5321, 570, 575, 580, 585, 590, 591, 592, 593, 601, 602, 603, 604, 610, 611, 612,
                               613, 614, 615, 616, 617, 618, 619, 620, 621, 622, 630, 631, 720, 7299, 730, 7399,
                               740, 7401, 7405, 750, 7501, 7502, 7503, 800, 904, 906, 908, 910, 912, 914, 999,
                               1000, 1101, 1102, 1103, 1110, 1111, 1113, 1510, 1515, 1520, 1525, 1530, 1535, 1540,
                               1550, 1560, 1570, 1600, 1605, 1700, 1702, 1704, 1706, 8000, 8005, 8010, 8020,
                               15151, 15152, 15351, 15352, 15353, 15355};
    // The ranges include both ends: this one adds 301 to 306.
    for (int id = 301; id <= 306; ++id) wanted.push_back(id);
    for (int id = 501; id <= 505; ++id) wanted.push_back(id);
    for (int id = 510; id <= 513; ++id) wanted.push_back(id);
    for (int id = 540; id <= 544; ++id) wanted.push_back(id);
    for (int id = 551; id <= 556; ++id) wanted.push_back(id);
    for (int id = 561; id <= 566; ++id) wanted.push_back(id);
    for (int id = 701; id <= 705; ++id) wanted.push_back(id);
    for (int id = 710; id <= 718; ++id) wanted.push_back(id);
    for (int id = 5301; id <= 5320; ++id) wanted.push_back(id);
    for (int id = 7201; id <= 7210; ++id) wanted.push_back(id);
    for (int id = 7301; id <= 7310; ++id) wanted.push_back(id);
    // Checked in one direction: an id in the bar that is absent from this list passes, so a new
    // command has to be added here to be covered.
    for (int id : wanted) EXPECT_TRUE(ids.count(id)) << "command " << id << " has no item";
    // The anchors the program inserts after stay in the bar, hidden.
    for (int id : {420, 430, 440, 15153, 800, 580, 585, 715, 622}) EXPECT_TRUE(hidden.count(id)) << id;
}

}  // namespace
