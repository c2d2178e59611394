// The main road: a project whose "Domain Outline" holds an outline, an
// island and a well and whose "Density" holds valued contours, saved to a
// file and reopened by the velmo program itself, headless; the program's
// snapshot of the project window is compared with a stored picture.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGeographicLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/infolayers/ProgramRunSupport.h"
#include "tests/support/StoredSnapshots.h"

using contourtest::RunVelmo;
using contourtest::Square;

namespace {

// Builds a domain and valued contours in memory, writes the document through a stream into a
// memory file, copies the bytes to disk and has a separate run of the program open them. Here the
// test calls Write itself, with no save dialog between. The run follows a script that waits for
// the window, takes a picture and quits, and its exit status is checked before the picture is
// compared.
class DomainProjectProgramTest : public projecttest::NewProjectTest {};

TEST_F(DomainProjectProgramTest, ADomainAndValuedContoursReopenedByTheProgramLookAsStored) {
    ALayerManager* manager = document->GetLayerManager();
    auto* domain = dynamic_cast<AGeographicLayer*>(manager->FindLayerByName("Domain Outline"));
    auto* density = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
    ASSERT_NE(domain, nullptr);
    ASSERT_NE(density, nullptr);
    // The drawing area of 14 by 12 starts at the origin and encloses the coordinates used below;
    // the outline, from (1, 1) to (13, 11), leaves a margin of one unit on all sides.
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    // The outline ends on its first point again, which closes it, while the well is a polygon of
    // one point.
    for (const APolygon& p : {APolygon{{1, 1}, {13, 1}, {13, 11}, {1, 11}, {1, 1}}, Square(4, 4, 3),
                              APolygon{{10, 8}}}) {
        domain->AddContour(domain->NewContour(p), true);
    }
    AExpression* parameter = density->GetParameterExpression(ALayer::kLayerParameters, 0);
    const struct {
        APolygon polygon;
        double value;
    } valued[] = {{Square(2, 2, 2), 5}, {APolygon{{9, 3}, {12, 5}}, 7}, {APolygon{{11, 10}}, 9}};
    // The three values go with three kinds of shape: 5 with a square, 7 with an open line of two
    // points and 9 with a single point.
    for (const auto& v : valued) {
        AGraphicContour* contour = density->NewContour(v.polygon);
        density->AddContour(contour, true);
        density->GetContourFamily()->SetContourValue(parameter, contour, GeneralValue::Real(v.value));
    }
    manager->SetCurrentLayer(domain);
    // Both layers are made visible before the document is written, as the picture is to show the
    // domain and the density contours together.
    for (ALayer* layer : {static_cast<ALayer*>(domain), static_cast<ALayer*>(density)}) layer->SetVisible(1);

    const std::string folder = testing::TempDir();
    const std::string project = folder + "/domain.lwb";
    {
        AMemoryFile file;
        {
            // The inner block ends the stream's life before the bytes are taken, so after the
            // flush nothing can still be on its way into the memory file.
            AFileStream stream(file, AStream::kWriteMode);
            document->Write(stream);
            stream.Flush();
        }
        const std::vector<char> bytes = file.Bytes();
        // Binary mode keeps the bytes unchanged on platforms that translate line ends. The
        // temporary stream closes the file at the end of the statement, before the program opens
        // it.
        std::ofstream(project, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string shot = folder + "/domain-reopened.png";
    const std::string script = folder + "/domain.kit";
    std::ofstream(script) << "wait window MainWin 2000\nwait 100\nsnapshot MainWin " << shot << "\nquit\n";
    const int status = RunVelmo({"KIT_BACKEND=headless", "KIT_SCRIPT=" + script, "VELMO_FILE_NAME=" + project,
                                 "ND_PATH=" + std::string(VELMO_SOURCE_DIR) + "/resources",
                                 "VELMO_PIE_FOLDER=" + folder + "/no-plug-ins"});
    ASSERT_EQ(status, 0);
    testsupport::ExpectLikeStored(shot, "infolayers/snapshots/DomainProjectReopened.png");
}

}  // namespace
