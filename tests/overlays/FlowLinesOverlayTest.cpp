// The path lines over real mesh layers: the seeds along the box's edges,
// the steps and where a line ends, the step factor, the names' fall-backs,
// the chart text and the project record.
#include "overlays/AFlowLinesOverlay.h"

#include "framework/base/AStream.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictPostProc.h"
#include "framework/ADialogBox.h"
#include "tests/document/OldLayerStream.h"
#include "tests/meshlayers/NodeParameters.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/overlays/OverlayRecord.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

// Builds small meshes with a known velocity field, lets the path line chart trace them, and
// compares the traced points with values worked out by hand. The fixture hands each test a fresh
// chart on the `host` layer. A test adds a mesh, sets the chart's options, calls `Compute` and
// then reads lines, factor and spacing back, since the options show in the lines only after a
// computation. Further tests send the chart through its text form, its dialog and its binary
// record. The record tests need no project, so they stand outside the fixture.
class FlowLinesTest : public colormaptest::ColorMapTest {
protected:
    void SetUp() override {
        ColorMapTest::SetUp();
        flow.reset(dynamic_cast<AFlowLinesOverlay*>(NewOverlayOfKind(AFlowLinesOverlay::kKindName, host)));
        ASSERT_NE(flow, nullptr);
    }
    // A mesh over (0, 0)-(20, 10) whose nodes carry the field (u, v).
    AMeshLayer* Field(const char* u, const char* v, const std::string& name = "Mesh") {
        // 4 x 2 cells have 5 x 3 = 15 nodes over an area of 200; the expected automatic factor is
        // built on these two numbers.
        return Mesh(4, 2, {{"U", u}, {"V", v}}, name, 20.0, 10.0);
    }
    // A new chart over the field (u, v) of a mesh of its own, stepping by
    // the factor given; false when the mesh could not be made.
    bool NewChartOver(const char* name, const char* u, const char* v, double factor) {
        // A fresh chart keeps the options of one case out of the next. The mesh takes the case's
        // name, so the names must differ within a test for each chart to find its own field.
        flow.reset(new AFlowLinesOverlay);
        flow->SetLayer(host);
        // Returns false instead of asserting, because a fatal gtest assertion can only stand in a
        // function returning void; the caller asserts on the result.
        if (Field(u, v, name) == nullptr) return false;
        flow->SetSourceLayerName(name);
        flow->SetAutoFactor(false);
        flow->SetFactor(factor);
        return true;
    }
    // The lines whose seeds lie on the box's left edge (the first traced).
    std::vector<std::vector<ARealPoint>> LeftEdge() const {
        std::vector<std::vector<ARealPoint>> left;
        for (const auto& line : flow->GetLines()) {
            // The bottom and top edges also have a seed at x = 0, namely (0, 0) and (0, 10), so x
            // alone does not single out the left edge. The limit of 10 works because the left
            // edge's lines come first.
            if (line.front().x == 0.0 && left.size() < 10) left.push_back(line);
        }
        return left;
    }

    std::unique_ptr<AFlowLinesOverlay> flow;
};

TEST_F(FlowLinesTest, SeedsAreSpacedAlongTheFourEdges) {
    ASSERT_NE(Field("1", "0"), nullptr);
    flow->Compute(host, 1, nullptr);
    // Without layer parameters the names fall back to the node parameters.
    EXPECT_EQ(flow->GetXValue(), "U");
    EXPECT_EQ(flow->GetYValue(), "V");
    EXPECT_EQ(flow->GetSeedSpacing(), 1.0);
    const auto& lines = flow->GetLines();
    // Spacing 1 gives 10 seeds on each side edge and 20 each on the bottom and top: 2 * 10 + 2 *
    // 20 = 60.
    ASSERT_EQ(lines.size(), 60u);
    // Lines are stored in the order left, right, bottom, top, and other tests index into them on
    // that basis. Each edge starts at its lower or left end and leaves out its far end, so (0, 0)
    // is seeded twice and (20, 10) not at all.
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(lines[k].front(), ARealPoint(0.0, static_cast<double>(k)));
        EXPECT_EQ(lines[10 + k].front(), ARealPoint(20.0, static_cast<double>(k)));
    }
    for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(lines[20 + k].front(), ARealPoint(static_cast<double>(k), 0.0));
        EXPECT_EQ(lines[40 + k].front(), ARealPoint(static_cast<double>(k), 10.0));
    }
    EXPECT_EQ(flow->GetExtent(), ARealRect(0.0, 0.0, 20.0, 10.0));
    EXPECT_TRUE(flow->HasData());
    EXPECT_FALSE(flow->HasLegend());
}

