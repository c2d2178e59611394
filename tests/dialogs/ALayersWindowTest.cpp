// The layers window on a new project: its rows with closed groups hiding
// their members, the clicks on the mark, eye and arrow columns, the
// buttons, the tool bar that follows the selection, the keys, the kind
// pictures, and how it looks.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersWindow.h"
#include "dialogs/ALayersWindowList.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "document/project/AShowLayersWindowCommand.h"
#include "framework/AApplication.h"
#include "framework/AOIToolbar.h"
#include "framework/base/AErrorState.h"
#include "infolayers/AContourLayer.h"
#include "kit/core/keys.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/tbar.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The columns are taken from the list class under short names, so the clicks and texts below go on
// meeting the right cells if the list's columns change places.
constexpr int kCurrent = ALayersWindowList::kCurrentColumn;
constexpr int kEye = ALayersWindowList::kEyeColumn;
constexpr int kArrow = ALayersWindowList::kGroupColumn;
constexpr int kName = ALayersWindowList::kNameColumn;

// Drives one layers window on a fresh project. A test usually shapes the layers with MakeLayers,
// sets group, lock and visible flags straight on them, then calls Open, clicks by layer name, and
// reads the result back from the list or the manager. List and the helpers built on it go through
// window, so they need Open first.
class LayersWindowTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        // The base fixture comes first because document is used two lines further on to find the
        // layer manager.
        NewProjectTest::SetUp();
        ADialogServices::InstallOnce();
        manager = document->GetLayerManager();
    }
    void TearDown() override {
        // The error state is reached without an object, so it is not tied to this fixture: cleared
        // here, an error raised by one test is not met by the next.
        AErrorState::Clear();
        NewProjectTest::TearDown();
    }

    // The project's window made by the show command, the way the menu makes
    // it.
    ALayersWindow& Open() {
        // The command is run directly instead of being queued, so the window can be asked from the
        // document straight after DoIt.
        AShowLayersWindowCommand show(525, document.get(), false);
        show.DoIt();
        window = dynamic_cast<ALayersWindow*>(document->GetLayersWindow());
        EXPECT_NE(window, nullptr);
        kit::testing::Drain();
        return *window;
    }
    kit::Widget* List() const { return window->GetList()->GetKitWidget(); }
    // The names the rows show, blanks and all.
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> texts;
        // List rows count from 1 and the vector from 0: the text of row r stands at index r - 1,
        // which RowOf and Selected allow for.
        for (int row = 1; row <= LBOX_GetUsedRows(List()); ++row)
            texts.push_back(window->GetList()->GetCurrentText(ACell{kName, static_cast<std::int16_t>(row)}));
        return texts;
    }
    // Gives the row counted from 1, or 0 when no row shows the name, as for a member of a closed
    // group. Group rows show the bare name and other layers two blanks before it, so "A1" finds "
    // A1". With equal names the first row wins.
    int RowOf(const std::string& name) const {
        const std::vector<std::string> texts = RowTexts();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == name || texts[i] == "  " + name) return static_cast<int>(i) + 1;
        return 0;
    }
    // The row is looked up anew at each click, because opening or closing a group moves the rows
    // below it: in kFolders "B" is row 3 while A is closed and row 5 while A is open.
    void Click(const std::string& name, int col, int mods = 0) {
        const int row = RowOf(name);
        // A failed ASSERT leaves this helper, not the test that called it; the name is printed so
        // the failing click can be told from the others.
        ASSERT_GT(row, 0) << name;
        dialogstest::ClickCell(List(), col, row, 3, false, mods);
    }
    // The names of the selected rows, without the members' indent.
    std::vector<std::string> Selected() const {
        std::vector<std::string> names;
        for (int row = 1; row <= LBOX_GetUsedRows(List()); ++row) {
            // LBOX_IsCurSelected answers for the list's current cell, so the current cell is moved
            // to each row in turn. It is left on the last row, not put back where it was.
            LBOX_GoColRow(List(), kName, row);
            if (!LBOX_IsCurSelected(List())) continue;
            std::string text = RowTexts()[static_cast<std::size_t>(row - 1)];
            names.push_back(text.starts_with("  ") ? text.substr(2) : text);
        }
        return names;
    }
    ALayer* Layer(const std::string& name) const { return manager->FindLayerByName(name); }
    // Only the layers given, in order, with groups open or closed.
    void MakeLayers(const std::vector<std::pair<std::string, std::string>>& layers) {
        while (manager->CountLayers() > 0) manager->RemoveLayer(manager->GetLayer(0), manager->GetLayer(0)->GetName(), 1, 1);
        // The order given matters: a group's members are the layers that follow it, up to the next
        // group. In kFolders that gives A1 and A2 to A, and B1 to B.
        for (const auto& [name, type] : layers) manager->AddLayer(name, type, nullptr);
        // The first layer given becomes the current one, so the list must not be empty. Tests that
        // never choose a current layer count on this.
        manager->SetCurrentLayer(Layer(layers.front().first));
    }
    // Sets the flag on the layer and does not touch the window, so it is called before Open or
    // followed by Fill.
    void SetGroupOpen(const std::string& name, bool open) { Layer(name)->GetLayerInfo().SetGroupFlag(open ? 1 : 0); }
    // The enabled state of the tool bar's buttons, in order (separators too).
    std::vector<bool> ToolsEnabled() const {
        kit::Widget* bar = window->GetToolbar()->GetKitWidget();
        std::vector<bool> enabled;
        // Tool bar items count from 0, unlike the list's rows. TBAR_GoIndex picks the item that
        // the two TBAR_Cur calls then tell about.
        for (int i = 0; i < TBAR_GetNumButtons(bar); ++i) {
            TBAR_GoIndex(bar, i);
            // Items of a type above 1 are left out, so a position in the result need not be the
            // item's index on the bar.
            if (TBAR_CurGetButtonType(bar) <= 1) enabled.push_back(TBAR_CurIsEnabled(bar));
        }
        return enabled;
    }
    bool AnyToolEnabled() const {
        for (const bool on : ToolsEnabled())
            if (on) return true;
        return false;
    }

    // Belongs to the document and is borrowed here for the length of the test.
    ALayerManager* manager = nullptr;
    // Null until Open; ClosedGroupsHideTheirMembers relies on that to open the window a single
    // time.
    ALayersWindow* window = nullptr;
};

