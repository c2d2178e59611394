// The cross section over real mesh layers: the samples where a path crosses
// the triangles' edges against the values there, the curves' fall-backs,
// the bands that "Copy" writes, the path read from a selection or a
// description, the chart text and the project record.
#include "overlays/ACrossSectionOverlay.h"

#include "framework/base/AStream.h"
#include "kit/core/err.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"
#include "picture/APictPostProc.h"
#include "kit/testing/testing.h"
#include "framework/ADialogBox.h"
#include "kit/platform/clipboard.h"
#include "tests/document/OldLayerStream.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/overlays/OverlayRecord.h"
#include "tests/picture/PictureTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

// Checks the cross section overlay against a mesh whose values are simple formulas of x and y, so
// that the value expected at a sample follows from its position alone. A typical test builds the
// mesh in host, gives section a path and parameter names, calls Compute and only then reads
// distances, curves and extent. The same settings then travel through the chart text, the dialog
// and the project record, and are compared with what went in. Loops that add parameters put a new
// overlay into section for the next round, because the names gathered in one round would otherwise
// still be there. The stream test needs no mesh: it reads records whose bytes are written by hand.
class CrossSectionTest : public colormaptest::ColorMapTest {
protected:
    void SetUp() override {
        // The base class goes first, because the overlay made next is created on host.
        ColorMapTest::SetUp();
        // If the kind yields an object of another type, the cast gives null and the assertion
        // below fails, which keeps the test body from running on an empty section.
        section.reset(dynamic_cast<ACrossSectionOverlay*>(NewOverlayOfKind(ACrossSectionOverlay::kKindName, host)));
        ASSERT_NE(section, nullptr);
    }
    // A 4 x 2 mesh over (0, 0)-(4, 2) with values linear in x and y.
    AMeshLayer* LinearMesh() {
        // Interpolating along an edge reproduces a linear function exactly, so the formulas also
        // hold between the nodes. Over this mesh A runs from 1 to 9, B from -1 to 4 and C from -4
        // to -3, so C stays below the other two everywhere.
        return Mesh(4, 2, {{"A", "2 * X() + 1"}, {"B", "3 - X() + 0.5 * Y()"}, {"C", "X() * 0.25 - 4"}}, "Mesh", 4.0,
                    2.0);
    }
    // Replaces the whole path instead of extending it. A single point is accepted too, which the
    // reading test uses as a leftover to be overwritten.
    void Path(std::initializer_list<ARealPoint> points) {
        APolygon path;
        for (const ARealPoint& p : points) path.AppendVertex(p);
        section->SetSectionPath(path);
    }
    // The point at a distance along the section path.
    ARealPoint AlongPath(double distance) const {
        // Walks the legs and takes each passed leg's length off the distance. On the bent path
        // (-0.5, 0.3), (2.5, 0.3), (2.5, 1.7) a distance of 3.5 uses up the first leg of 3 and
        // leaves 0.5 of the second, which gives (2.5, 0.8). Legs must have a length above zero,
        // since t divides by it.
        const APolygon& path = section->GetSectionPath();
        for (int i = 1; i < path.VertexCount(); ++i) {
            const ARealPoint a = path.GetVertex(i - 1);
            const ARealPoint b = path.GetVertex(i);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            // The small tolerance keeps a distance that rounding pushed just past a vertex on the
            // leg that ends there. The last leg takes whatever remains, so a distance slightly
            // beyond the end still gives a point instead of falling out of the loop.
            if (distance <= length + 1e-12 || i + 1 == path.VertexCount()) {
                const double t = distance / length;
                return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            }
            distance -= length;
        }
        // Reached only when the path has no legs, that is with a single vertex.
        return path.GetVertex(0);
    }

    std::unique_ptr<ACrossSectionOverlay> section;
};

