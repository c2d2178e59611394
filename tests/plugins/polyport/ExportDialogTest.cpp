// The export dialog run by the export over a host, headless, with a person
// clicking through the kit's test driver: what it shows on opening, what its
// pictures and boxes do, and what OK and Cancel hand to the export.
#include "plugins/polyport/DbfTable.h"
#include "plugins/polyport/ShapefileExportDialog.h"
#include "tests/plugins/polyport/ExportDialogDriver.h"
#include "tests/plugins/polyport/FakeHost.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"

#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/objects/win.h"
#include "kit/platform/process.h"
#include "kit/res/res.h"
#include "kit/widgets/tbut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace polyporttest;

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::string> FieldNames(const std::filesystem::path& dbf) {
    ShapeStream stream;
    EXPECT_TRUE(stream.OpenForReading(dbf.string()));
    DbfTable table;
    EXPECT_TRUE(table.ReadHeader(stream));
    std::vector<std::string> names;
    for (const DbfField& field : table.Fields()) names.push_back(field.name);
    return names;
}

class ExportDialogTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        OpenExportDialogResources(std::string(VELMO_SOURCE_DIR) + "/plugins/polyport");
        kit::SetOpenActionHook([this](const std::string& target) {
            opened.push_back(target);
            return kit::StartResult{true, 0};
        });
    }
    void TearDown() override {
        kit::SetOpenActionHook(nullptr);
        kit::testing::Reset();
    }
    // A mesh whose nodes carry "Head" and "Kx" and whose elements "Head",
    // and a data layer without parameters.
    void MeshAndData() {
        FakeLayer& mesh = host.AddLayer("Mesh 1", vlm::kMeshLayer);
        mesh.parameters = {{"Head", 16, kVLMReal}, {"Kx", 64, kVLMReal}};
        mesh.Add(vlm::kNode, {0, 0}, {1.0, 2.0});
        mesh.Add(vlm::kElement, {0, 0, 1, 0, 0, 1}, {3.0, 0.0});
        host.AddLayer("Data", vlm::kDataLayer).Add(vlm::kDataPoint, {4, 3});
    }
    // A group holding an information layer with three parameters and a data
    // layer.
    void GroupOfTwo() {
        host.AddLayer("Group", vlm::kGroupLayer);
        FakeLayer& wells = host.AddLayer("Wells", vlm::kInformationLayer);
        wells.parameters = {{"A", 16, kVLMReal}, {"B", 16, kVLMReal}, {"C", 16, kVLMReal}};
        wells.Add(vlm::kContour, {0, 0, 1, 0, 1, 1, 0, 0}, {1.0, 2.0, 3.0});
        host.AddLayer("Data", vlm::kDataLayer).Add(vlm::kDataPoint, {4, 3});
    }
    // Runs the project's export with the dialog and the person's steps; the
    // person reads the export's settings through `settings`.
    void Export(std::vector<std::function<void()>> steps) {
        DialogSteps person(std::move(steps));
        RunShapefileExport(&host.context, nullptr, [this](APIEHostContext* ctx, ExportSettings& each) {
            settings = &each;
            const bool ok = ShapefileExportDialog::RunExportDialog(ctx, each);
            flags = {each.createApr, each.runArcView, each.createAep, each.runArcExplorer};
            settings = nullptr;
            return ok;
        });
        EXPECT_TRUE(person.AllTaken());
        EXPECT_EQ(ExportDialog(), nullptr) << "the dialog is closed";
    }
    std::vector<int> Selected(int item) const {
        std::vector<int> flags;
        for (const ExportParameter& p : settings->items[static_cast<std::size_t>(item)].parameters) {
            flags.push_back(p.selected);
        }
        return flags;
    }

    FakeHost host;
    ExportSettings* settings = nullptr;
    // The flags the dialog left: Create APR, Run ArcView, Create AEP, Run
    // ArcExplorer.
    std::vector<bool> flags;
    std::vector<std::string> opened;
};