// Folder A holds A1 and A2, folder B holds B1; Top stands before both.
const std::vector<std::pair<std::string, std::string>> kFolders = {
    {"Top", "Information"}, {"A", "Group"}, {"A1", "Information"}, {"A2", "Mesh"},
    {"B", "Group"},         {"B1", "Grid"}};

TEST_F(LayersWindowTest, TheShowCommandMakesTheWindowOnceWithARowPerLayer) {
    Open();
    ASSERT_NE(window->GetList(), nullptr);
    ASSERT_NE(window->GetToolbar(), nullptr);
    // One row per layer holds because no closed group hides a member in the new project.
    EXPECT_EQ(LBOX_GetUsedRows(List()), manager->CountLayers());
    EXPECT_EQ(RowTexts().front(), "  " + manager->GetLayer(0)->GetName());
    // A second command on the same document must find the window already there: the pointer
    // compared below is the one the first Open stored.
    AShowLayersWindowCommand again(525, document.get(), false);
    again.DoIt();
    EXPECT_EQ(document->GetLayersWindow(), window);
}

// Saved under another name, the project's windows keep what their titles
// say beside the name.
TEST_F(LayersWindowTest, UnderANewNameEachWindowKeepsItsTitle) {
    Open();
    auto* mesh = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
    ASSERT_NE(mesh, nullptr);
    meshtest::Lattice(mesh->GetGraphicMesh(), 1, 1, 0.0, 0.0, 1.0);
    mesh->DoMenuCommand(cmd::kNodeValuesWindow);
    while (!application->QueueIsEmpty()) application->RunNextEvent();
    // The window is asked for after the queue has run dry, since the menu command may leave its
    // work there as events.
    AWindow* values = mesh->ValuesWindowState(AMeshLayer::kNodeTableWord).window;
    ASSERT_NE(values, nullptr);
    document->Rename("project.lwb");
    // The three titles carry the name in different places, at the end in the first two and at the
    // front in the last, so renaming has to replace the name and leave the words around it.
    EXPECT_EQ(WIN_GetLabel(document->GetMainWindow()->GetKitWindow()), "Velmo - project.lwb");
    EXPECT_EQ(WIN_GetLabel(window->GetKitWindow()), "Layers of project.lwb");
    EXPECT_EQ(WIN_GetLabel(values->GetKitWindow()), "project.lwb: TriMesh Layer (Nodes)");
    // The fixture keeps no pointer to the values window, so the test closes it itself.
    values->Close(0);
}

