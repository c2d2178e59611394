// The contour map over a real mesh layer: its chart text, the choice of
// the contouring, the automatic and manual levels, the legend's thinning,
// the copy of the lines, the project record (old versions, refused values
// and counts) and the bridge to the contouring.
#include "overlays/AContoursOverlay.h"

#include "document/layers/AScaleManager.h"
#include "framework/SystemServices.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/XTopologyHandler.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictPostProc.h"
#include "tests/document/OldLayerStream.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/overlays/OverlayRecord.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

namespace {

// The chart body's lines, without their "\r\n".
std::vector<std::string> BodyLines(AOverlay& overlay) {
    // Splits on CR LF and drops the pair: in "A\r\nB\r\n" the first end is 1, the next line starts
    // at 3, and the loop stops at 6, the length of the text.
    std::ostringstream out;
    overlay.WriteChartBody(out);
    std::vector<std::string> lines;
    std::string text = out.str();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // Without this break a missing line end would make end + 2 wrap round to 1 and the loop
        // would go over the same text again.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Compares whole lines, so "Delta: 1" is not found in "Delta: 10".
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts the runs of each contouring and what the bridge held meanwhile.
struct DriverCalls {
    // The drivers are plain functions without an object, so what they saw is kept in static
    // members. These outlast a test, and CountDrivers resets them.
    static inline int linear = 0;
    static inline int smooth = 0;
    // The value -1 means that Smooth has not run; a run stores the useLayer argument it was given,
    // 0 or 1.
    static inline std::int32_t mode = -1;
    static inline XTopologyHandler* seen = nullptr;
    static inline std::int32_t result = 0;
    static std::int32_t Linear(double, double, double, APtrBlock&, const XValueFilter&, XProgress*) {
        ++linear;
        // The pointer has to be noted during the run, because the overlay clears the bridge once
        // the contouring returns.
        seen = ContourSourceTopology;
        return result;
    }
    static std::int32_t Smooth(double, double, double, APtrBlock& levels, std::int32_t useLayer,
                               const XValueFilter&, XProgress*) {
        ++smooth;
        mode = useLayer;
        seen = ContourSourceTopology;
        // A failed run may have appended levels already.
        levels.InsertAt(new APtrBlock);
        return result;
    }
};

// Holds one contour overlay made through the kind registry and, when a test asks for it, swaps the
// contouring functions for the counting ones. The swap is global, so it has to be undone before
// the next test.
class ContoursTest : public colormaptest::ColorMapTest {
protected:
    void SetUp() override {
        // The base fixture comes first: the overlay is made on the host layer that it sets up.
        ColorMapTest::SetUp();
        contours.reset(dynamic_cast<AContoursOverlay*>(NewOverlayOfKind(AContoursOverlay::kKindName, host)));
        ASSERT_NE(contours, nullptr);
    }
    void TearDown() override {
        if (counting) SetContourDrivers(real);
        contours.reset();
        ColorMapTest::TearDown();
    }
    void CountDrivers(std::int32_t result = 0) {
        DriverCalls::linear = DriverCalls::smooth = 0;
        DriverCalls::mode = -1;
        DriverCalls::seen = nullptr;
        DriverCalls::result = result;
        real = SetContourDrivers({&DriverCalls::Linear, &DriverCalls::Smooth});
        counting = true;
    }
    // Counts lines, not levels: a level that no line crosses still has its place in GetLevels but
    // adds 0 here.
    std::size_t LineCount() const {
        std::size_t n = 0;
        for (const auto& level : contours->GetLevels()) n += level.size();
        return n;
    }

    std::unique_ptr<AContoursOverlay> contours;
    ContourDrivers real{};
    // True while real holds the drivers to restore; a test that installs or restores drivers
    // itself has to keep it in step.
    bool counting = false;
};

TEST_F(ContoursTest, ANewOverlayWritesItsDefaultsAndRegistersItsKind) {
    const std::vector<std::string> lines = BodyLines(*contours);
    for (const char* line : {"Value: \"\"", "Contouring Algorithm: Algorithm 626 (use layer triangulation)",
                             "Show Color: 1", "Thickness: 2", "Calculate Values: 1", "Show Values: 0"})
        EXPECT_TRUE(HasLine(lines, line)) << line;
    EXPECT_FALSE(HasLine(lines, "Delta: 10"));
    const AOverlayKindRecord* record = FindOverlayKind("Contours Map");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->chartName, "Contours Chart");
    // The same tag opens the records that ContoursFile writes by hand, so a change here would make
    // old projects unreadable.
    EXPECT_EQ(contours->StreamTag(), AStreamTag("CtOv"));
}

// A chart block read into a frame of a new overlay of the kind.
std::unique_ptr<APictPostProc> ReadChart(ALayer* layer, const std::string& body) {
    std::unique_ptr<APictPostProc> frame(ReadChartBlock("CONTOURS CHART", body, layer));
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. The caller therefore has to test the frame itself.
    EXPECT_NE(frame, nullptr);
    if (frame != nullptr) {
        EXPECT_NE(dynamic_cast<AContoursOverlay*>(frame->GetOverlay()), nullptr);
    }
    return frame;
}

// The overlay is borrowed from the frame, which must stay alive as long as the result is used. A
// null frame or an overlay of another kind gives null.
AContoursOverlay* ContoursOf(const std::unique_ptr<APictPostProc>& frame) {
    return frame != nullptr ? dynamic_cast<AContoursOverlay*>(frame->GetOverlay()) : nullptr;
}

TEST_F(ContoursTest, ChartTextKeysAreReadAndManualLevelsSurviveTheText) {
    // Thickness is held between 1 and 3: 7 becomes 3, while 0 and -4 become 1. A body without the
    // line keeps the default 2. The refused deltas over 0 to 50 become (50 - 0) / 10 = 5, and 7 to
    // 7 has no range, so it gives 1.
    const struct {
        const char* body;
        std::int32_t thickness;
        std::int32_t autoCalc;
        // Automatic levels come from the values when the block ends (none
        // here: delta 1).
        double delta;
    } cases[] = {
        {"Thickness: 7\r\n", 3, 1, 1.0},
        {"Thickness: 0\r\n", 1, 1, 1.0},
        {"Thickness: -4\r\n", 1, 1, 1.0},
        // Levels without "Calculate Values" are manual levels.
        {"Minimum Value: 0\r\nMaximum Value: 50\r\nDelta: 5\r\n", 2, 0, 5.0},
        {"Calculate Values: 1\r\nMinimum Value: 0\r\nMaximum Value: 50\r\nDelta: 5\r\n", 2, 1, 1.0},
        // A delta that would never end the levels is refused: a tenth of
        // the range, or 1 for no range.
        {"Calculate Values: 0\r\nMinimum Value: 0\r\nMaximum Value: 50\r\nDelta: 0\r\n", 2, 0, 5.0},
        {"Calculate Values: 0\r\nMinimum Value: 0\r\nMaximum Value: 50\r\nDelta: -3\r\n", 2, 0, 5.0},
        {"Calculate Values: 0\r\nMinimum Value: 7\r\nMaximum Value: 7\r\nDelta: nonsense\r\n", 2, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::unique_ptr<APictPostProc> frame = ReadChart(host, c.body);
        AContoursOverlay* read = ContoursOf(frame);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetThickness(), c.thickness);
        EXPECT_EQ(read->GetAutoCalc(), c.autoCalc);
        EXPECT_EQ(read->GetDelta(), c.delta);
    }
    // Written with manual levels and read again: the same levels.
    contours->SetAutoCalc(false);
    // The three numbers are exact in binary, so they can be compared for equality after the way
    // through text.
    contours->SetMinimum(-2.5);
    contours->SetMaximum(12.0);
    contours->SetDelta(0.5);
    // Written without quotes, the algorithm's name is read whole, and the
    // lines after it as they are.
    contours->SetAlgorithm(AContoursOverlay::kOwnTriangulation);
    // Off differs from the default 1, so the check below would notice if reading the algorithm's
    // name swallowed this line.
    contours->SetShowColor(false);
    std::ostringstream out;
    contours->WriteChartBody(out);
    EXPECT_TRUE(HasLine(BodyLines(*contours), "Calculate Values: 0"));
    const std::unique_ptr<APictPostProc> frame = ReadChart(host, out.str());
    AContoursOverlay* again = ContoursOf(frame);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetAutoCalc(), 0);
    EXPECT_EQ(again->GetMinimum(), -2.5);
    EXPECT_EQ(again->GetMaximum(), 12.0);
    EXPECT_EQ(again->GetDelta(), 0.5);
    EXPECT_EQ(again->GetAlgorithm(), AContoursOverlay::kOwnTriangulation);
    EXPECT_EQ(again->GetShowColor(), 0);
    // An empty block gives the frame's default colour index; a different one would mean that a
    // line of the overlay had been taken for a setting of the frame.
    EXPECT_EQ(frame->GetColorIndex(), ReadChart(host, "")->GetColorIndex()) << "no line is read as the frame's";
    // A name in lower case and a name in quotes must both end at their own line, which the "Show
    // Color: 0" after them shows.
    for (const char* line : {"Contouring Algorithm: linear", "Contouring Algorithm: \"Algorithm 626 (use layer triangulation)\""}) {
        const std::unique_ptr<APictPostProc> other = ReadChart(host, std::string(line) + "\r\nShow Color: 0\r\n");
        ASSERT_NE(ContoursOf(other), nullptr);
        EXPECT_EQ(ContoursOf(other)->GetShowColor(), 0) << line;
    }
    // Chart text is read without regard to case and gives the name in its standard spelling. The
    // temporary frame lives until the end of this statement, so the borrowed overlay is still
    // there.
    EXPECT_EQ(ContoursOf(ReadChart(host, "Contouring Algorithm: linear\r\n"))->GetAlgorithm(), "Linear");
}

