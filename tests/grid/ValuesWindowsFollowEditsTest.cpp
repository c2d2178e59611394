// With a layer's values window open, each edit of the layer, and its undo
// and redo, leaves the window showing its table as a window opened afresh
// shows it: the same rows and columns and the same picture.  The edits run
// as the program runs them, through the project's command handling: grid
// lines added, deleted and moved; data imported and read from a layer;
// contour values accepted in their dialog; a mesh refined, cleared and
// imported.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/commands/AClearCommand.h"
#include "document/commands/AImportLayerCommand.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XValuesTable.h"
#include "document/project/ADataValuesWindow.h"
#include "document/project/AShowValuesWindowCommand.h"
#include "document/project/AValuesWindowState.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ACommandHandler.h"
#include "framework/ADialogBox.h"
#include "framework/AListBox.h"
#include "framework/ProgramEntry.h"
#include "grid/AAddGridLine.h"
#include "grid/ADeleteGridLine.h"
#include "grid/AGridAngleCommand.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/ASetLinePosCommand.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/AReadDataFromLayerCommand.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "meshlayers/ADoRefineCommand.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/meshlayers/NodeParameters.h"
#include "tests/support/ScopedLayerTypes.h"

namespace {

// The values windows' menu commands.
constexpr std::int32_t kDataWindow = 540;
constexpr std::int32_t kNodeWindow = 541;
constexpr std::int32_t kElementWindow = 542;
constexpr std::int32_t kContourWindow = 543;
constexpr std::int32_t kBlockWindow = 544;

using gridtest::At;

// A data layer whose import takes the record the test gives instead of
// asking in the import dialog.
class GivenImportDataLayer : public ADataLayer {
public:
    using ADataLayer::ADataLayer;
    std::int32_t ImportOptions(std::int32_t&) override {
        SetPendingImport(std::make_unique<ADataImportInfo>(ADataImportInfo::kGrid, 1, 0, "", 1));
        return 1;
    }
};

ALayer* MakeGivenImportDataLayer(ACommandHandler* next, ALayer* parent, const std::string& type,
                                 ALayerManager* manager) {
    return new GivenImportDataLayer(next, parent, ALocalPoint{}, type, manager);
}

// Read Data From Layer with the first parameter row of the dialog's list
// chosen and OK.
class FirstParameterRead : public AReadDataFromLayerCommand {
public:
    explicit FirstParameterRead(ADataLayer* layer) : AReadDataFromLayerCommand(115, layer) {}
    std::int32_t RunDialog(ADialogBox& dialog) override {
        auto* list = dynamic_cast<AListBox*>(dialog.FindChild(kList));
        if (list == nullptr) return 0;
        dialog.Show();
        kit::testing::Drain();
        kit::testing::Pointer at;
        at.at = kit::Point{20, static_cast<std::int16_t>(kit::kListRowHeight + 5)};
        kit::testing::Click(list->GetKitWidget(), at);
        kit::testing::Drain();
        return 1;
    }
};

class ValuesWindowsFollowEditsTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        RunStartupFunctions();
        manager = document->GetLayerManager();
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 60.0, 40.0));
        document->GetMainWindow()->Show();
        DropPosted();
    }
    void TearDown() override {
        for (AWindow* window : opened)
            if (StillOpen(window)) window->Close(0);
        NewProjectTest::TearDown();
    }
    bool StillOpen(AWindow* window) {
        for (int i = 0; i < document->CountWindows(); ++i)
            if (document->GetWindowAt(i) == window) return true;
        return false;
    }
    void DropPosted() {
        while (!application->QueueIsEmpty()) delete application->NextEvent();
    }
    void RunQueue() {
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
    }
    template <class Layer>
    Layer* LayerNamed(const std::string& name) {
        auto* layer = dynamic_cast<Layer*>(manager->FindLayerByName(name));
        EXPECT_NE(layer, nullptr) << name;
        return layer;
    }

    // A values window of the layer: its menu command and its table's word.
    struct Window {
        std::int32_t command;
        std::intptr_t word;
    };
    static ADataValuesWindow* OpenWindowOf(ALayer& layer, const Window& which) {
        XValuesTable* table = ValuesTableOf(&layer);
        return table != nullptr ? dynamic_cast<ADataValuesWindow*>(table->ValuesWindowState(which.word).window)
                                : nullptr;
    }
    // Opened from the layer's menu and drawn.
    ADataValuesWindow* Open(ALayer& layer, const Window& which) {
        manager->SetCurrentLayer(&layer);
        layer.DoMenuCommand(which.command);
        RunQueue();
        ADataValuesWindow* window = OpenWindowOf(layer, which);
        EXPECT_NE(window, nullptr) << which.command;
        if (window != nullptr) opened.push_back(window);
        return window;
    }

    struct Shown {
        std::int32_t rows = 0;
        std::int32_t columns = 0;
        kit::CairoSurface picture;
    };
    static Shown ShownBy(ADataValuesWindow& window) {
        kit::testing::Drain();
        return {window.GetRowCount(), window.GetColumnCount(), kit::testing::CaptureWindow(window.GetKitWindow())};
    }
    // The open window against one opened afresh on the layer at the same
    // frame (without a command that would end the undo of the last): the
    // same rows, columns and picture.  The fresh window stays open.
    void ExpectAsFresh(ALayer& layer, const Window& which, const std::string& step) {
        SCOPED_TRACE(step);
        ADataValuesWindow* open = OpenWindowOf(layer, which);
        ASSERT_NE(open, nullptr);
        const kit::Rect frame = WIN_QueryAbsFrame(open->GetKitWindow());
        const Shown before = ShownBy(*open);
        open->Close(0);
        AShowValuesWindowCommand show(which.command, &layer, which.word, 0, nullptr);
        show.DoIt();
        ADataValuesWindow* fresh = OpenWindowOf(layer, which);
        ASSERT_NE(fresh, nullptr);
        opened.push_back(fresh);
        WIN_ConfigureAbsFrame(fresh->GetKitWindow(), frame.x, frame.y, frame.w, frame.h);
        const Shown now = ShownBy(*fresh);
        EXPECT_EQ(before.rows, now.rows);
        EXPECT_EQ(before.columns, now.columns);
        EXPECT_TRUE(before.picture.SamePixels(now.picture)) << "the open window shows what a fresh one shows";
    }
    // The edit runs as a command of the project with the layer's windows
    // open, then (when it can) its undo and redo; after each step every
    // window shows its table as a fresh one.  Answers the rows of the first
    // window after the edit and after its undo.
    std::pair<std::int32_t, std::int32_t> Follow(ALayer& layer, const std::vector<Window>& windows, ACommand* edit) {
        for (const Window& which : windows) Open(layer, which);
        edit->Dispatch();
        RunQueue();
        for (const Window& which : windows) ExpectAsFresh(layer, which, "done");
        const std::int32_t done = OpenWindowOf(layer, windows[0]) ? OpenWindowOf(layer, windows[0])->GetRowCount() : -1;
        ACommand* last = document->GetLastCommand();
        if (last == nullptr || !last->CanUndo()) return {done, -1};
        (new AUndoRedoCommand(document.get()))->Dispatch();
        RunQueue();
        for (const Window& which : windows) ExpectAsFresh(layer, which, "undone");
        const std::int32_t undone =
            OpenWindowOf(layer, windows[0]) ? OpenWindowOf(layer, windows[0])->GetRowCount() : -1;
        (new AUndoRedoCommand(document.get()))->Dispatch();
        RunQueue();
        for (const Window& which : windows) ExpectAsFresh(layer, which, "redone");
        return {done, undone};
    }

    // A new grid layer of 2 x 2 blocks of side 10 whose block parameter
    // follows where the blocks' centres are.
    AGridLayer* GridWithPositions(const std::string& name) {
        auto* layer = dynamic_cast<AGridLayer*>(manager->AddLayer(name, "Grid", nullptr));
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr) return nullptr;
        layer->SetGraphicGrid(gridtest::MakeGrid({0, 10, 20}, {0, 10, 20}, 0, {}, layer).release());
        auto* k = new AExpression(layer, nullptr);
        k->SetText("X() + 100 * Y()");
        layer->AddParameter(AGridLayer::kBlockParameters, "K", "m", expr::RealHandler(), k);
        layer->SyncBlockTables(nullptr);
        return layer;
    }
    // Closes the windows of a case and lets its last command go.
    void EndCase() {
        for (AWindow* window : opened)
            if (StillOpen(window)) window->Close(0);
        opened.clear();
        document->CommitLastCommand();
    }

    ALayerManager* manager = nullptr;
    std::vector<AWindow*> opened;
};