TEST_F(FlowLinesTest, AUniformFlowAlongXDrawsStraightLinesEndingOnTheRightEdge) {
    ASSERT_NE(Field("1", "0"), nullptr);
    flow->Compute(host, 1, nullptr);
    // Spacing of the 15 nodes over 200 square units, speed 1.
    EXPECT_NEAR(flow->GetFactor(), std::sqrt(200.0 / 15.0), 1e-12);
    const auto left = LeftEdge();
    ASSERT_EQ(left.size(), 10u);
    for (const auto& line : left) {
        ASSERT_GE(line.size(), 3u);
        for (const ARealPoint& p : line) EXPECT_EQ(p.y, line.front().y);
        EXPECT_EQ(line.back().x, 20.0);
    }
    // The right edge's seeds would step out at once: one point each.
    for (std::size_t k = 10; k < 20; ++k) EXPECT_EQ(flow->GetLines()[k].size(), 1u);

    // Traced back, they run to the left edge.
    flow->SetBackTracking(true);
    // Changing the direction does not retrace by itself here; the lines are read only after
    // another `Compute`.
    flow->Compute(host, 1, nullptr);
    for (std::size_t k = 10; k < 20; ++k) {
        const auto& line = flow->GetLines()[k];
        ASSERT_GE(line.size(), 3u);
        EXPECT_EQ(line.back().x, 0.0);
    }
}

