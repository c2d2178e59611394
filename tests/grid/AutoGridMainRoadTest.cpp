// The main road of the automatic grid: a new project gets a domain outline
// with an island and a denser strip; the program itself opens it, generates
// the grid with a click of the magic wand on the outline, saves it, and
// shows it again after reopening as the stored picture does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADocument.h"
#include "framework/base/AErrorState.h"
#include "framework/AScroller.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/grid/AutoGridTestSupport.h"
#include "tests/infolayers/ProgramRunSupport.h"
#include "tests/meshgen/MeshgenTestSupport.h"
#include "tests/support/StoredSnapshots.h"

namespace {

using contourtest::RunVelmo;

class AutoGridMainRoadTest : public projecttest::NewProjectTest {};

TEST_F(AutoGridMainRoadTest, TheProgramGeneratesSavesAndReopensTheGrid) {
    autogridtest::ProjectLayers layers;
    ASSERT_NO_FATAL_FAILURE(layers.Find(*document));
    meshgentest::AddContour(layers.domain, APolygon{{2, 1}, {12, 3}, {11, 10}, {4, 11}, {1, 6}, {2, 1}}, 0.8);
    meshgentest::AddContour(layers.domain, meshgentest::Square(5, 5, 2), 0.8);
    meshgentest::AddContour(layers.density, APolygon{{8, 2}, {10, 2}, {10, 9}, {8, 9}, {8, 2}}, 0.4);
    layers.domain->SetVisible(1);
    layers.grid->SetVisible(1);
    document->GetLayerManager()->SetCurrentLayer(layers.grid);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));

    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "autogrid-main-road";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "no-plug-ins");
    const std::string project = (folder / "AutoGrid.lwb").string();
    kit::testing::AnswerFile(project);
    document->SaveAs(ADocument::kSaveAs);
    ASSERT_EQ(AErrorState::Severity(), 0);
    ASSERT_TRUE(std::filesystem::exists(project));
    const auto size = std::filesystem::file_size(project);

    // Where the program shows a point of the outline's first side, in its
    // drawing area: the project reopens with this window's size, zoom and
    // scroll.
    ALocalPoint local;
    layers.grid->RealToScreen(ARealPoint(7.0, 2.0), local);
    kit::Point onOutline;
    layers.grid->LocalToPort(local, onOutline);
    WGT_ConvertWgtToAbs(layers.grid->GetPort(), onOutline);
    WGT_ConvertAbsToWgt(document->GetDrawingScroller()->GetKitWidget(), onOutline);

    const std::vector<std::string> settings = {
        "KIT_BACKEND=headless", "VELMO_FILE_NAME=" + project,
        "ND_PATH=" + std::string(VELMO_SOURCE_DIR) + "/resources",
        "VELMO_PIE_FOLDER=" + (folder / "no-plug-ins").string()};
    // The first run: the wand, the angle dialog confirmed with the search,
    // the grid shown, the project saved.
    const std::string generated = (folder / "generated.png").string();
    const std::string first = (folder / "generate.kit").string();
    std::ofstream(first) << "wait window MainWin 100\nwait 500\nclick MainWin/MagicWand*ToolButton\n"
                         << "click MainWin/A*Scroller at " << onOutline.x << " " << onOutline.y
                         << "\nclick dRotatedAGGDBox/Ok*TButton\nwait 1000\nsnapshot MainWin \"" << generated
                         << "\"\nmenu 1530\nwait 500\nquit\n";
    std::vector<std::string> run = settings;
    run.push_back("KIT_SCRIPT=" + first);
    ASSERT_EQ(RunVelmo(run), 0);
    ASSERT_TRUE(std::filesystem::exists(generated));
    EXPECT_GT(std::filesystem::file_size(project), size + 500) << "the grid was saved";

    // The second run opens what the first saved.
    const std::string reopened = (folder / "reopened.png").string();
    const std::string second = (folder / "reopen.kit").string();
    std::ofstream(second) << "wait window MainWin 100\nwait 500\nsnapshot MainWin \"" << reopened << "\"\nquit\n";
    run = settings;
    run.push_back("KIT_SCRIPT=" + second);
    ASSERT_EQ(RunVelmo(run), 0);
    testsupport::ExpectLikeStored(reopened, "grid/snapshots/AutoGridReopened.png");
}

}  // namespace