TEST_F(ContoursTest, TheAlgorithmTextChoosesTheContouringAndTheBridgeIsClearedAfter) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}}), nullptr);
    contours->SetValueParameter("Head");
    CountDrivers();
    // Just the two full names, in their exact case, choose the smooth contouring, with mode 1 for
    // the layer's triangles and 0 for its own. The other texts here, the empty one included, fall
    // to the linear one, which leaves mode at -1.
    const struct {
        const char* text;
        int linear;
        int smooth;
        std::int32_t mode;
    } cases[] = {
        {"Algorithm 626 (use layer triangulation)", 0, 1, 1},
        {"Algorithm 626 (algorithm's triangulation)", 0, 1, 0},
        {"Linear", 1, 0, -1},
        {"algorithm 626 (use layer triangulation)", 1, 0, -1},
        {"Algorithm 626", 1, 0, -1},
        {"", 1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DriverCalls::linear = DriverCalls::smooth = 0;
        DriverCalls::mode = -1;
        DriverCalls::seen = nullptr;
        contours->SetAlgorithm(c.text);
        contours->Compute(host, 1, nullptr);
        EXPECT_EQ(DriverCalls::linear, c.linear);
        EXPECT_EQ(DriverCalls::smooth, c.smooth);
        EXPECT_EQ(DriverCalls::mode, c.mode);
        EXPECT_NE(DriverCalls::seen, nullptr) << "the contouring reads the source's topology";
        // The bridge is a global pointer that is set for the length of a run; left set, it would
        // still name this source's topology afterwards.
        EXPECT_EQ(ContourSourceTopology, nullptr);
    }
}