TEST_F(ExportDialogTest, OpensOnTheFirstItemsParametersAndCancelEndsTheExport) {
    MeshAndData();
    const auto folder = FreshFolder("dialog-cancel");
    host.chosenPath = (folder / "Result").string();
    Export({[&] {
        kit::Window* dialog = ExportDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(WIN_GetLabel(dialog), "Export Shape Files");
        EXPECT_EQ(WGT_GetBox(dialog).w, 584);
        EXPECT_EQ(WGT_GetBox(dialog).h, 416);
        EXPECT_TRUE(OLBOX_IsExpanded(Tree(), NodeOf(ExportMarking::kRoot)));
        EXPECT_EQ(LBOX_GetUsedRows(Tree()), 4) << "the project and its three items";
        EXPECT_EQ(OLBOX_GetSelected(Tree()), NodeOf(0));
        EXPECT_EQ(LBOX_GetUsedRows(Params()), 2) << "Head and Kx of the nodes";
        // The parameter list's title row: the mark's column, "Name", "Type".
        EXPECT_TRUE(LBOX_HasTitleRow(Params()));
        EXPECT_EQ(LBOX_GetColTitle(Params(), 2), "Name");
        EXPECT_EQ(LBOX_GetColTitle(Params(), 3), "Type");
        EXPECT_EQ(OLBOX_GetText(Tree(), NodeOf(ExportMarking::kRoot)), "Project");
        EXPECT_EQ(NodeMark(ExportMarking::kRoot), 1);
        // Selecting the data layer's row shows its empty list.
        kit::testing::Pointer onText;
        const kit::Rect row = static_cast<kit::ListBox*>(Tree())->CellRect({1, 4});
        onText.at = kit::Point{static_cast<std::int16_t>(row.x + 80), static_cast<std::int16_t>(row.y + row.h / 2)};
        kit::testing::Click(Tree(), onText);
        kit::testing::Drain();
        EXPECT_EQ(OLBOX_GetSelected(Tree()), NodeOf(2));
        EXPECT_EQ(LBOX_GetUsedRows(Params()), 0);
        // "Run ArcView when finished" goes with "Create APR file".
        EXPECT_TRUE(WGT_IsEnabled(DialogChild("RunArcView*TButton")));
        EXPECT_FALSE(WGT_IsEnabled(DialogChild("RunArcExplorer*TButton")));
        ClickChild("CreateApr*TButton");
        EXPECT_FALSE(WGT_IsEnabled(DialogChild("RunArcView*TButton")));
        ClickChild("CreateApr*TButton");
        EXPECT_TRUE(WGT_IsEnabled(DialogChild("RunArcView*TButton")));
        ClickChild("CreateAep*TButton");
        EXPECT_TRUE(WGT_IsEnabled(DialogChild("RunArcExplorer*TButton")));
        ClickNodePicture(ExportMarking::kRoot);
        ClickChild("Cancel*TButton");
    }});
    EXPECT_TRUE(host.fileDialogs.empty()) << "no file name is asked after Cancel";
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_GT(host.keepAlives, 0) << "the host is kept alive while the dialog runs";
}

