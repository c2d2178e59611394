// The main road of the information layer: "Density" of a new project gets
// contours with values, the project is saved, and the program itself opens
// the file and shows the contours as the stored picture does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADocument.h"
#include "framework/base/AErrorState.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "framework/base/GeneralValue.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/infolayers/ProgramRunSupport.h"
#include "tests/support/StoredSnapshots.h"

namespace {

using contourtest::RunVelmo;

// Drives a saved project through two processes: the test gives "Density" three valued contours and
// saves them with SaveAs, then a run of the program opens that file under a script and writes a
// picture. The path of the project file is all that links the two, so what the picture shows of
// the contours has gone through the stored format. The picture is compared with a stored one only
// after the run has returned 0.
class DensityMainRoadTest : public projecttest::NewProjectTest {};

TEST_F(DensityMainRoadTest, ContoursOfANewProjectAreSavedAndReopenedByTheProgram) {
    auto* density = dynamic_cast<AContourLayer*>(document->GetLayerManager()->FindLayerByName("Density"));
    ASSERT_NE(density, nullptr);
    // A lake, a river and a well, each with its own density.
    AExpression* value = density->GetParameterExpression(ALayer::kLayerParameters, 0);
    ASSERT_NE(value, nullptr);
    const struct {
        APolygon polygon;
        const char* name;
        double density;
    } contours[] = {{contourtest::Square(3, 9, 5), "Lake", 1.5},
                    {contourtest::Line({{2, 6}, {7, 7}, {12, 5}, {17, 8}}), "River", 2.25},
                    {APolygon{{15, 15}}, "Well", 7}};
    for (const auto& c : contours) {
        AGraphicContour* contour = density->NewContour(c.polygon);
        contour->SetName(c.name);
        density->AddContour(contour, true);
        // The value is stored in the family under the pair of parameter expression and contour, so
        // one expression serves all three contours: the lake gets 1.5, the river 2.25 and the well
        // 7.
        density->GetContourFamily()->SetContourValue(value, contour, GeneralValue::Real(c.density));
    }

    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "density-main-road";
    // The folder is emptied first, because a Density.lwb or reopened.png left by an earlier run
    // would let the checks below pass without this run having written anything.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "no-plug-ins");
    const std::string project = (folder / "Density.lwb").string();
    // SaveAs is given no path, so the answer to its question for a file has to be in place before
    // the call.
    kit::testing::AnswerFile(project);
    document->SaveAs(ADocument::kSaveAs);
    ASSERT_EQ(AErrorState::Severity(), 0);
    ASSERT_TRUE(std::filesystem::exists(project));

    const std::string shot = (folder / "reopened.png").string();
    const std::string script = (folder / "reopen.kit").string();
    // The stream is a temporary that is closed at the end of this statement, so the script is
    // complete on disk before the program starts.
    std::ofstream(script) << "wait window MainWin 100\nwait 500\nsnapshot MainWin \"" << shot << "\"\nquit\n";
    ASSERT_EQ(RunVelmo({"KIT_BACKEND=headless", "KIT_SCRIPT=" + script, "VELMO_FILE_NAME=" + project,
                        "ND_PATH=" + std::string(VELMO_SOURCE_DIR) + "/resources",
                        "VELMO_PIE_FOLDER=" + (folder / "no-plug-ins").string()}),
              0);
    testsupport::ExpectLikeStored(shot, "infolayers/snapshots/DensityReopened.png");
}

}  // namespace