TEST_F(CrossSectionTest, SamplesAreTheValuesWhereThePathCrossesTheEdges) {
    ASSERT_NE(LinearMesh(), nullptr);
    const struct {
        const char* what;
        std::initializer_list<ARealPoint> path;
        // The number of edge crossings expected, which is also the number of values in each curve.
        std::size_t samples;
    } cases[] = {
        // x = 0..4 (5 vertical edges) and 4 diagonals.
        {"straight", {{-0.5, 0.3}, {4.5, 0.3}}, 9},
        // Bent: the second leg crosses y = 1 once, and a diagonal of cell (2, 1).
        {"bent", {{-0.5, 0.3}, {2.5, 0.3}, {2.5, 1.7}}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Path(c.path);
        // The order of adding fixes the curve indexes used below: A is curve 0 and B is curve 1.
        for (const char* name : {"A", "B"}) section->AddParameter(name);
        section->Compute(host, 1, nullptr);
        const std::vector<double>& distances = section->GetDistances();
        ASSERT_EQ(distances.size(), c.samples);
        ASSERT_EQ(section->CountCurves(), 2);
        for (std::size_t i = 0; i < distances.size(); ++i) {
            if (i > 0) {
                // Equal neighbours are allowed, as two crossings may fall on the same spot; only a
                // step backwards is an error.
                EXPECT_GE(distances[i], distances[i - 1]);
            }
            // Turning the distance back into a point lets the check do without a list of the
            // crossed edges: any sample must carry the formula's value at its own place.
            const ARealPoint p = AlongPath(distances[i]);
            EXPECT_NEAR(section->GetCurve(0)[i], 2.0 * p.x + 1.0, 1e-12) << i;
            EXPECT_NEAR(section->GetCurve(1)[i], 3.0 - p.x + 0.5 * p.y, 1e-12) << i;
        }
        // The first crossing is the edge x = 0, half a unit along the path.
        EXPECT_NEAR(distances.front(), 0.5, 1e-12);
        // The extent begins at the first crossing and not at distance 0, so the stretch of path
        // before the mesh takes no room in the chart.
        const ARealRect extent = section->GetExtent();
        EXPECT_NEAR(extent.x, 0.5, 1e-12);
        EXPECT_NEAR(extent.x + extent.width, distances.back(), 1e-12);
        EXPECT_EQ(section->GetPictureCurves().size(), 2u);
        EXPECT_EQ(section->GetPictureCurves()[0].size(), c.samples);
        // A fresh overlay for the next case; with the old one A and B would be added a second time
        // and the curve count of 2 would no longer hold.
        section.reset(new ACrossSectionOverlay(0));
        section->SetLayer(host);
    }
}

// A path along a row of nodes runs along the triangles' edges: the curves
// reach from where it enters the mesh to where it leaves it, and every
// sample is the value at its distance along the path.
TEST_F(CrossSectionTest, APathAlongARowOfNodesSamplesTheMeshOnly) {
    ASSERT_NE(LinearMesh(), nullptr);
    // Both directions are tried because the samples have to be ordered by distance along the path,
    // not by x. From right to left the first value is 9 at x = 4 and the last is 1 at x = 0.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "right to left" : "left to right");
        if (reversed) {
            Path({{4.5, 1.0}, {-0.5, 1.0}});
        } else {
            Path({{-0.5, 1.0}, {4.5, 1.0}});
        }
        section->AddParameter("A");
        section->Compute(host, 1, nullptr);
        const std::vector<double>& distances = section->GetDistances();
        // Without this the loop below would pass on an empty result without checking anything.
        ASSERT_FALSE(distances.empty());
        for (std::size_t i = 0; i < distances.size(); ++i) {
            const ARealPoint p = AlongPath(distances[i]);
            EXPECT_NEAR(p.y, 1.0, 1e-12) << i;
            EXPECT_NEAR(section->GetCurve(0)[i], 2.0 * p.x + 1.0, 1e-12) << i;
        }
        const ARealRect extent = section->GetExtent();
        // The path sticks out of the mesh by half a unit at both ends, so in either direction the
        // curve runs from distance 0.5 to 4.5. The height comes from A, which goes from 2 * 0 + 1
        // = 1 to 2 * 4 + 1 = 9.
        EXPECT_NEAR(extent.x, 0.5, 1e-12);
        EXPECT_NEAR(extent.x + extent.width, 4.5, 1e-12);
        EXPECT_NEAR(extent.y, 1.0, 1e-12);
        EXPECT_NEAR(extent.y + extent.height, 9.0, 1e-12);
        section.reset(new ACrossSectionOverlay(0));
        section->SetLayer(host);
    }
}