// --- Grid: lines added, deleted and moved ---

TEST_F(ValuesWindowsFollowEditsTest, TheBlockTableFollowsGridLinesAddedDeletedAndMoved) {
    const Window blocks{kBlockWindow, 0};
    struct Case {
        const char* what;
        std::function<ACommand*(AGridLayer&, AGraphicGrid&)> edit;
        std::int32_t rowsDone;
        std::int32_t rowsUndone;
    };
    auto pixel = [](AGridLayer& layer, double x, double y) {
        ALocalPoint p;
        layer.RealToScreen({x, y}, p);
        return p;
    };
    const Case cases[] = {
        {"a row line added by a click",
         [&](AGridLayer& layer, AGraphicGrid& grid) -> ACommand* {
             auto* click = new At<AAddGridLine>(&layer, &grid, pixel(layer, 4, 5), AGraphicGrid::kRowAxis, 1);
             click->Points(pixel(layer, 4, 5), pixel(layer, 4, 5));
             return click;
         },
         6, 4},
        {"a column line deleted by a click",
         [&](AGridLayer& layer, AGraphicGrid& grid) -> ACommand* {
             ALocalPoint near = pixel(layer, 10, 5);
             near.x += 2;
             auto* click = new At<ADeleteGridLine>(&layer, &grid, near, 1);
             click->Points(near, near);
             return click;
         },
         2, 4},
        {"a column line moved to a typed position",
         [](AGridLayer& layer, AGraphicGrid&) -> ACommand* {
             return new ASetLinePosCommand(&layer, AGraphicGrid::kColumnAxis, 1, 4.0);
         },
         4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AGridLayer* layer = GridWithPositions(std::string("Grid of ") + c.what);
        ASSERT_NE(layer, nullptr);
        const auto [done, undone] = Follow(*layer, {blocks}, c.edit(*layer, *layer->GetGraphicGrid()));
        EXPECT_EQ(done, c.rowsDone);
        EXPECT_EQ(undone, c.rowsUndone);
        EndCase();
    }
}

// The grid turned to a typed angle, with the dialog answered.
class TypedAngle : public AGridAngleCommand {
public:
    TypedAngle(AGridLayer* layer, std::string degrees) : AGridAngleCommand(layer), degrees_(std::move(degrees)) {}

protected:
    int RunDialog(ADialogBox& dialog) override {
        dialog.SetFieldText("Angle", degrees_);
        return dialog.ValidateValues() != 0 ? 1 : 0;
    }

private:
    std::string degrees_;
};

// A line moved to a typed position and the grid turned to a typed angle
// mark the project changed, done, undone and redone, as every edit does;
// the block values window follows the turn too.
TEST_F(ValuesWindowsFollowEditsTest, ALineMovedAndTheGridTurnedByTheirDialogsMarkTheProjectChanged) {
    const struct {
        const char* what;
        std::function<ACommand*(AGridLayer&)> edit;
        std::function<double(AGraphicGrid&)> state;
    } cases[] = {
        {"a line moved", [](AGridLayer& layer) -> ACommand* {
             return new ASetLinePosCommand(&layer, AGraphicGrid::kColumnAxis, 1, 4.0);
         }, [](AGraphicGrid& grid) { return grid.GetColumnLine(1); }},
        {"the grid turned", [](AGridLayer& layer) -> ACommand* { return new TypedAngle(&layer, "30"); },
         [](AGraphicGrid& grid) { return grid.GetAngle(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AGridLayer* layer = GridWithPositions(std::string("Grid of ") + c.what);
        ASSERT_NE(layer, nullptr);
        AGraphicGrid& grid = *layer->GetGraphicGrid();
        const double before = c.state(grid);
        Open(*layer, {kBlockWindow, 0});
        for (const char* step : {"done", "undone", "redone"}) {
            SCOPED_TRACE(step);
            document->SetChangeCount(0);
            if (std::string(step) == "done") {
                c.edit(*layer)->Dispatch();
            } else {
                (new AUndoRedoCommand(document.get()))->Dispatch();
            }
            RunQueue();
            EXPECT_EQ(c.state(grid) == before, std::string(step) == "undone");
            EXPECT_NE(document->GetChangeCount(), 0) << "the project knows it changed";
            ExpectAsFresh(*layer, {kBlockWindow, 0}, step);
        }
        EndCase();
    }
}

// --- Data: imported, and read from a layer ---

TEST_F(ValuesWindowsFollowEditsTest, ThePointTableFollowsAnImportAndItsUndoAndRedo) {
    ScopedLayerTypes types;
    static ALayerTypeInfo record = *FindLayerType("Data");
    record.factory = &MakeGivenImportDataLayer;
    RegisterLayerType("Data", &record);
    auto* layer = dynamic_cast<ADataLayer*>(manager->AddLayer("Points", "Data", nullptr));
    ASSERT_NE(layer, nullptr);
    // 3 x 3 points of one parameter, then a file of 2 x 2 points and two.
    const double xs[] = {0, 1, 2}, ys[] = {0, 1, 2};
    const double a[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double* values[] = {a};
    const std::vector<std::string> names{"A"};
    layer->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, 3, 3, xs, ys, 1, &names, values);
    // The file's points lie inside the drawing area: the import asks nothing.
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 400.0, 400.0));
    const std::string path = testing::TempDir() + "follow-import.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "2 2 2\n100\n10\n0\n5\n1 2\n3 4\n10 20\n30 40\n";
    }
    kit::testing::AnswerFile(path);
    const auto [done, undone] =
        Follow(*layer, {{kDataWindow, 0}}, new AImportLayerCommand(AImportLayerCommand::kNumber, layer));
    EXPECT_EQ(done, 4);
    EXPECT_EQ(undone, 9);
    layer->DeleteParameterExpressions();
}

TEST_F(ValuesWindowsFollowEditsTest, ThePointTableFollowsDataReadFromAMeshLayer) {
    auto* data = LayerNamed<ADataLayer>("Data");
    auto* mesh = LayerNamed<AMeshLayer>("TriMesh");
    ASSERT_TRUE(data != nullptr && mesh != nullptr);
    // Only the mesh offers a parameter to read.
    for (const char* other : {"QuadMesh", "Grid"}) {
        if (ALayer* layer = manager->FindLayerByName(other)) {
            ALayerInfo& info = layer->GetLayerInfo();
            for (std::int32_t n = info.CountParameters(ALayer::kAllParameters); n > 0; --n) info.DeleteParameter(0, 1);
        }
    }
    meshtest::SetNodeParameters(*mesh, {{"Head", "X() + Y()"}});
    meshtest::Lattice(mesh->GetGraphicMesh(), 2, 2, 1, 1, 2);
    const double xs[] = {0, 1}, ys[] = {0, 1};
    const double a[] = {1, 2, 3, 4};
    const double* values[] = {a};
    const std::vector<std::string> names{"A"};
    data->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, 2, 2, xs, ys, 1, &names, values);
    const auto [done, undone] = Follow(*data, {{kDataWindow, 0}}, new FirstParameterRead(data));
    EXPECT_EQ(done, 9) << "the mesh's nodes";
    EXPECT_EQ(undone, -1) << "a read is not undone";
}