// Head = x + y makes each level a straight line, so all three algorithms can be held to the same
// expected line although they triangulate differently.
TEST_F(ContoursTest, EachAlgorithmTracesTheLevelsOfARealMesh) {
    ASSERT_NE(Mesh(4, 4, {{"Head", "X() + Y()"}}), nullptr);
    contours->SetValueParameter("Head");
    for (const char* algorithm :
         {AContoursOverlay::kLinear, AContoursOverlay::kLayerTriangulation, AContoursOverlay::kOwnTriangulation}) {
        SCOPED_TRACE(algorithm);
        contours->SetAlgorithm(algorithm);
        contours->Compute(host, 1, nullptr);
        EXPECT_TRUE(contours->GetComputeNote().empty());
        // Head from 0 to 8 by 0.8: eleven levels, the middle one a line
        // across the square from (0, 4) to (4, 0).
        ASSERT_EQ(contours->GetLevels().size(), 11u);
        // Level 5 counts from 0, so its value is about 0 + 5 * 0.8 = 4, and each of its points
        // must satisfy x + y = 4 within the tolerance.
        ASSERT_EQ(contours->GetLevels()[5].size(), 1u);
        for (const ARealPoint& p : contours->GetLevels()[5][0]) EXPECT_NEAR(p.x + p.y, 4.0, 0.01) << p.x << " " << p.y;
        EXPECT_EQ(contours->GetPictureLevels().size(), 11u);
        EXPECT_EQ(contours->GetExtent(), ARealRect(0.0, 0.0, 4.0, 4.0));
    }
}