TEST_F(LayersWindowTest, ClosedGroupsHideTheirMembers) {
    MakeLayers(kFolders);
    // All four states of the two groups. With A open and B closed, for example, five of the six
    // layers have rows: B1 is the one missing, while B itself stays.
    const struct {
        bool aOpen, bOpen;
        std::vector<std::string> rows;
    } cases[] = {
        {false, false, {"  Top", "A", "B"}},
        {true, false, {"  Top", "A", "  A1", "  A2", "B"}},
        {false, true, {"  Top", "A", "B", "  B1"}},
        {true, true, {"  Top", "A", "  A1", "  A2", "B", "  B1"}},
    };
    for (const auto& c : cases) {
        SetGroupOpen("A", c.aOpen);
        SetGroupOpen("B", c.bOpen);
        // ShownLayers works from the manager alone; in the first case it is asked before there is
        // a window.
        EXPECT_EQ(ALayersWindowList::ShownLayers(*manager).size(), c.rows.size());
        // One window serves all the cases. After the first, only the flags change, and Fill is
        // what brings the rows in line with them.
        if (window == nullptr) Open();
        window->GetList()->Fill(document.get());
        EXPECT_EQ(RowTexts(), c.rows) << c.aOpen << c.bOpen;
        // Row r (from 0) shows the layer LayerIndexOfRow names.
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            // Here rows count from 0, unlike in the LBOX calls. With A closed and B open, row 3 is
            // B1, whose index in the manager is 5, since A1 and A2 are passed over.
            ALayer* layer = manager->GetLayer(window->GetList()->LayerIndexOfRow(static_cast<std::int32_t>(r)));
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ("  " + layer->GetName() == c.rows[r] || layer->GetName() == c.rows[r], true) << c.rows[r];
        }
        // The first row past the end answers -1, so callers can tell "no layer" from layer 0.
        EXPECT_EQ(window->GetList()->LayerIndexOfRow(static_cast<std::int32_t>(c.rows.size())), -1);
    }
}

TEST_F(LayersWindowTest, ClosingAGroupKeepsTheMarkAndSelectionOnTheirLayers) {
    MakeLayers(kFolders);
    SetGroupOpen("A", true);
    SetGroupOpen("B", true);
    // The mark goes to B1 and the selection to B, two different rows, so that one following the
    // other by mistake would be noticed.
    manager->SetCurrentLayer(Layer("B1"));
    Open();
    Click("B", kName);
    ASSERT_EQ(Selected(), std::vector<std::string>{"B"});
    // Closing A moves B from row 5 to row 3. A selection kept by row number would be lost, as four
    // rows remain, so it has to be kept by layer. The click on the arrow also leaves A itself
    // unselected.
    Click("A", kArrow);
    EXPECT_EQ(Layer("A")->GetLayerInfoConst().GetGroupFlag(), 0);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"  Top", "A", "B", "  B1"}));
    EXPECT_EQ(Selected(), std::vector<std::string>{"B"});
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("B1"));
    // Opening it again brings the members back, the selection staying.
    Click("A", kArrow);
    EXPECT_EQ(RowTexts().size(), 6u);
    EXPECT_EQ(Selected(), std::vector<std::string>{"B"});
}