// --- Contours: values accepted in their dialog ---

TEST_F(ValuesWindowsFollowEditsTest, TheContourTableFollowsValuesAcceptedInTheContourDialog) {
    auto* layer = LayerNamed<AContourLayer>("Domain Outline");
    ASSERT_NE(layer, nullptr);
    AGraphicContour* lake = contourtest::NewContour(contourtest::Square(1, 1, 2));
    layer->AddContour(lake, true);
    AExpression* density = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
    ASSERT_NE(density, nullptr);
    Open(*layer, {kContourWindow, 0});
    // The value the person typed, then OK in the contour's dialog.
    AGraphicContourFamily* family = layer->GetContourFamily();
    family->SetContourValue(density, lake, GeneralValue::Real(8));
    kit::testing::PlayScriptText("click dGetValuesDBox1/Ok*TButton\n", "values.script");
    ASSERT_EQ(family->EditContourValues(layer, lake, nullptr), 1);
    RunQueue();
    ExpectAsFresh(*layer, {kContourWindow, 0}, "accepted");
}

// --- Mesh: refined, cleared, imported ---

TEST_F(ValuesWindowsFollowEditsTest, TheNodeAndElementTablesFollowARefinementAClearAndAnImport) {
    const std::vector<Window> windows{{kNodeWindow, AMeshLayer::kNodeTableWord},
                                      {kElementWindow, AMeshLayer::kElementTableWord}};
    struct Case {
        const char* what;
        std::function<ACommand*(AMeshLayer&)> edit;
        std::int32_t nodesDone;
        std::int32_t nodesUndone;
    };
    const std::string path = testing::TempDir() + "follow-mesh.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "2 4\nN 1 0 0\nN 2 1 0\nN 3 1 1\nN 4 0 1\nE 7 1 2 3\nE 8 1 3 4\n";
    }
    const Case cases[] = {
        {"a refinement of one triangle",
         [](AMeshLayer& layer) -> ACommand* {
             AGraphicMesh& mesh = layer.GetGraphicMesh();
             mesh.GetElementHandle(3)->Select(&layer);
             return new ADoRefineCommand(ADoRefineCommand::kNumber, &layer, &mesh);
         },
         -2, 9},
        {"a clear of the left column",
         [](AMeshLayer& layer) -> ACommand* {
             AGraphicMesh& mesh = layer.GetGraphicMesh();
             for (std::int32_t i : {0, 1, 4, 5}) mesh.GetElementHandle(i)->Select(&layer);
             return new AClearCommand(&layer);
         },
         6, 9},
        {"an import of a mesh text into a layer without one",
         [&](AMeshLayer& layer) -> ACommand* {
             kit::testing::AnswerFile(path);
             return new AImportLayerCommand(AImportLayerCommand::kNumber, &layer);
         },
         4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* layer = dynamic_cast<AMeshLayer*>(manager->AddLayer(std::string("Mesh of ") + c.what, "Mesh", nullptr));
        ASSERT_NE(layer, nullptr);
        meshtest::SetNodeParameters(*layer, {{"East", "X()"}});
        // 2 by 2 squares of side 2 from (1, 1): 9 nodes, 8 triangles.
        if (c.nodesUndone > 0) meshtest::Lattice(layer->GetGraphicMesh(), 2, 2, 1, 1, 2);
        ACommand* edit = c.edit(*layer);
        const auto [done, undone] = Follow(*layer, windows, edit);
        if (c.nodesDone >= 0) {
            EXPECT_EQ(done, c.nodesDone);
        } else {
            EXPECT_GT(done, 9) << "new nodes";
        }
        EXPECT_EQ(undone, c.nodesUndone);
        EndCase();
    }
}

}  // namespace