TEST_F(ContoursTest, AFailedContouringLeavesNoLinesAndSaysSo) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}}), nullptr);
    contours->SetValueParameter("Head");
    contours->SetAlgorithm("Linear");
    contours->Compute(host, 1, nullptr);
    // The good run comes first so that there are lines which a failure could wrongly leave behind.
    ASSERT_GT(LineCount(), 0u);
    EXPECT_TRUE(contours->GetComputeNote().empty());
    // A positive and a negative result both count as failure; 0 is success.
    for (const std::int32_t failure : {1, -1}) {
        CountDrivers(failure);
        contours->SetAlgorithm(AContoursOverlay::kLayerTriangulation);
        contours->Compute(host, 1, nullptr);
        EXPECT_EQ(DriverCalls::smooth, 1);
        EXPECT_TRUE(contours->GetLevels().empty()) << "no stale lines after " << failure;
        EXPECT_FALSE(contours->GetComputeNote().empty());
        EXPECT_EQ(document->GetMainWindow()->GetStatusString(), contours->GetComputeNote()) << "the status line says so";
        // Restored in each round, because the next CountDrivers saves whatever is installed at
        // that moment.
        SetContourDrivers(real);
        counting = false;
    }
}

// Two squares of two triangles side by side, detached along their common
// side: each keeps its own nodes there, at the same places.  The
// algorithm's own triangulation takes one node at each place: it drew
// nothing and said nothing.  Nodes at one place with one value are one;
// with different values the note names the place and the values.
TEST_F(ContoursTest, TheOwnTriangulationTakesNodesAtOnePlaceAsOneOrNamesThem) {
    auto* mesh = dynamic_cast<AMeshLayer*>(layers->AddLayer("Detached", "Mesh", nullptr));
    ASSERT_NE(mesh, nullptr);
    std::vector<AGraphicNode*> nodes;
    std::int32_t number = 0;
    // Nodes 1 to 4 are the corners of the square from x = 0 and nodes 5 to 8 those of the square
    // from x = 1, each starting at its lower left and going round by way of (x0 + 1, 0). No node
    // is shared between the squares.
    for (const double x0 : {0.0, 1.0}) {
        for (const ARealPoint& p : {ARealPoint(x0, 0), ARealPoint(x0 + 1, 0), ARealPoint(x0 + 1, 1), ARealPoint(x0, 1)}) {
            nodes.push_back(meshtest::Node(p.x, p.y, ++number));
        }
    }
    // Each square is cut along the diagonal from its first to its third node: nodes[0], [1], [2]
    // and nodes[0], [2], [3], then the same from 4.
    for (std::size_t s : {0u, 4u}) {
        mesh->GetGraphicMesh().AddElement(meshtest::Tri(nodes[s], nodes[s + 1], nodes[s + 2]));
        mesh->GetGraphicMesh().AddElement(meshtest::Tri(nodes[s], nodes[s + 2], nodes[s + 3]));
    }
    // Head agrees at the doubled places, 1 at (1, 0) and 2 at (1, 1), so those nodes can merge.
    // Number differs there by construction, which makes the same mesh fail on the second run.
    meshtest::SetNodeParameters(*mesh, {{"Head", "X() + Y()"}, {"Number", "NodeNumber()"}});
    contours->SetSourceLayerName("Detached");
    contours->SetAlgorithm(AContoursOverlay::kOwnTriangulation);
    contours->SetValueParameter("Head");
    contours->Compute(host, 1, nullptr);
    EXPECT_TRUE(contours->GetComputeNote().empty()) << contours->GetComputeNote();
    EXPECT_GT(LineCount(), 0u);
    // Nodes 2 and 5 at (1, 0), 3 and 8 at (1, 1).
    contours->SetValueParameter("Number");
    contours->Compute(host, 1, nullptr);
    EXPECT_EQ(LineCount(), 0u);
    const std::string note = contours->GetComputeNote();
    // Either of the two places may be the one named, so both texts are accepted; the count of 2
    // places is the same in each.
    EXPECT_TRUE(note == "No contours: nodes at (1, 0) hold different values, 2 and 5 (2 places hold such nodes), "
                        "and the algorithm's own triangulation takes one node at each place." ||
                note == "No contours: nodes at (1, 1) hold different values, 3 and 8 (2 places hold such nodes), "
                        "and the algorithm's own triangulation takes one node at each place.")
        << note;
    EXPECT_EQ(document->GetMainWindow()->GetStatusString(), note);
}