TEST_F(FlowLinesTest, WhereALineEnds) {
    const struct {
        const char* what;
        const char* u;
        const char* v;
        double factor;
        // Counts steps, not points: 3 iterations give the seed and three more points.
        std::int32_t iterations;
        std::vector<ARealPoint> line;  // of the seed (0, 1)
    } cases[] = {
        {"the last step inside: no clipping", "1", "0", 0.5, 3, {{0, 1}, {0.5, 1}, {1, 1}, {1.5, 1}}},
        {"leaving through the top: on y = ymax", "1", "2", 2.0, 30, {{0, 1}, {2, 5}, {4, 9}, {4.5, 10}}},
        {"no velocity: only the seed", "0", "0", 1.0, 30, {{0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(NewChartOver(c.what, c.u, c.v, c.factor));
        flow->SetMaximumIterations(c.iterations);
        flow->Compute(host, 1, nullptr);
        ASSERT_GE(flow->GetLines().size(), 2u);
        // With the automatic spacing of 1, index 1 is the second seed of the left edge, (0, 1).
        const auto& line = flow->GetLines()[1];
        ASSERT_EQ(line.size(), c.line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            EXPECT_NEAR(line[i].x, c.line[i].x, 1e-12) << i;
            EXPECT_NEAR(line[i].y, c.line[i].y, 1e-12) << i;
        }
    }
}

// A step that leaves the box ends on the first edge it crosses, whether the
// factor makes it short or so long that its end is no finite point (the
// line then ended at infinity, or at no number, and the project could not
// be saved); every point of every line stays a number within the box.
TEST_F(FlowLinesTest, ALineLeavesTheBoxOnTheFirstEdgeItCrossesHoweverLongTheStep) {
    const struct {
        const char* what;
        const char* u;
        const char* v;
        double factor;
        ARealPoint end;  // of the seed (0, 1)
    } cases[] = {
        {"past the right edge and the top: on the top", "-2", "-1", 15.0, {18, 10}},
        {"an end of (1e308, infinity)", "-1", "-2", 1e308, {4.5, 10}},
        {"an end infinite both ways", "-1e300", "-1e300", 1e10, {9, 10}},
        {"an end infinite along x only", "-10", "0", 1e308, {20, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(NewChartOver(c.what, c.u, c.v, c.factor));
        // Every first step leaves the box: the lines are traced back, and
        // the field points back, into the box.
        flow->SetBackTracking(true);
        flow->Compute(host, 1, nullptr);
        ASSERT_GE(flow->GetLines().size(), 2u);
        const auto& line = flow->GetLines()[1];
        // The seed and the point on the edge, with nothing traced beyond it.
        ASSERT_EQ(line.size(), 2u);
        EXPECT_EQ(line[0], ARealPoint(0, 1));
        EXPECT_NEAR(line[1].x, c.end.x, 1e-12);
        EXPECT_NEAR(line[1].y, c.end.y, 1e-12);
        for (const auto& traced : flow->GetLines()) {
            for (const ARealPoint& p : traced) {
                // Stated as what must hold, so that a coordinate that is no number fails too, as
                // each comparison with it is false.
                EXPECT_TRUE(p.x >= 0.0 && p.x <= 20.0 && p.y >= 0.0 && p.y <= 10.0) << p.x << ", " << p.y;
            }
        }
        EXPECT_EQ(flow->GetExtent(), ARealRect(0.0, 0.0, 20.0, 10.0));
    }
}

TEST_F(FlowLinesTest, ARotationGrowsTheRadiusByTheStepFactorEachStep) {
    // The velocity (-y, x) stands at right angles to the radius. A step of h times it makes the
    // new radius sqrt(r^2 + (h * r)^2), which is r * sqrt(1 + h^2), or about 1.005 * r for h =
    // 0.1.
    ASSERT_NE(Field("0 - Y()", "X()"), nullptr);
    const double h = 0.1;
    flow->SetAutoFactor(false);
    flow->SetFactor(h);
    flow->Compute(host, 1, nullptr);
    std::size_t checked = 0;
    for (const auto& line : flow->GetLines()) {
        // The last point may lie clipped on the box's edge.
        for (std::size_t i = 1; i + 1 < line.size(); ++i) {
            const double before = std::hypot(line[i - 1].x, line[i - 1].y);
            const double after = std::hypot(line[i].x, line[i].y);
            EXPECT_NEAR(after / before, std::sqrt(1.0 + h * h), 1e-12);
            ++checked;
        }
    }
    // Without this the test would pass even if no line had a step to compare.
    EXPECT_GT(checked, 100u);
}

TEST_F(FlowLinesTest, StepFactorAndSpacingFallBacks) {
    // All components 0: the factor 1.
    ASSERT_NE(Field("0", "0"), nullptr);
    flow->Compute(host, 1, nullptr);
    EXPECT_EQ(flow->GetFactor(), 1.0);
    // Starts at a value other than the expected one, as do the limits below, so the checks show
    // that the calls really write their results.
    double factor = 0.0;
    EXPECT_EQ(flow->CalcScale(factor), 0);
    EXPECT_EQ(factor, 1.0);
    double low = 1.0;
    double high = 1.0;
    flow->GetValueLimits(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);

    // A spacing that is not a number above 0 goes back to automatic.
    for (const double spacing : {0.0, -1.0, std::nan("")}) {
        // Switched off before each value, so that the 1 read back can only come from
        // `SetSeedSpacing` turning it on again.
        flow->SetAutoSpacing(false);
        flow->SetSeedSpacing(spacing);
        EXPECT_EQ(flow->GetAutoSpacing(), 1) << spacing;
    }
    // A tiny spacing traces at most the cap, and says so.
    flow->SetAutoSpacing(false);
    // The edges are 60 long together, so this spacing would ask for some 6e10 seeds. The field is
    // still zero, which keeps each line down to its seed.
    flow->SetSeedSpacing(1e-9);
    const std::size_t alerts = kit::testing::Alerts().size();
    flow->Compute(host, 1, nullptr);
    EXPECT_LE(flow->GetLines().size(), static_cast<std::size_t>(AFlowLinesOverlay::kMaximumSeeds));
    EXPECT_GT(flow->GetLines().size(), 9000u);
    EXPECT_EQ(kit::testing::Alerts().size(), alerts + 1);
}

TEST_F(FlowLinesTest, ASourceOfOnePlaceTracesNothing) {
    auto* mesh = dynamic_cast<AMeshLayer*>(layers->AddLayer("Point", "Mesh", nullptr));
    ASSERT_NE(mesh, nullptr);
    // All three corners share one place, so the source has values but its box has neither width
    // nor height.
    mesh->GetGraphicMesh().AddElement(
        meshtest::Tri(meshtest::Node(2.0, 3.0, 1), meshtest::Node(2.0, 3.0, 2), meshtest::Node(2.0, 3.0, 3)));
    meshtest::SetNodeParameters(*mesh, {{"U", "1"}, {"V", "1"}});
    flow->SetSourceLayerName("Point");
    const std::size_t alerts = kit::testing::Alerts().size();
    flow->Compute(host, 1, nullptr);
    EXPECT_EQ(kit::testing::Alerts().size(), alerts);
    // Shows that the source was read, so the missing lines come from its empty box and not from a
    // missing mesh.
    ASSERT_GT(flow->GetSourceX().Count(), 0);
    EXPECT_EQ(flow->GetSeedSpacing(), 0.0);
    EXPECT_TRUE(flow->GetLines().empty());
}

TEST_F(FlowLinesTest, NamesFollowTheSourceAndRenaming) {
    ASSERT_NE(Field("1", "0"), nullptr);
    flow->SetXValue("Gone");
    flow->SetYValue("V");
    flow->Compute(host, 1, nullptr);
    EXPECT_EQ(flow->GetXValue(), "U");
    EXPECT_EQ(flow->GetYValue(), "V");
    // Despite its name this renames a value of the source: "u" finds "U" regardless of case, and
    // the name that does not match stays.
    flow->RenameSourceLayer("u", "Ux");
    EXPECT_EQ(flow->GetXValue(), "Ux");
    EXPECT_EQ(flow->GetYValue(), "V");
    // Thickness is held within 1 to 3: 5 becomes 3, while 0 and -2 become 1.
    for (const auto& [given, kept] : std::vector<std::pair<int, int>>{{5, 3}, {0, 1}, {-2, 1}, {2, 2}}) {
        flow->SetThickness(given);
        EXPECT_EQ(flow->GetThickness(), kept) << given;
    }
}

TEST_F(FlowLinesTest, ChartTextRoundTrips) {
    ASSERT_NE(Field("1", "0"), nullptr);
    flow->SetSourceLayerName("Mesh");
    flow->SetXValue("U");
    flow->SetYValue("V");
    flow->SetBackTracking(true);
    flow->SetThickness(3);
    std::ostringstream text;
    flow->WriteChartBody(text);
    const std::string body = text.str();
    for (const char* line : {"X Value: \"U\"\r\n", "Y Value: \"V\"\r\n", "Fore Tracking: 1\r\n", "Back Tracking: 1\r\n",
                             "Thickness: 3\r\n"})
        EXPECT_NE(body.find(line), std::string::npos) << line;
    // Everything from the thickness on is replaced, so the reader meets a value above the range,
    // to be brought down to 3, and "N" as a way to write 0.
    const std::string changed = body.substr(0, body.find("Thickness")) + "Thickness: 5\r\nFore Tracking: N\r\n";
    std::unique_ptr<APictPostProc> frame(ReadChartBlock(AFlowLinesOverlay::kChartName, changed, host));
    ASSERT_NE(frame, nullptr);
    // The frame owns the overlay, so `read` is valid only while `frame` lives.
    auto* read = dynamic_cast<AFlowLinesOverlay*>(frame->GetOverlay());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetThickness(), 3);
    EXPECT_EQ(read->GetForeTracking(), 0);
    EXPECT_EQ(read->GetBackTracking(), 1);
    // Recomputed at the block's end.
    EXPECT_EQ(read->GetLines().size(), 60u);
}

TEST_F(FlowLinesTest, TheDialogProposesTheFactorAndTheSpacingAndRefusesABadSpacing) {
    ASSERT_NE(Field("1", "0"), nullptr);
    flow->SetSourceLayerName("Mesh");
    flow->Compute(host, 1, nullptr);
    std::string factor;
    std::string spacing;
    editortest::Steps steps;
    // `InfoDialog` returns only once the dialog closes, so the step is handed over beforehand and
    // runs inside it. The captured strings must outlive that call.
    steps.steps = {
        [&] {
            ADialogBox* dialog = editortest::OpenDialog(AFlowLinesOverlay::kDialogName);
            ASSERT_NE(dialog, nullptr);
            for (const char* name : {"AutoCalcScale*TButton", "AutoCalcDensity*TButton"}) {
                kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), name));
                kit::testing::Drain();
            }
            // Read before the fields are overwritten, as these are the values the two buttons
            // proposed.
            dialog->GetFieldText("Factor", factor);
            dialog->GetFieldText("SourcesDensity", spacing);
            // Not a number, so after Ok the spacing is expected to be automatic.
            dialog->SetFieldText("SourcesDensity", "none");
            dialog->SetFieldText("Factor", "0.5");
            dialog->SetFieldText("MaxIterations", "4");
            // The index counts from 0, so entry 2 is thickness 3.
            dialog->SelectComboIndex("Thickness", 2);
            kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
            kit::testing::Drain();
        },
    };
    kit::SetInputSupplier(&steps);
    const bool ok = flow->InfoDialog(host);
    // Taken away before the first fatal assertion, which would leave the function and destroy
    // `steps` while the kit still pointed at it.
    kit::SetInputSupplier(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(steps.AllTaken());
    // The factor has passed through the field's text, which holds fewer digits than a double,
    // hence the wider tolerance.
    EXPECT_NEAR(std::stod(factor), std::sqrt(200.0 / 15.0), 1e-5);
    EXPECT_EQ(std::stod(spacing), 1.0);
    EXPECT_EQ(flow->GetAutoFactor(), 0);
    EXPECT_EQ(flow->GetFactor(), 0.5);
    EXPECT_EQ(flow->GetAutoSpacing(), 1);
    EXPECT_EQ(flow->GetMaximumIterations(), 4);
    EXPECT_EQ(flow->GetThickness(), 3);
    // Recomputed: the left edge's lines take 4 steps of 0.5.
    ASSERT_EQ(flow->GetLines().size(), 60u);
    EXPECT_EQ(flow->GetLines()[0].back(), ARealPoint(2.0, 0.0));
}

// ---- the project record

MemoryFile FlowFile(int version, double spacing, std::int32_t thickness, std::int32_t secondLine = 2) {
    // `secondLine` changes only the point count stated for the second line; two points are written
    // whatever it says, so another value makes the record contradict itself.
    return oldlayer::OldFile(version, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("FlOv"));
        overlaytest::WriteOverlayBody(out, version);
        out.WriteString("U").WriteString("V");
        out.WriteBool(true).WriteBool(true);
        out.WriteDouble(2.5).WriteInt(12).WriteDouble(spacing).WriteInt(thickness);
        // The automatic factor and spacing flags exist from version 80 on. For version 79 the
        // reader is expected to give 0 for both, unless the spacing itself is unusable.
        if (version >= 80) out.WriteBool(true).WriteBool(false);
        out.WriteInt(2);
        out.WriteInt(1).WriteDouble(1.0).WriteDouble(2.0);
        out.WriteInt(secondLine).WriteDouble(0.0).WriteDouble(0.0).WriteDouble(3.0).WriteDouble(4.0);
        oldlayer::WriteEnd(out);
    });
}