TEST_F(CrossSectionTest, NothingCrossedOrNothingChosenGivesTheUnitExtentAndNoCurves) {
    ASSERT_NE(LinearMesh(), nullptr);
    // This path lies wholly outside the mesh, which ends at (4, 2). The parameter is valid, so the
    // missing crossings alone are what leaves the overlay without curves.
    Path({{10.0, 10.0}, {11.0, 11.0}});
    section->AddParameter("A");
    section->Compute(host, 1, nullptr);
    EXPECT_EQ(section->CountCurves(), 0);
    EXPECT_TRUE(section->GetDistances().empty());
    EXPECT_EQ(section->GetExtent(), ARealRect(0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(section->LegendEntryCount(0), 0);

    // A parameter the source no longer has is dropped; with none left the
    // range is 0 to 100.
    Path({{-0.5, 0.3}, {4.5, 0.3}});
    // A is still in the list from the first half of the test, so the computation has one name to
    // keep and one to drop.
    section->AddParameter("Gone");
    section->Compute(host, 1, nullptr);
    EXPECT_EQ(section->GetParameterNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(section->CountCurves(), 1);
    // A second overlay whose only name is unknown to the mesh, so that dropping it empties the
    // list. The extent and the value range then fall back separately: the unit square for one, 0
    // to 100 for the other.
    ACrossSectionOverlay lost(0);
    lost.SetLayer(host);
    lost.SetSourceLayerName("Mesh");
    lost.AddParameter("Gone");
    lost.Compute(host, 1, nullptr);
    EXPECT_TRUE(lost.GetParameterNames().empty());
    EXPECT_EQ(lost.GetExtent(), ARealRect(0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(lost.GetMinimumValue(), 0.0);
    EXPECT_EQ(lost.GetMaximumValue(), 100.0);
    // Both start at 1 so that the zeros below can only come from the call. They are zero even
    // though the section has a curve at this point, with values from 1 to 9.
    double low = 1.0;
    double high = 1.0;
    section->GetValueLimits(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
}

TEST_F(CrossSectionTest, RenamingComparesWithoutCaseAndLegendNamesTheCurves) {
    section->AddParameter("HEAD");
    section->AddParameter("Depth");
    // The new name takes the old one's place in the list, so the order of the curves stays as it
    // was.
    section->RenameSourceLayer("head", "Level");
    EXPECT_EQ(section->GetParameterNames(), (std::vector<std::string>{"Level", "Depth"}));
    // The index counts from 0, and one past the last name gives an empty text instead of an error.
    // Compute is not called in this test, so the legend texts come straight from the list of
    // names.
    EXPECT_EQ(section->LegendValueText(1), "Depth");
    EXPECT_EQ(section->LegendValueText(2), "");
}

TEST_F(CrossSectionTest, BandsAndTheLowestCurveFollowTheFillMode) {
    ASSERT_NE(LinearMesh(), nullptr);
    const struct {
        const char* what;
        bool fill;
        std::vector<std::string> names;
        // Null where only the lowest curve is of interest; the text checks are then skipped.
        const char* golden;
        // The index, counted from 0, of the curve at which the vertical lines end. With fill on,
        // both 3 and 4 curves give 2, because the fourth has no partner to form a band with; with
        // fill off it is simply the last one, 3 for four curves.
        std::size_t lowest;
    } cases[] = {
        {"fill off, two curves: one band", false, {"A", "B"}, "overlays/CrossSectionTwoCurves.txt", 1},
        {"fill on, three curves: one band between 1 and 3", true, {"A", "B", "C"},
         "overlays/CrossSectionStrata.txt", 2},
        {"fill on, even count: the lines end on the second-to-last", true, {"A", "B", "C", "A"}, nullptr, 2},
        {"fill off, even count: the last", false, {"A", "B", "C", "A"}, nullptr, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        section.reset(new ACrossSectionOverlay(0));
        section->SetLayer(host);
        section->SetSourceLayerName("Mesh");
        Path({{-0.5, 0.3}, {2.5, 0.3}, {2.5, 1.7}});
        section->SetUseFill(c.fill);
        for (const std::string& name : c.names) section->AddParameter(name);
        section->Compute(host, 1, nullptr);
        // The names are not made unique: A given twice yields two curves, which is how the
        // four-curve cases are built from three parameters.
        ASSERT_EQ(static_cast<std::size_t>(section->CountCurves()), c.names.size());
        EXPECT_EQ(section->LowestCurve(), c.lowest);
        if (c.golden == nullptr) continue;
        const std::string text = section->SectionText();
        // One closed band: a count line, 2n + 1 points, an empty line.
        const std::size_t n = section->GetDistances().size();
        // Finding the text at position 0 is a test for how it starts. The bent path has n = 9
        // samples, so the count is 2 * 9 + 1 = 19: nine points from each of the two curves and one
        // more to close the outline.
        EXPECT_EQ(text.rfind(std::to_string(2 * n + 1) + "\t\r\n", 0), 0u);
        std::size_t lines = 0;
        // Counts the line ends, stepping over both characters each time. For n = 9 that makes 21
        // lines: the count, 19 points and the empty line.
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
        EXPECT_EQ(lines, 2 * n + 3);
        // Compared as bytes, so that the line ends and the tabs count as well as the numbers.
        testsupport::ExpectBytesLikeStored(std::vector<std::uint8_t>(text.begin(), text.end()),
                                           testsupport::DataPath(c.golden));
    }
}

TEST_F(CrossSectionTest, ThePathReadsFromAPlainListOrADescription) {
    const struct {
        const char* what;
        const char* text;
        std::vector<ARealPoint> path;
        // How many beeps the reading itself should add.
        int beeps;
    } cases[] = {
        {"plain list, rest of lines skipped", "3 vertices\n0 0 a\n1.5 2\n4 -1 end\n", {{0, 0}, {1.5, 2}, {4, -1}}, 0},
        {"count below 1", "0\n", {}, 0},
        {"description: the first polygon",
         "*Polygon: { Vertex: { X: 1 Y: 2 } Vertex: { X: 3 Y: 4 } }\nPolygon: { Vertex: { X: 9 Y: 9 } }\n",
         {{1, 2}, {3, 4}}, 0},
        {"description without a shape: a beep", "*Text: { }\n", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves an old point in the path, so that the cases expecting no vertices show that
        // reading clears the path even when it finds nothing to put there.
        Path({{7.0, 7.0}});
        std::istringstream in(c.text);
        // The counter runs on through the whole test, so only its difference before and after the
        // reading means something.
        const int beeps = kit::testing::Beeps();
        section->ReadSectionPath(in);
        EXPECT_EQ(kit::testing::Beeps(), beeps + c.beeps);
        const APolygon& path = section->GetSectionPath();
        ASSERT_EQ(static_cast<std::size_t>(path.VertexCount()), c.path.size());
        for (std::size_t i = 0; i < c.path.size(); ++i) EXPECT_EQ(path.GetVertex(static_cast<int>(i)), c.path[i]);
    }
    // A list that ends early is an error of the reading.
    for (const char* broken : {"3\n0 0\n1 1\n", "x\n"}) {
        SCOPED_TRACE(broken);
        std::istringstream in(broken);
        // The first text promises three vertices and holds two; the second has no number where the
        // count belongs. Unlike a description without a shape, which only beeps, these must make
        // the reading fail, which CatchFrame reports as false.
        EXPECT_FALSE(kit::CatchFrame([&] { section->ReadSectionPath(in); }));
    }
}

TEST_F(CrossSectionTest, ChartTextWritesTheColourStateAndReadsBack) {
    ASSERT_NE(LinearMesh(), nullptr);
    // A new overlay: colour on, no fill or vertical lines lines.
    std::ostringstream fresh;
    section->WriteChartBody(fresh);
    EXPECT_NE(fresh.str().find("Use Color: 1\r\n"), std::string::npos);
    // Switches that are off are left out of the text altogether, not written as 0. An empty path,
    // in contrast, is still written as an empty block.
    EXPECT_EQ(fresh.str().find("Use Fill"), std::string::npos);
    EXPECT_EQ(fresh.str().find("Show Vertical Lines"), std::string::npos);
    EXPECT_NE(fresh.str().find("Polygon: {\r\n}\r\n"), std::string::npos);

    for (const bool color : {false, true}) {
        SCOPED_TRACE(color);
        section->SetSourceLayerName("Mesh");
        section->AddParameter("A");
        // The quotes inside the name must not upset the reading of the rest of the block, so the
        // path and the switches are still expected to come back.
        section->AddParameter("B \"two\"");
        Path({{-0.5, 0.3}, {4.5, 0.25}});
        // A new overlay has colour on, so unlike the other switches the off state cannot simply be
        // left out; both states have to come back as they were set.
        section->SetUseColor(color);
        section->SetUseFill(true);
        section->SetShowVerticalLines(true);
        std::ostringstream text;
        section->WriteChartBody(text);
        // The frame must outlive the checks: the overlay below is a plain pointer taken from it
        // and is not deleted here.
        std::unique_ptr<APictPostProc> frame(ReadChartBlock(ACrossSectionOverlay::kChartName, text.str(), host));
        ASSERT_NE(frame, nullptr);
        auto* read = dynamic_cast<ACrossSectionOverlay*>(frame->GetOverlay());
        ASSERT_NE(read, nullptr);
        // The path now comes from the text, so the overlay must not count as one that follows a
        // selection.
        EXPECT_EQ(read->GetPathFromSelection(), 0);
        EXPECT_EQ(read->GetUseColor(), color ? 1 : 0);
        EXPECT_EQ(read->GetUseFill(), 1);
        EXPECT_EQ(read->GetShowVerticalLines(), 1);
        // "B \"two\"" is no parameter of the mesh: the computation at the
        // block's end drops it.
        EXPECT_EQ(read->GetParameterNames(), std::vector<std::string>{"A"});
        ASSERT_EQ(read->GetSectionPath().VertexCount(), 2);
        EXPECT_EQ(read->GetSectionPath().GetVertex(1), ARealPoint(4.5, 0.25));
        EXPECT_EQ(read->CountCurves(), 1);
        section.reset(new ACrossSectionOverlay(0));
        section->SetLayer(host);
    }
}

// The legend is shown only with coloured curves, whichever way the flags
// arrive: a chart text that asks for a legend without colour gives none,
// and the project record then keeps what the overlay shows.
TEST_F(CrossSectionTest, TheLegendSettingSurvivesTheChartTextAndTheProjectRecord) {
    ASSERT_NE(LinearMesh(), nullptr);
    for (const bool legend : {false, true}) {
        for (const bool color : {false, true}) {
            SCOPED_TRACE(testing::Message() << "legend " << legend << " colour " << color);
            section.reset(new ACrossSectionOverlay(0));
            section->SetLayer(host);
            section->SetSourceLayerName("Mesh");
            section->AddParameter("A");
            Path({{-0.5, 0.3}, {4.5, 0.25}});
            // The legend is asked for before the colour is set, so switching the colour off
            // afterwards has to take the legend away again. Only one of the four combinations,
            // both on, ends with a legend.
            section->SetShowLegend(legend ? 1 : 0);
            section->SetUseColor(color);
            EXPECT_EQ(section->GetShowLegend(), legend && color ? 1 : 0);
            // The text as another program or an older one may write it.
            const std::string text = std::string("Source Layer: \"Mesh\"\r\nShow Legend: ") + (legend ? "1" : "0") +
                                     "\r\nParameter: \"A\"\r\nPolygon: {Vertex:{ x: -0.5\r\ny: 0.3}\r\n"
                                     "Vertex:{ x: 4.5\r\ny: 0.25}\r\n}\r\nUse Color: " +
                                     (color ? "1" : "0") + "\r\n";
            // In this text the legend line comes before the colour line, so when the request is
            // read the colour that decides on it is not known yet.
            std::unique_ptr<APictPostProc> frame(ReadChartBlock(ACrossSectionOverlay::kChartName, text, host));
            ASSERT_NE(frame, nullptr);
            auto* read = dynamic_cast<ACrossSectionOverlay*>(frame->GetOverlay());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetShowLegend(), legend && color ? 1 : 0);
            MemoryFile file = picturetest::WrittenAgain(read);
            std::int32_t after = 0;
            std::unique_ptr<ACrossSectionOverlay> reopened(oldlayer::ReadLayer<ACrossSectionOverlay>(file, after));
            ASSERT_NE(reopened, nullptr);
            // Compared with the overlay that was written and not with the loop's flags: the record
            // has to keep the state after the legend rule was applied.
            EXPECT_EQ(reopened->GetShowLegend(), read->GetShowLegend());
            EXPECT_EQ(reopened->GetUseColor(), read->GetUseColor());
            // Writing the reopened overlay once more must give the same bytes, which also covers
            // the fields that have no check of their own here.
            EXPECT_EQ(picturetest::WrittenAgain(reopened.get()).bytes, file.bytes);
        }
    }
}

// ---- the dialog

TEST_F(CrossSectionTest, TheDialogEditsThePathTheCurvesAndTheSwitches) {
    ASSERT_NE(LinearMesh(), nullptr);
    section->SetSourceLayerName("Mesh");
    Path({{-0.5, 0.3}, {4.5, 0.3}});
    section->AddParameter("B");
    std::vector<std::string> shown;
    std::vector<std::string> chosen;
    std::string copied;
    editortest::Steps steps;
    // The step runs while InfoDialog is waiting for input. It stores what it sees in the variables
    // above, and these are checked once the dialog has closed.
    steps.steps = {
        [&] {
            ADialogBox* dialog = editortest::OpenDialog(ACrossSectionOverlay::kDialogName);
            ASSERT_NE(dialog, nullptr);
            // The last argument chooses between all rows (0) and only the selected ones (1). The
            // coordinates stand in one flat list, x and y in turn, so two vertices fill four rows.
            dialog->GetListStrings(ACrossSectionOverlay::kCoordinatesList, shown, 0);
            dialog->GetListStrings(ACrossSectionOverlay::kParametersList, chosen, 1);
            // "Copy" takes the rows chosen now: A and B.
            dialog->SelectListRow(ACrossSectionOverlay::kParametersList, 1);
            kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Copy*TButton"));
            kit::testing::Drain();
            // Read only after the click has been worked off by Drain. The path is still the
            // original one here, with 9 samples, so the text starts with 2 * 9 + 1 = 19. Its first
            // point lies at distance 0.5, where x = 0 and B is 3 - 0 + 0.5 * 0.3 = 3.15.
            copied = kit::clipboard::GetText().value_or(std::string());
            // A coordinate that is no number reads as 0.
            dialog->SetListStrings(ACrossSectionOverlay::kCoordinatesList, {"-0.5", "0.3", "x1", "0.3", "4.5", "1.5"});
            // Selecting a row adds to the choice, as the copy of A and B relies on, so the list
            // has to be cleared before row 3 can leave C as the only parameter. Rows count from 1.
            dialog->UnselectAllInList(ACrossSectionOverlay::kParametersList);
            dialog->SelectListRow(ACrossSectionOverlay::kParametersList, 3);
            dialog->SetButtonSelected("Fill", 1);
            dialog->SetButtonSelected("Color", 0);
            kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
            kit::testing::Drain();
        },
    };
    kit::SetInputSupplier(&steps);
    const bool ok = section->InfoDialog(host);
    // The supplier points to a local object, so it is taken out before the first assertion that
    // could leave the test early.
    kit::SetInputSupplier(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(shown, (std::vector<std::string>{"-0.5", "0.3", "4.5", "0.3"}));
    EXPECT_EQ(chosen, std::vector<std::string>{"B"});
    // One band between the copied curves A and B, at the path's 9 samples.
    EXPECT_EQ(copied.rfind("19\t\r\n0.5\t3.15\r\n", 0), 0u) << copied;
    EXPECT_EQ(section->GetParameterNames(), std::vector<std::string>{"C"});
    const APolygon& path = section->GetSectionPath();
    ASSERT_EQ(path.VertexCount(), 3);
    // The entry "x1" became 0 while its neighbour 0.3 was kept, so a bad coordinate neither drops
    // the vertex nor shifts the pairs after it.
    EXPECT_EQ(path.GetVertex(1), ARealPoint(0.0, 0.3));
    EXPECT_EQ(path.GetVertex(2), ARealPoint(4.5, 1.5));
    EXPECT_EQ(section->GetUseFill(), 1);
    EXPECT_EQ(section->GetUseColor(), 0);
    // The dialog step never touched the legend; it is off because the colour was switched off.
    EXPECT_EQ(section->GetShowLegend(), 0);
    EXPECT_EQ(section->CountCurves(), 1);
}

// ---- the project record

// A record by hand: no stored points, the names, a two-point path, the
// flags as the version holds them, then the samples and the curves.
MemoryFile SectionFile(int version, bool color, std::int32_t samples, std::vector<std::int32_t> curveCounts) {
    return oldlayer::OldFile(version, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("CSOv"));
        overlaytest::WriteOverlayBody(out, version);
        out.WriteInt(2);
        out.WriteString("Top").WriteString("Bottom");
        WritePolygon(out, APolygon{{0.0, 0.0}, {3.0, 4.0}});
        out.WriteBool(color);
        // Fill and vertical lines are in the record only from version 49 on. Writing them for
        // version 48 would shift everything that follows by two flags.
        if (version >= 49) out.WriteBool(true).WriteBool(true);
        out.WriteInt(samples);
        for (std::int32_t i = 0; i < samples; ++i) out.WriteDouble(i * 0.5);
        out.WriteInt(static_cast<std::int32_t>(curveCounts.size()));
        for (const std::int32_t n : curveCounts) {
            // Each curve carries its own count, apart from the number of samples, which lets a
            // test write records in which the two disagree. The values are simply 0, 1, 2 and so
            // on.
            out.WriteInt(n);
            for (std::int32_t i = 0; i < n; ++i) out.WriteDouble(i);
        }
        oldlayer::WriteEnd(out);
    });
}

TEST(CrossSectionStream, VersionsAndCountsAreRead) {
    const struct {
        int version;
        bool color;
        // Stands for the vertical lines too, since the record sets both flags together: 1 from
        // version 49, and 0 for version 48, where they are absent.
        std::int32_t fill;
    } cases[] = {{82, true, 1}, {49, false, 1}, {48, true, 0}, {48, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.color);
        MemoryFile file = SectionFile(c.version, c.color, 3, {3, 3});
        std::int32_t after = 0;
        std::unique_ptr<ACrossSectionOverlay> read(oldlayer::ReadLayer<ACrossSectionOverlay>(file, after));
        ASSERT_NE(read, nullptr);
        // Shows that the reading stopped exactly at the end of the record, neither short of it nor
        // beyond.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->GetParameterNames(), (std::vector<std::string>{"Top", "Bottom"}));
        EXPECT_EQ(read->GetSectionPath().GetVertex(1), ARealPoint(3.0, 4.0));
        EXPECT_EQ(read->GetUseColor(), c.color ? 1 : 0);
        EXPECT_EQ(read->GetUseFill(), c.fill);
        EXPECT_EQ(read->GetShowVerticalLines(), c.fill);
        EXPECT_EQ(read->GetDistances(), (std::vector<double>{0.0, 0.5, 1.0}));
        ASSERT_EQ(read->CountCurves(), 2);
        EXPECT_EQ(read->GetCurve(1), (std::vector<double>{0.0, 1.0, 2.0}));
        // Only this version is compared byte for byte; a version 48 record, for one, lacks flags
        // that the overlay now holds.
        if (c.version == 82) {
            EXPECT_EQ(picturetest::WrittenAgain(read.get()).bytes, file.bytes);
        }
    }
    // A curve without a value at each sample, or counts beyond the bytes.
    for (const auto& counts : std::vector<std::vector<std::int32_t>>{{3, 2}, {4}, {1000000}, {-1}}) {
        MemoryFile file = SectionFile(82, true, 3, counts);
        // The record has three samples, so a curve must have exactly three values: {3, 2} fails on
        // its second curve, {4} has one too many, and -1 is no count at all.
        picturetest::ExpectRefusedObject<ACrossSectionOverlay>(file);
    }
}

// ---- the path from the selection, on a real picture layer

class CrossSectionSelectionTest : public projecttest::NewProjectTest {};

TEST_F(CrossSectionSelectionTest, ANewSectionTakesTheSelectedPolygon) {
    auto* maps = dynamic_cast<APictLayer*>(document->GetLayerManager()->AddLayer("Charts", "Maps", nullptr));
    ASSERT_NE(maps, nullptr);
    // With nothing selected there is no polygon to take a path from, so the kind is not offered.
    // The same question after the selection must give the opposite answer.
    EXPECT_FALSE(AOverlayKindAvailable(ACrossSectionOverlay::kKindName, maps));
    const ARealPoint points[] = {{1.0, 1.0}, {4.0, 2.5}, {6.0, 0.5}};
    ARealRect extent;
    std::vector<std::unique_ptr<APictObject>> objects;
    objects.emplace_back(maps->MakePolygonObject(3, points, extent));
    maps->AddAsSelection(objects);
    EXPECT_TRUE(AOverlayKindAvailable(ACrossSectionOverlay::kKindName, maps));
    // The overlay is made while the polygon is still selected, and its path is checked without any
    // call to SetSectionPath: creating it is what copies the vertices, in their order.
    std::unique_ptr<AOverlay> overlay(NewOverlayOfKind(ACrossSectionOverlay::kKindName, maps));
    auto* made = dynamic_cast<ACrossSectionOverlay*>(overlay.get());
    ASSERT_NE(made, nullptr);
    const APolygon& path = made->GetSectionPath();
    ASSERT_EQ(path.VertexCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(path.GetVertex(i), points[i]);
    // Taking the path from a selection leaves the other settings as in any new overlay, with
    // colour on and fill off.
    EXPECT_EQ(made->GetUseColor(), 1);
    EXPECT_EQ(made->GetUseFill(), 0);
}

}  // namespace