TEST_F(LayersWindowTest, TheEyeOfAHiddenGroupShowsItAndItsUnlockedMembers) {
    MakeLayers(kFolders);
    SetGroupOpen("A", true);
    // B1 is hidden along with A and its members to show where the group ends: it must still be
    // hidden after the click on A.
    for (const char* name : {"A", "A1", "A2", "B1"}) Layer(name)->SetVisible(0);
    Layer("A2")->SetLockFlags(1);
    Open();
    // The group goes from hidden to shown and hands its new state to the members up to the next
    // group: A1 follows, A2 is locked and is passed over, and B1 lies beyond B.
    Click("A", kEye);
    EXPECT_EQ(Layer("A")->IsVisible(), 1);
    EXPECT_EQ(Layer("A1")->IsVisible(), 1);
    EXPECT_EQ(Layer("A2")->IsVisible(), 0) << "a locked member keeps its state";
    EXPECT_EQ(Layer("B1")->IsVisible(), 0) << "B1 belongs to the next group";
    EXPECT_EQ(Selected(), std::vector<std::string>{"A"});
    // And the eye hides the group again.
    Click("A", kEye);
    EXPECT_EQ(Layer("A")->IsVisible(), 0);
    EXPECT_EQ(Layer("A1")->IsVisible(), 0);
}

TEST_F(LayersWindowTest, TheEyeActsOnEverySelectedRowAndBeepsWhenOnlyLockedOnesWereMet) {
    MakeLayers({{"One", "Information"}, {"Two", "Information"}, {"Three", "Information"}});
    Open();
    // Shift keeps the selection: both rows change with one click.
    Click("One", kName);
    Click("Two", kName, kit::kModShift);
    ASSERT_EQ(Selected(), (std::vector<std::string>{"One", "Two"}));
    // Shift is needed on the eye as well: a plain click on a row would first cut the selection
    // down to that row, and One would keep its state.
    Click("Two", kEye, kit::kModShift);
    EXPECT_EQ(Layer("One")->IsVisible(), 0);
    EXPECT_EQ(Layer("Two")->IsVisible(), 0);
    EXPECT_EQ(Layer("Three")->IsVisible(), 1);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"One", "Two"}));
    // Without Shift, a click on an unselected row selects only it.
    Layer("Three")->SetLockFlags(4);
    // Beeps is a running total, so it is compared with its value just before the click.
    const int beeps = kit::testing::Beeps();
    Click("Three", kEye);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Three"});
    // Three is the whole selection and is locked, so the click finds nothing it may change: the
    // layer stays shown and one beep says so.
    EXPECT_EQ(Layer("Three")->IsVisible(), 1);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
}

TEST_F(LayersWindowTest, TheMarkColumnMakesALayerCurrentAndBeepsOnAGroup) {
    MakeLayers(kFolders);
    SetGroupOpen("A", true);
    Layer("A1")->SetVisible(0);
    Open();
    const int beeps = kit::testing::Beeps();
    Click("A", kCurrent);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    // A group cannot be the current layer, so the refused click leaves the mark on Top, where
    // MakeLayers put it.
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("Top"));

    Click("A1", kCurrent);
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("A1"));
    EXPECT_EQ(Layer("A1")->IsVisible(), 1) << "a hidden layer shows when made current";
    EXPECT_EQ(Selected(), std::vector<std::string>{"A1"}) << "the selection follows the current layer";
    // Still the one beep from the click on the group: a click that succeeds adds none.
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
}