TEST_F(ContoursTest, AutomaticLevelsFollowTheValuesAndEqualValuesGiveDeltaOne) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X() * 10 + 5"}, {"Flat", "3"}}), nullptr);
    contours->SetValueParameter("Head");
    contours->SetAlgorithm("Linear");
    contours->Compute(host, 1, nullptr);
    EXPECT_EQ(contours->GetMinimum(), 5.0);
    EXPECT_EQ(contours->GetMaximum(), 25.0);
    // A tenth of the range: x runs from 0 to 2, the values from 5 to 25, and (25 - 5) / 10 = 2.
    EXPECT_EQ(contours->GetDelta(), 2.0);
    // Levels 5.02, 7.02, ... 23.02, 25.02 > 25 + 2e-6 is not one: 11 levels.
    EXPECT_EQ(contours->GetLevels().size(), 11u);
    EXPECT_EQ(contours->GetMinimumValue(), 5.0);
    EXPECT_EQ(contours->GetMaximumValue(), 25.0);
    // The same overlay is used again, so the limits 5 and 25 and the delta 2 must all be replaced.
    // A tenth of a zero range would be 0, which could not step through levels, hence 1.
    contours->SetValueParameter("Flat");
    contours->Compute(host, 1, nullptr);
    EXPECT_EQ(contours->GetMinimum(), 3.0);
    EXPECT_EQ(contours->GetMaximum(), 3.0);
    EXPECT_EQ(contours->GetDelta(), 1.0);
}

TEST_F(ContoursTest, NoValueThatPassesTheConditionsIsToldAndLeavesNoLines) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}}), nullptr);
    contours->SetValueParameter("Head");
    // Despite the setter's name, the condition says which values stay: Head runs from 0 to 2,
    // nothing is above 100, and so no value is left.
    contours->SetExcludeType1(AOverlayValidRangInfo::kGreater);
    contours->SetExcludeValue1(100.0);
    const std::size_t before = kit::testing::Alerts().size();
    // The answer is set before Compute because the alert comes up inside it. The count taken just
    // before makes sure that exactly one alert is new.
    kit::testing::AnswerAlert(1);
    contours->Compute(host, 1, nullptr);
    ASSERT_EQ(kit::testing::Alerts().size(), before + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text, "No data point found to match the criteria \"> 100\".");
    EXPECT_EQ(LineCount(), 0u);
}

TEST_F(ContoursTest, RenamingTheSourceRenamesAValueOfTheSameName) {
    // Names are matched without regard to case: "MESH" finds the source "Mesh" and also the value
    // "mesh". A value with another name, such as "Head", stays as it is.
    for (const auto& [value, renamed] : {std::pair{"mesh", "Grid"}, std::pair{"Head", "Head"}}) {
        contours->SetSourceLayerName("Mesh");
        contours->SetValueParameter(value);
        contours->RenameSourceLayer("MESH", "Grid");
        EXPECT_EQ(contours->GetSourceLayerName(), "Grid");
        EXPECT_EQ(contours->GetValueParameter(), renamed);
    }
}

