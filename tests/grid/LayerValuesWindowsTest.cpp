// The values windows of the mesh layers' nodes (541) and elements (542), of
// the information layers' contours (543) and of the grid layers' blocks
// (544): opened from the menu with the table of their kind, fronted by a
// second command, and reopened from a project saved with the window open at
// its frame, page and selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XValuesTable.h"
#include "framework/AApplication.h"
#include "framework/AMenuManager.h"
#include "framework/AOINotebook.h"
#include "infolayers/AContourLayer.h"
#include "document/project/ADataValuesList.h"
#include "document/project/ADataValuesWindow.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "grid/AGridLayer.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

using C = ACell;  // {column, row} of the table

// One expected values window. Both tests run through the whole list, so a new row here is tested
// for opening, reopening and saving alike.
struct Table {
    const char* what;
    // The name by which the layer is looked up, and also the middle part of the expected window
    // title.
    const char* layer;
    std::int32_t command;
    std::int32_t rows, columns;  // -1 columns: the grid's
    const char* titleSuffix;
    const char* firstTitle;  // cell (0, 1)
};

const Table kTables[] = {
    // A 2 x 1 grid: 6 nodes, 4 elements; no parameters of their own.
    {"nodes", "TriMesh", 541, 6, 3, " Layer (Nodes)", "N"},
    {"elements", "TriMesh", 542, 4, 1, " Layer (Elements)", "N"},
    // Three contours; the layer's one parameter.
    {"contours", "Domain Outline", 543, 3, 1, " Layer", "Density"},
    // 3 x 2 blocks: their row and column and the layer's parameters.
    {"blocks", "Grid", 544, 6, -1, " Layer", "Row"},
};

// The fixture fills a new project with objects for every table, opens windows by menu command and
// finds them again through the layer's table, not through the command's result.
class LayerValuesWindowsTest : public projecttest::ProjectTest {
protected:
    void Fill(AMeshDocument& project) {
        auto* mesh = dynamic_cast<AMeshLayer*>(project.GetLayerManager()->FindLayerByName("TriMesh"));
        auto* domain = dynamic_cast<AContourLayer*>(project.GetLayerManager()->FindLayerByName("Domain Outline"));
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(domain, nullptr);
        meshtest::TriangleGrid(mesh->GetGraphicMesh(), 2, 1);
        // The squares start at x = 0, 10 and 20, which gives the contour table its three rows.
        for (int i = 0; i < 3; ++i) domain->AddContour(contourtest::NewContour(contourtest::Square(10.0 * i, 0, 5)), true);
        auto* grid = dynamic_cast<AGridLayer*>(project.GetLayerManager()->FindLayerByName("Grid"));
        ASSERT_NE(grid, nullptr);
        // Four column lines and three row lines enclose 3 x 2 = 6 blocks, the row count expected
        // of the "blocks" table.
        grid->SetGraphicGrid(gridtest::MakeGrid({0, 10, 20, 30}, {0, 10, 20}, 0, {}, grid).release());
        // Counted from the layer itself, since the number depends on its parameters; the 2 are the
        // row and column of the block. Fill must run before a test reads this value.
        gridColumns = grid->CountParameters(AGridLayer::kBlockAndLayerParameters) + 2;
    }
    // Handling a program event can cause new window events, so the toolkit is drained once before
    // the program's queue is emptied and once more after it.
    void RunQueue() {
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
    }
    // The open values window of the table on the layer.
    static ADataValuesWindow* WindowOf(ALayer& layer, std::int32_t command) {
        XValuesTable* table = ValuesTableOf(&layer);
        // A mesh layer has two tables, told apart by this word: command 541 takes the node table's
        // word, and the other commands, 542 included, take 0.
        const std::intptr_t word = command == 541 ? AMeshLayer::kNodeTableWord : 0;
        // Null means no window is open: the cast passes a null window through, and the first test
        // relies on this after closing.
        return table != nullptr ? dynamic_cast<ADataValuesWindow*>(table->ValuesWindowState(word).window) : nullptr;
    }
    // The menu command returns no window, so the queue is run and the window is then read from the
    // table's state; the result is null if none opened.
    ADataValuesWindow* Open(ALayer& layer, std::int32_t command) {
        layer.DoMenuCommand(command);
        RunQueue();
        return WindowOf(layer, command);
    }
    static void TurnTo(ADataValuesWindow& window, int page) {
        auto* notebook = dynamic_cast<AOINotebook*>(window.FindChild(ADataValuesWindow::kNotebook));
        ASSERT_NE(notebook, nullptr);
        notebook->ActivatePage(page);
        kit::testing::Drain();
    }
    // The grid's columns: its parameters of blocks and of the layer, + 2.
    std::int32_t gridColumns = 0;
};