TEST_F(LayersWindowTest, ShowAllAndHideAllLeaveLockedLayersAlone) {
    MakeLayers({{"One", "Information"}, {"Two", "Grid"}, {"Locked", "Information"}});
    Layer("Locked")->SetLockFlags(0x200);
    // Hidden beforehand, so that ShowAll has something to get wrong: were the lock ignored there,
    // this layer would come back.
    Layer("Locked")->SetVisible(0);
    Open();
    window->HideAll();
    EXPECT_EQ(Layer("One")->IsVisible(), 0);
    EXPECT_EQ(Layer("Two")->IsVisible(), 0);
    window->ShowAll();
    EXPECT_EQ(Layer("One")->IsVisible(), 1);
    EXPECT_EQ(Layer("Two")->IsVisible(), 1);
    EXPECT_EQ(Layer("Locked")->IsVisible(), 0);
}

TEST_F(LayersWindowTest, TheDialogButtonAndADoubleClickPostTheLayersDialogCommand) {
    MakeLayers({{"One", "Information"}});
    Open();
    // The actions are lambdas so that the button and the row are looked up when the case runs.
    // They differ in where the click lands and whether it is double; of the list clicks, only the
    // double one on the name posts the command.
    const struct {
        const char* what;
        std::function<void()> act;
        bool posts;
    } cases[] = {
        {"the Dialog button", [&] { kit::testing::Click(kit::testing::FindChild(window->GetKitWindow(), "Dialog*TButton")); },
         true},
        {"a double click on a name", [&] { dialogstest::ClickCell(List(), kName, RowOf("One"), 3, true); }, true},
        {"a single click on a name", [&] { Click("One", kName); }, false},
        {"a double click on an eye",
         [&] { dialogstest::ClickCell(List(), ALayersWindowList::kEyeColumn, RowOf("One"), 3, true); }, false},
    };
    // Before each action the queue is emptied and its events deleted, so that a command left by
    // one case is not taken for the result of the next.
    for (const auto& c : cases) {
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        c.act();
        kit::testing::Drain();
        // The event is taken off the queue and never run, so no layers dialog opens. Whoever takes
        // an event has to delete it, which the end of the loop does; deleting null there is
        // harmless.
        AEvent* posted = application->QueueIsEmpty() ? nullptr : application->NextEvent();
        auto* command = dynamic_cast<ADoLayersDialogCommand*>(posted);
        EXPECT_EQ(command != nullptr, c.posts) << c.what;
        if (command != nullptr) {
            EXPECT_EQ(command->GetEventNumber(), 520) << c.what;
        }
        delete posted;
    }
}

TEST_F(LayersWindowTest, TheToolBarFollowsASingleSelectedRow) {
    MakeLayers({{"One", "Information"}, {"Two", "Grid"}, {"Three", "Maps"}});
    Open();
    // Opened with no row selected, the window offers no tool: there is no
    // layer for one to act on.
    ASSERT_EQ(window->GetList()->SelectedRow(), -1);
    EXPECT_FALSE(AnyToolEnabled());
    Click("Two", kName);
    EXPECT_TRUE(AnyToolEnabled());
    // Two rows selected: nothing for the tool bar.
    LBOX_SelectRect(List(), ACell{1, 1}, ACell{kName, 2}, true);
    // The rectangle was selected in the widget itself, so the list object is told through
    // SelectCurrentRow, with the current cell first put on one of the two selected rows.
    LBOX_GoColRow(List(), kName, 2);
    window->GetList()->SelectCurrentRow();
    EXPECT_FALSE(AnyToolEnabled());
    // Asking for an update outright must give the same answer, so the dimmed tools come from the
    // selection and not just from the last click.
    window->UpdateToolbar();
    EXPECT_FALSE(AnyToolEnabled());
    Click("Three", kName);
    EXPECT_TRUE(AnyToolEnabled());
}

TEST_F(LayersWindowTest, UpAndDownMoveTheSelectedRowWithinTheRows) {
    MakeLayers({{"One", "Information"}, {"Two", "Grid"}, {"Three", "Maps"}});
    Open();
    Click("One", kName);
    // The steps form a chain, each starting from the row the one before left. Up on the first row
    // and Down on the last stay where they are instead of wrapping round.
    const struct {
        int key;
        const char* selected;
    } steps[] = {{kit::kKeyUp, "One"},   {kit::kKeyDown, "Two"}, {kit::kKeyDown, "Three"},
                 {kit::kKeyDown, "Three"}, {kit::kKeyUp, "Two"}};
    for (const auto& step : steps) {
        kit::testing::Key(List(), step.key);
        kit::testing::Drain();
        EXPECT_EQ(Selected(), std::vector<std::string>{step.selected});
    }
}