TEST_F(ContoursTest, ShownValuesLabelEveryLineAlongItsLength) {
    ASSERT_NE(Mesh(4, 4, {{"Head", "X()"}}, "Mesh", 12.0, 12.0), nullptr);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 14.0));
    contours->SetValueParameter("Head");
    contours->SetAlgorithm("Linear");
    contours->SetOverlaySourceData(1);
    contours->Compute(host, 1, nullptr);
    EXPECT_TRUE(contours->GetLabels().empty()) << "no labels unless values are shown";
    contours->SetShowValues(true);
    // Turning the values on does not make the labels by itself here; UpdateLayout follows and
    // works from the lines already computed, without another Compute.
    contours->UpdateLayout(host, 1);
    ASSERT_EQ(contours->GetLabels().size(), contours->GetLevels().size());
    for (std::size_t i = 0; i < contours->GetLevels().size(); ++i) {
        ASSERT_EQ(contours->GetLabels()[i].size(), contours->GetLevels()[i].size());
        for (std::size_t j = 0; j < contours->GetLevels()[i].size(); ++j) {
            const auto& labels = contours->GetLabels()[i][j];
            EXPECT_FALSE(labels.empty()) << "every line carries a label";
            // A label holds the index of the point where its segment starts, so the point after it
            // must exist too. On a line of two points 0 is the one valid index.
            for (const std::int32_t k : labels) EXPECT_LT(k + 1, contours->GetLevels()[i][j].Count());
        }
    }
}

// With 10 above 1 there is no level to trace. The overlay has to notice this before it calls
// either driver, and it leaves both the levels and their picture form empty.
TEST_F(ContoursTest, AMinimumAboveTheMaximumRunsNoContouring) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}}), nullptr);
    contours->SetValueParameter("Head");
    contours->SetAutoCalc(false);
    contours->SetMinimum(10.0);
    contours->SetMaximum(1.0);
    contours->SetDelta(1.0);
    CountDrivers();
    contours->Compute(host, 1, nullptr);
    EXPECT_EQ(DriverCalls::linear + DriverCalls::smooth, 0);
    EXPECT_TRUE(contours->GetLevels().empty());
    EXPECT_TRUE(contours->GetPictureLevels().empty());
}

TEST_F(ContoursTest, AnEmptyValueNameEmptiesTheTopologyAndDrawsNothing) {
    AMeshLayer* mesh = Mesh(2, 2, {{"Head", "X()"}});
    ASSERT_NE(mesh, nullptr);
    contours->SetValueParameter("Head");
    // The first Compute fills the mesh's topology and the lines, so the checks below show that
    // they are emptied and were not just empty from the start.
    contours->Compute(host, 1, nullptr);
    ASSERT_GT(LineCount(), 0u);
    contours->SetValueParameter("");
    contours->Compute(host, 1, nullptr);
    EXPECT_EQ(mesh->GetTopologyHandler()->VertexCount(), 0);
    EXPECT_EQ(LineCount(), 0u);
    EXPECT_FALSE(contours->HasData());
}

TEST_F(ContoursTest, TooManyLevelsAreCutOffWithAMessage) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}), nullptr);
    contours->SetValueParameter("Head");
    contours->SetAlgorithm("Linear");
    contours->SetAutoCalc(false);
    contours->SetMinimum(0.0);
    contours->SetMaximum(1.0);
    // From 0 to 1 this step asks for about a million levels. The list stops at kMostLevels, and
    // both the note and an alert tell the user that it was cut.
    contours->SetDelta(1e-6);
    kit::testing::AnswerAlert(1);
    contours->Compute(host, 1, nullptr);
    EXPECT_EQ(contours->GetLevels().size(), static_cast<std::size_t>(AContoursOverlay::kMostLevels));
    EXPECT_FALSE(contours->GetComputeNote().empty());
    ASSERT_FALSE(kit::testing::Alerts().empty());
}

TEST_F(ContoursTest, TheLegendIsThinnedToTheEntriesThatFit) {
    contours->SetAutoCalc(false);
    contours->SetMinimum(2.0);
    // Gives (21.5 - 2) / 0.5 + 1 = 40 legend entries.
    contours->SetMaximum(2.0 + 39 * 0.5);
    contours->SetDelta(0.5);
    // The argument is the number of entries there is room for. The call also updates the thinned
    // flag and the top value, so these getters describe the latest call: 11 of 40 is thinned, and
    // the top remains the maximum 21.5.
    EXPECT_EQ(contours->LegendEntryCount(11), 11);
    EXPECT_EQ(contours->GetLegendThinned(), 1);
    EXPECT_EQ(contours->GetLegendTop(), 2.0 + 39 * 0.5);
    EXPECT_EQ(contours->LegendEntryCount(40), 40);
    EXPECT_EQ(contours->GetLegendThinned(), 0);
    // Even with no room at all two entries remain.
    EXPECT_EQ(contours->LegendEntryCount(0), 2);
    // Labels: "%10.3f" for ordinary deltas, "%10g" for tiny ones.
    contours->SetLegendEntryCount(contours->LegendEntryCount(40));
    EXPECT_EQ(contours->LegendValueText(0), "     2.000");
    EXPECT_EQ(contours->LegendValueText(1), "     2.500");
    // The delta decides the number format. Since the maximum changes as well, the entry count is
    // worked out and stored again before a label is asked for.
    contours->SetDelta(0.01);
    contours->SetMaximum(2.1);
    contours->SetLegendEntryCount(contours->LegendEntryCount(40));
    EXPECT_EQ(contours->LegendValueText(1), "      2.01");
}