TEST_F(ExportDialogTest, OkHandsTheMarkingsAndTheFlagsToTheExport) {
    MeshAndData();
    const auto folder = FreshFolder("dialog-ok");
    host.chosenPath = (folder / "Result").string();
    Export({[&] {
        ClickNodePicture(1);  // the elements, with Head
        ClickNodePicture(0);  // the nodes, with Head and Kx
        EXPECT_EQ(Selected(0), (std::vector<int>{1, 1}));
        ClickParamCell(1, ShapefileExportDialog::kMarkColumn);  // Head off again
        EXPECT_EQ(Selected(0), (std::vector<int>{0, 1}));
        EXPECT_EQ(NodeMark(0), 2);
        EXPECT_EQ(NodeMark(ExportMarking::kRoot), 2);
        ClickChild("CreateApr*TButton");
        ClickChild("CreateAep*TButton");
        ClickChild("RunArcExplorer*TButton");
        ClickChild("Ok*TButton");
    }});
    EXPECT_EQ(FilesIn(folder),
              (std::set<std::string>{"Mesh_1_nodes.shp", "Mesh_1_nodes.dbf", "Mesh_1_nodes.shx", "Mesh_1_nodes.cpg",
                                     "Mesh_1_elements.shp", "Mesh_1_elements.dbf", "Mesh_1_elements.shx",
                                     "Mesh_1_elements.cpg", "Result.aep"}));
    EXPECT_EQ(FieldNames(folder / "Mesh_1_nodes.dbf"), std::vector<std::string>{"Kx"});
    EXPECT_EQ(FieldNames(folder / "Mesh_1_elements.dbf"), std::vector<std::string>{"Head"});
    // "Run ArcView" stayed checked, but without its file it is off.
    EXPECT_EQ(flags, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(opened, std::vector<std::string>{(folder / "Result.aep").string()});
}

// "Run ArcView when finished" starts ticked only where an ArcView can be
// run (a program of that name along PATH).
TEST_F(ExportDialogTest, RunArcViewStartsTickedOnlyWhereArcViewCanRun) {
    MeshAndData();
    const auto bin = FreshFolder("dialog-arcview-bin");
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "with ArcView" : "without");
        if (present) {
            WriteBytes(bin / "arcview", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
            std::filesystem::permissions(bin / "arcview", std::filesystem::perms::owner_all);
        }
        ::setenv("PATH", bin.c_str(), 1);
        host.chosenPath.clear();
        Export({[&] {
            EXPECT_EQ(TBUT_IsSelected(DialogChild("RunArcView*TButton")), present ? 1 : 0);
            ClickChild("Cancel*TButton");
        }});
        ::setenv("PATH", path.c_str(), 1);
    }
}