TEST(FlowLinesStream, VersionsSpacingAndCounts) {
    const struct {
        int version;
        double spacing;
        std::int32_t autoFactor, autoSpacing;
    } cases[] = {{82, 0.75, 1, 0}, {80, 0.75, 1, 0}, {79, 0.75, 0, 0}, {82, 0.0, 1, 1}, {79, -3.0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.spacing);
        MemoryFile file = FlowFile(c.version, c.spacing, 2);
        std::int32_t after = 0;
        std::unique_ptr<AFlowLinesOverlay> read(oldlayer::ReadLayer<AFlowLinesOverlay>(file, after));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->GetXValue(), "U");
        EXPECT_EQ(read->GetBackTracking(), 1);
        EXPECT_EQ(read->GetFactor(), 2.5);
        EXPECT_EQ(read->GetMaximumIterations(), 12);
        EXPECT_EQ(read->GetAutoFactor(), c.autoFactor);
        EXPECT_EQ(read->GetAutoSpacing(), c.autoSpacing);
        if (c.autoSpacing == 0) {
            EXPECT_EQ(read->GetSeedSpacing(), c.spacing);
        }
        ASSERT_EQ(read->GetLines().size(), 2u);
        EXPECT_EQ(read->GetLines()[1].back(), ARealPoint(3.0, 4.0));
        // Only here can the bytes match: a record with an unusable spacing comes back with its
        // flag changed, and the older ones are not in the newest form tested.
        if (c.version == 82 && c.spacing > 0.0) {
            EXPECT_EQ(picturetest::WrittenAgain(read.get()).bytes, file.bytes);
        }
    }
    // A line's point count below 0 or beyond the bytes left.
    for (const std::int32_t count : {-1, 1000000}) {
        MemoryFile file = FlowFile(82, 1.0, 2, count);
        picturetest::ExpectRefusedObject<AFlowLinesOverlay>(file);
    }
}

}  // namespace