TEST_F(ContoursTest, TheCopiedLinesAreCountValueAndPointsPerLine) {
    // One line of level 5 between (1, 2) and (3, 4): a mesh whose values
    // cross 5 once, contoured by a stand-in.
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}), nullptr);
    contours->SetValueParameter("Head");
    contours->SetAutoCalc(false);
    contours->SetMinimum(5.0);
    contours->SetMaximum(5.0);
    contours->SetDelta(1.0);
    contours->SetAlgorithm("Linear");
    // A lambda without captures converts to the plain function pointer the driver slot takes. It
    // hands its new blocks over to levels and reports success with 0, in the exact type the slot
    // returns.
    real = SetContourDrivers({[](double, double, double, APtrBlock& levels, const XValueFilter&, XProgress*) {
                                  auto* level = new APtrBlock;
                                  auto* line = new ARealPointBlock;
                                  line->InsertAt(ARealPoint(1.0, 2.0));
                                  line->InsertAt(ARealPoint(3.0, 4.0));
                                  level->InsertAt(line);
                                  levels.InsertAt(level);
                                  return std::int32_t{0};
                              },
                              &DriverCalls::Smooth});
    // Set by hand, because the drivers were swapped without CountDrivers and TearDown restores
    // them on this flag alone.
    counting = true;
    contours->Compute(host, 1, nullptr);
    EXPECT_EQ(contours->LevelsText(), "2\t5\r\n1\t2\r\n3\t4\r\n\r\n");
    // 15 significant digits.
    contours->SetMinimum(1.0 / 3.0);
    contours->Compute(host, 1, nullptr);
    // Twenty characters take in the count, the tab, "0." with 15 digits and the CR, which shows
    // that the number ends there.
    EXPECT_EQ(contours->LevelsText().substr(0, 20), "2\t0.333333333333333\r");
    ASSERT_TRUE(PutClipboardText(contours->LevelsText()));
    // The text goes to the clipboard with CR LF and comes back with LF alone.
    EXPECT_EQ(GetClipboardText(), "2\t0.333333333333333\n1\t2\n3\t4\n\n");
}

// ---- the project record

TEST_F(ContoursTest, ARecordWrittenAndReadIsTheSame) {
    ASSERT_NE(Mesh(3, 2, {{"Head", "X() * Y()"}}), nullptr);
    contours->SetValueParameter("Head");
    contours->SetAlgorithm("Linear");
    contours->SetThickness(3);
    contours->Compute(host, 1, nullptr);
    ASSERT_GT(LineCount(), 0u);
    const MemoryFile written = picturetest::WrittenAgain(contours.get());
    std::int32_t after = 0;
    // Reading works on a copy, so the bytes first written stay untouched for the last comparison.
    MemoryFile file = written;
    std::unique_ptr<AContoursOverlay> read(oldlayer::ReadLayer<AContoursOverlay>(file, after));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValueParameter(), "Head");
    EXPECT_EQ(read->GetAlgorithm(), "Linear");
    EXPECT_EQ(read->GetThickness(), 3);
    EXPECT_EQ(read->GetValues(), contours->GetValues());
    ASSERT_EQ(read->GetLevels().size(), contours->GetLevels().size());
    // Writing the read overlay again and comparing bytes also covers the stored fields that have
    // no check of their own above.
    EXPECT_EQ(picturetest::WrittenAgain(read.get()).bytes, written.bytes);
}