// Closed and opened again, a window comes back where it was and as large.
TEST_F(LayerValuesWindowsTest, EachLayerOpensItsTableOnceFromItsMenuAndAgainAtItsFrame) {
    AMeshDocument* document = NewProject();
    Fill(*document);
    document->GetMainWindow()->Show();
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.what);
        ALayer* layer = document->GetLayerManager()->FindLayerByName(t.layer);
        ASSERT_NE(layer, nullptr);
        document->GetLayerManager()->SetCurrentLayer(layer);
        kit::testing::Drain();
        // The command's enabled state is read only after the menus are refreshed for the layer
        // just made current.
        application->MenuManager().RefreshMenus();
        EXPECT_TRUE(IsMenuCommandEnabled(t.command)) << "enabled with objects";
        ADataValuesWindow* window = Open(*layer, t.command);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetRowCount(), t.rows);
        // The -1 of the "blocks" row selects the count that Fill worked out.
        EXPECT_EQ(window->GetColumnCount(), t.columns >= 0 ? t.columns : gridColumns);
        EXPECT_EQ(WIN_GetLabel(window->GetKitWindow()), document->GetName() + ": " + t.layer + t.titleSuffix);
        EXPECT_EQ(window->CellText(0, 1), t.firstTitle);
        // CellText takes the row first, unlike ACell, which takes the column first. For the nodes
        // this reads row 6, column 0, and expects "6".
        EXPECT_EQ(window->CellText(t.rows, 0), std::to_string(t.rows)) << "the last row's title";
        // Counted with the window already open, so that a second window would show up even if the
        // table still answered the first one.
        const int windows = document->CountWindows();
        EXPECT_EQ(Open(*layer, t.command), window) << "a second command only fronts the window";
        EXPECT_EQ(document->CountWindows(), windows);
        WIN_ConfigureAbsFrame(window->GetKitWindow(), 70, 40, 430, 310);
        window->CloseRequest(0);
        RunQueue();
        EXPECT_EQ(WindowOf(*layer, t.command), nullptr);
        ADataValuesWindow* again = Open(*layer, t.command);
        ASSERT_NE(again, nullptr);
        const kit::Rect frame = WIN_QueryAbsFrame(again->GetKitWindow());
        EXPECT_EQ((std::vector<int>{frame.x, frame.y, frame.w, frame.h}), (std::vector<int>{70, 40, 430, 310}));
        // The nodes and elements share one layer and document, so each row closes its window
        // before the next begins.
        again->CloseRequest(0);
        RunQueue();
    }
}

TEST_F(LayerValuesWindowsTest, AProjectSavedWithTheWindowOpenReopensItAtItsFrameAndPage) {
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.what);
        // A new project for each table, so that the saved bytes hold just the one window opened
        // here.
        AMeshDocument* document = NewProject();
        Fill(*document);
        ALayer* layer = document->GetLayerManager()->FindLayerByName(t.layer);
        ADataValuesWindow* window = Open(*layer, t.command);
        ASSERT_NE(window, nullptr);
        WIN_ConfigureAbsFrame(window->GetKitWindow(), 30, 50, 480, 360);
        // Column 1, rows 2 to 3 of the table. Row 0 holds the titles, so the settings read back
        // below count these rows as 1 to 2.
        window->GetTable()->SelectRectangle(1, C{1, 2}, C{1, 3});
        TurnTo(*window, ADataValuesWindow::kTitlesPage);
        window->SetFieldText("Title", "Saved " + std::string(t.what));
        // Saved with a different page in front than the one holding the title, so the page and the
        // typed title are checked separately.
        TurnTo(*window, ADataValuesWindow::kAxesPage);
        const std::vector<char> bytes = Save(*document);

        // Qualified because the fixture's own Open, which takes a layer and a command, hides the
        // inherited one that reads a project.
        AMeshDocument* reopened = ProjectTest::Open(bytes);
        ASSERT_NE(reopened, nullptr);
        RunQueue();
        ALayer* read = reopened->GetLayerManager()->FindLayerByName(t.layer);
        ASSERT_NE(read, nullptr);
        // No menu command is run on the reopened project, so a window found here comes from the
        // saved bytes.
        ADataValuesWindow* again = WindowOf(*read, t.command);
        ASSERT_NE(again, nullptr) << "the window reopened with the project";
        EXPECT_EQ(again->GetCurrentPage(), ADataValuesWindow::kAxesPage);
        const kit::Rect frame = WIN_QueryAbsFrame(again->GetKitWindow());
        EXPECT_EQ((std::vector<int>{frame.x, frame.y, frame.w, frame.h}), (std::vector<int>{30, 50, 480, 360}));
        EXPECT_EQ(again->GetSettings().GetChart().title, "Saved " + std::string(t.what));
        EXPECT_EQ(again->GetSettings().GetRangeFirst(), 1);
        EXPECT_EQ(again->GetSettings().GetRangeLast(), 2);
    }
}

}  // namespace