TEST_F(LayersWindowTest, TheProjectSelectsTheRowOfALayer) {
    MakeLayers({{"One", "Information"}, {"Two", "Grid"}});
    Open();
    // The project hands over a layer, not a row number; finding the row is left to the window.
    document->ForwardToLayersWindow(Layer("Two"));
    EXPECT_EQ(Selected(), std::vector<std::string>{"Two"});
}

TEST_F(LayersWindowTest, TheKindColumnNamesTheKindMethodAndCrossingPictures) {
    MakeLayers({{"Info", "Information"}, {"Mesh", "Mesh"}, {"Quads", "QuadMesh"}, {"Outline", "Domain"},
                {"Points", "Data"}, {"Folder", "Group"}, {"Blocks", "Grid"}, {"Drawing", "Maps"}});
    auto* info = dynamic_cast<AContourLayer*>(Layer("Info"));
    ASSERT_NE(info, nullptr);
    // The expected pictures stand in a fixed order, kind, then method, then crossing, and
    // comparing vectors makes that order count.
    const struct {
        const char* layer;
        std::int32_t method;
        bool intersect;
        std::vector<std::string> icons;
    } cases[] = {
        {"Mesh", 0, false, {"iTypeTriMeshLayerDimmedIcon"}},
        {"Quads", 0, false, {"iTypeQuadMeshLayerDimmedIcon"}},
        {"Outline", 0, false, {"iTypeGeoLayerDimmedIcon"}},
        {"Points", 0, false, {"iTypeDataLayerDimmedIcon"}},
        {"Folder", 0, false, {"iTypeGroupLayerDimmedIcon"}},
        {"Blocks", 0, false, {"iTypeGridLayerDimmedIcon"}},
        {"Drawing", 0, false, {"iTypeMapsLayerDimmedIcon"}},
        {"Info", 0, false, {"iTypeContourLayerDimmedIcon", "iTypeCINearestDimmedIcon"}},
        {"Info", 1, false, {"iTypeContourLayerDimmedIcon", "iTypeCIExactDimmedIcon"}},
        {"Info", 2, true,
         {"iTypeContourLayerDimmedIcon", "iTypeCIInterpolateDimmedIcon", "iTypeAllowIntersectionDimmedIcon"}},
        // A plug-in's method has no picture.
        {"Info", 3, false, {"iTypeContourLayerDimmedIcon"}},
    };
    for (const auto& c : cases) {
        ALayer* layer = Layer(c.layer);
        layer->GetLayerInfo().SetInterpretationMethod(c.method);
        // The crossing option is set through the contour layer, so other kinds skip it. The Info
        // cases share one layer, which is why it is also switched off again: the case after method
        // 2 would otherwise keep the crossing picture.
        if (layer == info) info->SetAllowIntersection(c.intersect ? 1 : 0, 1);
        EXPECT_EQ(ALayersWindowList::KindIcons(*layer), c.icons) << c.layer << " " << c.method;
    }
}

TEST_F(LayersWindowTest, LooksAsStored) {
    MakeLayers(kFolders);
    SetGroupOpen("A", true);
    Layer("A1")->SetVisible(0);
    manager->SetCurrentLayer(Layer("Top"));
    Open();
    // The picture holds several states at once: an open group, a hidden member, the mark on Top
    // and the selection on A2. Changing any of them calls for a new stored picture.
    Click("A2", kName);
    const std::string shot = testing::TempDir() + "layers-window.png";
    kit::testing::SaveWindowPng(window->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "dialogs/snapshots/LayersWindow.png");
}

}  // namespace