// A contours record by hand at a stream version: no source points, the
// fields as the version holds them, then values and levels.
MemoryFile ContoursFile(int version, double delta, const std::function<void(AStream&)>& tail) {
    // The tail writes the source values and the levels, so each test can add a good or a broken
    // end to the same sound beginning.
    return oldlayer::OldFile(version, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("CtOv"));
        overlaytest::WriteOverlayBody(out, version);
        out.WriteString("Head");
        // The range is 0 to 50, so a refused delta is replaced by 50 / 10 = 5.
        out.WriteDouble(0.0).WriteDouble(50.0).WriteDouble(delta);
        // The switch for automatic levels is in the record from version 80 on; older records have
        // no place for it.
        if (version >= 80) out.WriteBool(true);
        out.WriteBool(true);
        out.WriteInt(2);
        if (version >= 65) {
            // One more flag stands here in versions 65 to 80 and is gone after that. Version 79
            // therefore has this flag but no automatic switch, 80 has both, 82 has the switch
            // alone, and 64 has neither.
            if (version <= 80) out.WriteBool(true);
            out.WriteBool(false);
        }
        // The algorithm's name was added at version 78, so a record of 77 ends its settings with
        // the flags.
        if (version >= 78) out.WriteString("Algorithm 626 (algorithm's triangulation)");
        tail(out);
        oldlayer::WriteEnd(out);
    });
}

void NoValuesNoLevels(AStream& out) { out.WriteInt(0).WriteInt(0); }

// The versions lie on both sides of each change of the format. Without a stored name the result is
// Linear, and without a stored switch the levels are manual, so that the limits in the record are
// kept.
TEST(ContoursStream, OldVersionsGiveLinearAndManualLevels) {
    const struct {
        int version;
        const char* algorithm;
        std::int32_t autoCalc;
    } cases[] = {{64, "Linear", 0}, {77, "Linear", 0},
                 {79, "Algorithm 626 (algorithm's triangulation)", 0},
                 {80, "Algorithm 626 (algorithm's triangulation)", 1},
                 {82, "Algorithm 626 (algorithm's triangulation)", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        MemoryFile file = ContoursFile(c.version, 5.0, &NoValuesNoLevels);
        std::int32_t after = 0;
        std::unique_ptr<AContoursOverlay> read(oldlayer::ReadLayer<AContoursOverlay>(file, after));
        ASSERT_NE(read, nullptr);
        // The marker behind the record is read correctly just when the reader took exactly the
        // fields of that version; a flag too many or too few would shift it.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->GetAlgorithm(), c.algorithm);
        EXPECT_EQ(read->GetAutoCalc(), c.autoCalc);
        EXPECT_EQ(read->GetDelta(), 5.0);
    }
    // A stored delta that would never end the levels.
    for (const double delta : {0.0, -1.0, std::nan("")}) {
        MemoryFile file = ContoursFile(82, delta, &NoValuesNoLevels);
        std::int32_t after = 0;
        std::unique_ptr<AContoursOverlay> read(oldlayer::ReadLayer<AContoursOverlay>(file, after));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetDelta(), 5.0) << delta;
    }
}

TEST(ContoursStream, BadCountsAndPointsAreABadFormat) {
    // The tail holds the count of values, the count of levels, then for each level its count of
    // lines and for each line its count of points. Each case is sound up to one bad number, so the
    // reader gets as far as the check meant for it.
    const std::function<void(AStream&)> refused[] = {
        [](AStream& out) { out.WriteInt(-1); },
        [](AStream& out) { out.WriteInt(1000000); },
        [](AStream& out) { out.WriteInt(0).WriteInt(-2); },
        [](AStream& out) { out.WriteInt(0).WriteInt(1).WriteInt(5000000); },
        [](AStream& out) { out.WriteInt(0).WriteInt(1).WriteInt(1).WriteInt(-1); },
        [](AStream& out) {
            // The counts are good here, one level with one line of two points, but the first point
            // is (0, NaN), so the coordinates must be checked as well.
            out.WriteInt(0).WriteInt(1).WriteInt(1).WriteInt(2);
            out.WriteDouble(0.0).WriteDouble(std::nan("")).WriteDouble(1.0).WriteDouble(1.0);
        },
    };
    int i = 0;
    for (const auto& tail : refused) {
        // The cases have no text of their own, so their position names them in a failure message.
        SCOPED_TRACE(i++);
        MemoryFile file = ContoursFile(82, 5.0, tail);
        picturetest::ExpectRefusedObject<AContoursOverlay>(file);
    }
}

}  // namespace
