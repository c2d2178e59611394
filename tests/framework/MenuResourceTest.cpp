// The menu bar of the project window in the resource file carries every
// command number that the program sets up or handles.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/Commands.h"
#include "kit/res/res.h"

namespace {

// The item or menu of that number, depth first; none when absent.
const kit::res::Node* FindId(const kit::res::Node& node, int id) {
    // The node itself is tested before its children, so of two nodes with the same number the
    // first in file order is returned. Nodes of other kinds are not matched themselves but are
    // still searched through.
    if ((node.kind == "item" || node.kind == "menu") && node.Has("id") && node.Int("id") == id) return &node;
    for (const kit::res::Node& child : node.children)
        if (const kit::res::Node* found = FindId(child, id)) return found;
    // A result points into the tree that was passed in, so it is good only while that tree exists.
    return nullptr;
}

// Unlike FindId this walks the whole tree. Menus count as well as items, and a number used twice
// is kept once.
void CollectIds(const kit::res::Node& node, std::set<int>& ids) {
    if ((node.kind == "item" || node.kind == "menu") && node.Has("id")) {
        ids.insert(static_cast<int>(node.Int("id")));
    }
    for (const kit::res::Node& child : node.children) CollectIds(child, ids);
}

// The fixture opens the program's real resource file, so an edit to the menu there can fail these
// tests without any change to code. The pointer bar refers to the loaded resource and is not to be
// used once TearDown has closed the libraries.
class MenuResourceTest : public testing::Test {
protected:
    void SetUp() override {
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        bar = kit::res::Find("LoomwrightMod", "MainMenuBar");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use bar
        // without checking it.
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override { kit::res::CloseAllLibraries(); }
    const kit::res::Resource* bar = nullptr;
};

TEST_F(MenuResourceTest, EveryCommandNumberIsAnItem) {
    std::set<int> ids;
    CollectIds(bar->node, ids);
    // These are the single numbers; the unbroken runs are added by range below.
    std::vector<int> wanted = {100, 101, 102, 103, 104, 109, 110, 111, 115, 116, 120, 121, 130,
                               140, 145, 150, 160, 170, 180, 181, 185, 400, 410, 420, 430,
                               440, 520, 521, 522, 525, 530, 5321, 570, 575, 580, 585, 617,
                               622, 720, 7299, 730, 7399, 740, 7401, 7405, 750, 800, 999,
                               1000, 1101, 1102, 1103, 1110, 1111, 1113, 1510, 1515, 1520,
                               1525, 1530, 1535, 1540, 1550, 1560, 1570, 1600, 1605, 1700,
                               1702, 1704, 1706, 8000, 8005, 8010, 8020, 15151, 15152, 15153,
                               15351, 15352, 15353, 15355};
    // Both ends are included: range(301, 306) adds six numbers, and range(904, 914, 2) adds 904,
    // 906, 908, 910, 912 and 914.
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
    // The layer items come from the named constants, so this run follows any change to them.
    range(cmd::kFirstShowLayer, cmd::kLastShowLayer);
    range(7201, 7210);
    range(7301, 7310);
    range(7501, 7503);
    // EXPECT goes on after a failure, so one run names every missing number.
    for (int n : wanted) EXPECT_TRUE(ids.count(n)) << "no menu item " << n;
    // The number below the first layer item would stand for no layer.
    EXPECT_FALSE(ids.count(cmd::kShowLayerBase - 1));
}

// The plug-in file commands that are no imports into the layer ("Export as
// Shapefiles...") follow 440, which stands outside the Import submenu; the
// imports follow 15153 inside it.
TEST_F(MenuResourceTest, OnlyImportsOfPlugInsStandInTheImportSubmenu) {
    // The searches below start from this node, so they see the submenu's contents and nothing
    // beside it.
    const kit::res::Node* import = FindId(bar->node, 1515);
    ASSERT_NE(import, nullptr);
    EXPECT_NE(FindId(*import, 15153), nullptr);
    EXPECT_EQ(FindId(*import, 440), nullptr);
    // Finding 440 from the bar shows that the empty result above means "outside the submenu" and
    // not "missing altogether".
    EXPECT_NE(FindId(bar->node, 440), nullptr);
}

TEST_F(MenuResourceTest, WindowListAnchorIsTheLastItemOfItsMenu) {
    // Only the direct children of the bar's menus are looked at. An item 800 placed inside a
    // submenu is not found, and the test ends in the failure at the bottom.
    for (const kit::res::Node& menu : bar->node.children) {
        for (std::size_t i = 0; i < menu.children.size(); ++i) {
            if (menu.children[i].Int("id") == 800) {
                // With 12 children the anchor must be at i = 11. Anything after it would make the
                // count larger than i + 1.
                EXPECT_EQ(i + 1, menu.children.size());
                return;
            }
        }
    }
    FAIL() << "no item 800 in a menu of the bar";
}

// The framework's named command numbers are the items they are named after.
TEST_F(MenuResourceTest, NamedCommandsAreTheirItems) {
    // Comparing labels catches what a search by number alone would miss: a constant changed to a
    // number that belongs to some other item.
    const struct {
        std::int32_t number;
        const char* label;
    } named[] = {
        {cmd::kUndo, "Undo"},
        {cmd::kTimeTable, "Time Table..."},
        {cmd::kCurrentTime, "Current Time..."},
        {cmd::kMotifLook, "Motif Look"},
        {cmd::kPresentationManagerLook, "Presentation Manager Look"},
        {cmd::kWindowsLook, "Windows Look"},
        {cmd::kMacintoshLook, "Macintosh Look"},
        {cmd::kWindows95Look, "Windows 95 Look"},
        {cmd::kNativeLook, "Native Look"},
        {cmd::kGlobalVariables, "Global Variables..."},
        {cmd::kPlugIns, "Plug-ins..."},
        {cmd::kProjectTypeCommand, "Project Type Command"},
        {cmd::kLayersDialog, "Layers..."},
        {cmd::kHideOtherLayers, "Hide Other Layers"},
        {cmd::kShowAllLayers, "Show All Layers"},
        {cmd::kLayersWindow, "Layers Window"},
        {cmd::kShowLayerMenu, "Show Layer"},
        {cmd::kZoomIn, "Zoom In"},
        {cmd::kZoomOut, "Zoom Out"},
        {cmd::kActualSize, "Actual Size"},
        {cmd::kZoomToFit, "Zoom to Fit"},
        {cmd::kDrawingSize, "Drawing Size..."},
        {cmd::kScaleAndUnits, "Scale and Units..."},
        {cmd::kPreferences, "Preferences..."},
        {cmd::kScaleToFit, "Scale to Fit"},
        {cmd::kProjectOption, "Project Option"},
        {cmd::kProjectOption2, "Project Option 2"},
        {cmd::kAutomaticUpdate, "Automatic Update"},
        {cmd::kRedrawAll, "Redraw All"},
        {cmd::kPrintArea, "Print Area..."},
        {cmd::kPrintAreaIsVisibleArea, "Print Area = Visible Area"},
        {cmd::kFirstShowLayer, "Layer 1"},
        {cmd::kChooseLayerToShow, "Choose Layer..."},
        {cmd::kSmallIcons, "Small Icons"},
        {cmd::kLargeIcons, "Large Icons"},
        {cmd::kTemplateEditor, "Export Template Editor..."},
        {cmd::kNewProjectAnchor, "New Project Anchor"},
        {cmd::kPageBreaks, "Page Breaks"},
        {cmd::kWindowList, "Window List"},
        {cmd::kQuit, "Quit"},
        {cmd::kPageSetup, "Page Setup..."},
        {cmd::kPrint, "Print..."},
        {cmd::kDrawingOptions, "Drawing Options"},
        {cmd::kOpen, "Open..."},
        {cmd::kNewProject, "New Project"},
        {cmd::kSave, "Save"},
        {cmd::kSaveAs, "Save As..."},
        {cmd::kClose, "Close"},
        {cmd::kSaveCopy, "Save a Copy..."},
        {cmd::kRevert, "Revert"},
    };
    for (const auto& n : named) {
        const kit::res::Node* item = FindId(bar->node, n.number);
        // Stops the test when the item is missing, because its name is read through the pointer
        // next.
        ASSERT_NE(item, nullptr) << "no item " << n.number;
        std::string label = item->name;  // "&" marks the keyboard's letter
        // Removes each "&" wherever it stands, so "&Quit" and "Q&uit" both compare equal to
        // "Quit".
        std::erase(label, '&');
        EXPECT_EQ(label, n.label) << n.number;
    }
    // The window list's and the plug-in types' numbers are free for the items
    // the program adds.
    for (std::int32_t number = cmd::kFirstWindowItem; number <= cmd::kLastWindowItem; ++number)
        EXPECT_EQ(FindId(bar->node, number), nullptr) << number;
    // Both ends are checked, and menus as well as items, since FindId matches either; a resource
    // entry with such a number would clash with one added at run time.
    for (std::int32_t number = cmd::kFirstPlugInDocumentType; number <= cmd::kLastPlugInDocumentType; ++number)
        EXPECT_EQ(FindId(bar->node, number), nullptr) << number;
}

}  // namespace