TEST_F(ExportDialogTest, PicturesOfNodesAndRowsMarkTheirItems) {
    GroupOfTwo();
    host.chosenPath.clear();  // the file dialog is cancelled
    Export({[&] {
        // A group first: the list shows its first item's parameters.
        EXPECT_EQ(OLBOX_GetSelected(Tree()), NodeOf(1));
        EXPECT_EQ(LBOX_GetUsedRows(Params()), 3);
        const int group = 0, wells = 1, data = 2;
        struct Step {
            int item;
            bool twice;
            std::vector<int> marks;  // root, group, wells, data
        };
        // The root cycles all, none, all; a double click on the group's
        // picture acts twice and leaves the group open; the data layer,
        // without parameters, marks and unmarks.
        const std::vector<Step> steps = {
            {ExportMarking::kRoot, false, {3, 3, 3, 3}}, {ExportMarking::kRoot, false, {1, 1, 1, 1}},
            {ExportMarking::kRoot, false, {3, 3, 3, 3}}, {group, true, {3, 3, 3, 3}},
            {data, false, {2, 2, 3, 1}},                 {data, false, {3, 3, 3, 3}},
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            ClickNodePicture(steps[i].item, steps[i].twice);
            const std::vector<int> marks = {NodeMark(ExportMarking::kRoot), NodeMark(group), NodeMark(wells),
                                            NodeMark(data)};
            EXPECT_EQ(marks, steps[i].marks) << "step " << i;
            EXPECT_TRUE(OLBOX_IsExpanded(Tree(), NodeOf(group))) << "step " << i;
        }
        // Three highlighted rows take the opposite of the clicked one's mark.
        ClickNodePicture(wells);
        EXPECT_EQ(Selected(wells), (std::vector<int>{0, 0, 0}));
        ClickParamCell(2, ShapefileExportDialog::kMarkColumn);
        EXPECT_EQ(Selected(wells), (std::vector<int>{0, 1, 0}));
        ClickParamCell(1, ShapefileExportDialog::kNameColumn);
        ClickParamCell(3, ShapefileExportDialog::kNameColumn, kit::kModShift);
        ClickParamCell(2, ShapefileExportDialog::kMarkColumn);
        EXPECT_EQ(Selected(wells), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(NodeMark(wells), 1);
        ClickParamCell(1, ShapefileExportDialog::kNameColumn);
        ClickParamCell(3, ShapefileExportDialog::kNameColumn, kit::kModShift);
        ClickParamCell(3, ShapefileExportDialog::kMarkColumn);
        EXPECT_EQ(Selected(wells), (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(NodeMark(wells), 3);
        kit::testing::Key(ExportDialog(), kit::kKeyReturn);
        kit::testing::Drain();
    }});
    EXPECT_EQ(host.fileDialogs.size(), 1u) << "Return confirms: the export goes on to the project file name";
}

TEST_F(ExportDialogTest, HelpOpensThePageBelowTheHomeFolder) {
    MeshAndData();
    const auto home = FreshFolder("dialog-help-home");
    const auto page = home / "VelmoHelp" / "VelmoHelp" / "polyport_frames.html";
    ::setenv("VELMO_HOME_FOLDER", home.c_str(), 1);
    EXPECT_EQ(ExportHelpPath(), page.string());
    // Missing, the page is told; present, it is opened.
    kit::SetOpenActionHook(nullptr);
    Export({[&] {
        ClickChild("Help*TButton");
        std::filesystem::create_directories(page.parent_path());
        WriteBytes(page, {'<', 'p', '>'});
        kit::SetOpenActionHook([this](const std::string& target) {
            opened.push_back(target);
            return kit::StartResult{true, 0};
        });
        ClickChild("Help*TButton");
        // "&Help": the button reads "Help", and Alt and H press it.
        EXPECT_EQ(kit::ParseMarkedLabel(WGT_GetLabel(DialogChild("Help*TButton"))).text, "Help");
        kit::testing::Key(ExportDialog(), kit::kKeyChar, 'h', kit::kModAlt);
        kit::testing::Key(ExportDialog(), kit::kKeyEscape);
        kit::testing::Drain();
    }});
    ::unsetenv("VELMO_HOME_FOLDER");
    EXPECT_EQ(host.messages, std::vector<std::string>{"The help page \"" + page.string() + "\" could not be opened."});
    EXPECT_EQ(opened, (std::vector<std::string>{page.string(), page.string()}));
}

TEST_F(ExportDialogTest, TheDialogBelongsToTheHostsWindowAndAnUnsavedProjectIsUntitled) {
    MeshAndData();
    host.projectName.clear();
    kit::res::OpenLibraryText("HostWindow", "module HostWindow\nwindow wHost box 100 80 900 700 label \"Host\" {\n}\n",
                              "hostwindow.dat");
    kit::Window* main = WIN_Load("HostWindow", "wHost");
    ASSERT_NE(main, nullptr);
    WIN_Show(main);
    kit::testing::Drain();
    Export({[&] {
        kit::Window* dialog = ExportDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWindow, main);
        // In the middle of the host's window.
        const kit::Rect frame = WIN_QueryAbsFrame(dialog);
        EXPECT_EQ(frame.x, 100 + (900 - frame.w) / 2);
        EXPECT_EQ(frame.y, 80 + (700 - frame.h) / 2);
        EXPECT_EQ(OLBOX_GetText(Tree(), NodeOf(ExportMarking::kRoot)), "untitled");
        kit::testing::Key(ExportDialog(), kit::kKeyEscape);
        kit::testing::Drain();
    }});
    EXPECT_TRUE(main->childWindows.empty()) << "the closed dialog left its parent";
    kit::res::CloseLibrary("HostWindow");
}

TEST_F(ExportDialogTest, WithoutItsResourceFileTheExportIsToldAndWritesNothing) {
    MeshAndData();
    kit::res::CloseLibrary(ShapefileExportDialog::kLibrary);
    const auto empty = FreshFolder("dialog-no-resources");
    EXPECT_THROW(OpenExportDialogResources(empty.string()), kit::res::ResourceError);
    EXPECT_FALSE(kit::res::IsLibraryOpen(ShapefileExportDialog::kLibrary));
    // The test program's folder holds no resource file, nor does the
    // resource path.
    host.chosenPath = (empty / "Result").string();
    RunShapefileExport(&host.context, nullptr, &ShapefileExportDialog::RunExportDialog);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].starts_with("The export dialog cannot be shown: ")) << host.messages[0];
    EXPECT_NE(host.messages[0].find("polyport.dat"), std::string::npos) << host.messages[0];
    EXPECT_TRUE(FilesIn(empty).empty());
    EXPECT_FALSE(ERR_InError());
}

}  // namespace
