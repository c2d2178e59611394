// The contour tools and their commands: drawing contours click by click,
// inserting a vertex into an edge and cutting an edge out, with undo.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/AScaleManager.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/AToolManager.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AAddVertexToContour.h"
#include "infolayers/ACreateContour.h"
#include "infolayers/ARemoveSegmentTool.h"
#include "infolayers/ASplitContour.h"
#include "infolayers/ContourEdgePick.h"
#include "kit/backend/dsply.h"
#include "kit/testing/testing.h"
#include "tests/infolayers/ContourLayerFixture.h"

namespace {

using contourtest::Line;
using contourtest::Selected;
using contourtest::Square;
using contourtest::Vertices;

// A contour tracker whose button the test works, click by click.
class ScriptedCreate : public ACreateContour {
public:
    using ACreateContour::ACreateContour;
    // Both answers come from the one flag `down`, so a step can't see the button as pressed and
    // released at once.
    int IsButtonReleased() override { return down ? 0 : 1; }
    int PressedButton() override { return down ? 1 : 0; }
    // Returns 0 and leaves its arguments untouched, so the drawing is driven by the button alone.
    int GetKeyEvent(int&, int&, int&) override { return 0; }
    // Starts true because the kBegin step in Draw runs before the first call of Step sets it.
    bool down = true;
};

class ContourToolsTest : public contourtest::ContourInLayerTest {
protected:
    void SetUp() override {
        ContourInLayerTest::SetUp();
        // The count is shared by the whole program. Clearing it after the base set-up makes the
        // exact beep counts in the tests cover their own clicks alone.
        kit::ResetBeepCount();
    }
    void TearDown() override {
        // The tracker was built on the fixture's layer, so it has to go before the base class
        // tears its part down.
        tracker.reset();
        ContourInLayerTest::TearDown();
    }

    // Starts a contour at the real point and clicks at the others; the
    // tracker is left as the tracking loop leaves it.
    ScriptedCreate& Draw(const std::vector<ARealPoint>& points, bool closed, bool point) {
        // `points` must hold at least one point, since the first is read unchecked. A point
        // variant needs no more than that.
        const ALocalPoint start = Pixel(points[0].x, points[0].y);
        // Assignment builds the new tracker before it destroys the old one, so tests that draw
        // twice reset `tracker` first.
        tracker = std::make_unique<ScriptedCreate>(layer, start, closed, point);
        ALocalPoint anchor = start, previous = start, current = start;
        tracker->TrackStep(ATracker::kBegin, anchor, previous, current, 1);
        // Releases the button at the start point, which completes the first click; kBegin above
        // ran with it still pressed.
        Step(start, false);
        // A tracker that finishes or refuses by itself ends the loop early, so the remaining
        // points are never clicked.
        for (std::size_t i = 1; i < points.size() && tracker->IsTrackingDone() == 0; ++i) {
            const ALocalPoint p = Pixel(points[i].x, points[i].y);
            // Each further vertex takes a press and a release at the same pixel, just as the start
            // point did.
            Step(p, true);
            Step(p, false);
        }
        return *tracker;
    }
    void Step(ALocalPoint at, bool down) {
        tracker->down = down;
        // The anchor stays at the start point, and previous equals current, so a step carries no
        // pointer movement of its own.
        ALocalPoint anchor = tracker->GetStartPoint(), previous = at, current = at;
        tracker->TrackStep(ATracker::kContinue, anchor, previous, current, 1);
    }
    // The tracker's command with the values dialog answered.
    void Perform(const char* button) {
        // The script has to be playing before DoIt, because the dialog it answers opens during
        // that call. `button` becomes part of the widget name: "Ok" gives "click
        // dGetValuesDBox1/Ok*TButton".
        kit::testing::PlayScriptText(std::string("click dGetValuesDBox1/") + button + "*TButton\n", "values.script");
        tracker->DoIt();
        // A cancelled command reports that it can't be undone and is therefore marked as not done.
        // The flag matters later, when the tracker is destroyed.
        tracker->SetDone(tracker->CanUndo());
        kit::testing::StopScript();
    }
    // The mean is taken in real coordinates and then turned into a pixel, so a pick can lie
    // slightly off the true midpoint.
    ALocalPoint Midpoint(double ax, double ay, double bx, double by) { return Pixel((ax + bx) / 2, (ay + by) / 2); }
    AExpression* AddParameter(const std::string& name) {
        auto* expression = new AExpression(layer, nullptr);
        expression->SetText("1");
        layer->AddParameter(ALayer::kLayerParameters, name, "", expr::RealHandler(), expression);
        layer->SyncOverrideTables(nullptr);
        // Looks the expression up by name instead of returning the local pointer, so callers hold
        // the one the layer knows under that name.
        return layer->GetParameterExpressionByName(ALayer::kLayerParameters, name);
    }
    ARealPoint Tolerance() { return layer->GetScaleManager()->GetPickTolerance(); }

    std::unique_ptr<ScriptedCreate> tracker;
};

// Reuses all the drawing and picking helpers and changes only the answer of Domain().
class DomainToolsTest : public ContourToolsTest {
protected:
    bool Domain() const override { return true; }
};

// --- Drawing ---

TEST_F(ContourToolsTest, APointVariantMakesAPointWithIconThreeOnlyWhenTheValuesAreAccepted) {
    // One click is enough: the tracker reports itself done after the first release.
    Draw({{3, 3}}, false, true);
    EXPECT_EQ(tracker->IsTrackingDone(), 1);
    Perform("Ok");
    ASSERT_EQ(family->ContourCount(), 1);
    AGraphicContour* point = family->GraphicContourAt(0);
    EXPECT_TRUE(point->IsPoint());
    EXPECT_EQ(family->GetContourIcon(point), 3);
    EXPECT_EQ(point->IsSelected(), 1);
    EXPECT_TRUE(tracker->CanUndo());
    // Undo followed by redo leaves the command done, so `point` is still in the family after the
    // tracker is reset below and can be checked again at the end.
    tracker->UndoIt();
    EXPECT_EQ(family->ContourCount(), 0);
    tracker->RedoIt();
    EXPECT_EQ(family->ContourCount(), 1);

    // Cancelled: no contour, no undo item, the former selection back.
    family->DeselectAll(layer, 0);
    family->SelectPart(layer, PartOfObject(point), 0);
    tracker.reset();
    Draw({{6, 6}}, false, true);
    Perform("Cancel");
    EXPECT_EQ(family->ContourCount(), 1);
    EXPECT_FALSE(tracker->CanUndo());
    EXPECT_FALSE(tracker->CausesChange());
    EXPECT_EQ(point->IsSelected(), 1);
}

TEST_F(ContourToolsTest, AClosedContourIsDrawnClickByClickAndSelectedAlone) {
    AGraphicContour* other = Add(Square(10, 10, 2));
    family->SelectPart(layer, PartOfObject(other), 0);
    // The fifth click returns to the start point (2, 2), and that closes and finishes the contour.
    Draw({{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}}, true, false);
    EXPECT_TRUE(tracker->IsFinished());
    Perform("Ok");
    ASSERT_EQ(family->ContourCount(), 2);
    AGraphicContour* drawn = tracker->GetContour();
    EXPECT_TRUE(drawn->IsClosed());
    // Four corners plus the repeated start vertex: a closed contour stores its first point again
    // at the end.
    EXPECT_EQ(drawn->VertexCount(), 5);
    EXPECT_EQ(drawn->IsSelected(), 1);
    EXPECT_EQ(other->IsSelected(), 0);
    std::string name;
    tracker->GetName(name, true);
    EXPECT_EQ(name, "Create Contour");
    // Undo gives back the selection from before.
    tracker->UndoIt();
    // UndoIt is called directly here, so the flag set in Perform has to be cleared by hand before
    // the tracker is destroyed.
    tracker->SetDone(false);
    EXPECT_EQ(family->ContourCount(), 1);
    EXPECT_EQ(other->IsSelected(), 1);
    // The undone command deletes its contour when it goes.
    tracker.reset();
}

struct RefusedVertexCase {
    const char* name;
    bool allowIntersection;
    std::vector<ARealPoint> clicks;
    // Vertices accepted, beeps heard.
    int vertices;
    int beeps;
};

// GoogleTest finds this through the parameter's namespace and prints the case name in failure
// messages instead of raw bytes.
void PrintTo(const RefusedVertexCase& c, std::ostream* os) { *os << c.name; }

class ContourToolsRefusal : public ContourToolsTest, public testing::WithParamInterface<RefusedVertexCase> {};

// The existing square covers 4 to 8 in both directions. From (3, 1) to (6, 6) the line would enter
// through its lower edge near (4.8, 4), so with intersection off the third click is dropped: two
// vertices stay and one beep sounds.
TEST_P(ContourToolsRefusal, ARefusedVertexOnlyBeeps) {
    const RefusedVertexCase& c = GetParam();
    Add(Square(4, 4, 4));
    layer->SetAllowIntersection(c.allowIntersection ? 1 : 0, 1);
    Draw(c.clicks, true, false);
    EXPECT_EQ(tracker->GetPolygon().VertexCount(), c.vertices);
    EXPECT_EQ(kit::BeepCount(), c.beeps);
    EXPECT_FALSE(tracker->IsFinished());
}

// In CrossingItself the last click would draw from (3, 2) to (1.5, -1), which meets the first edge
// at (2, 0). The case names become part of the test names, so they must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContourToolsRefusal,
    testing::Values(
        // Into the square across its edge.
        RefusedVertexCase{"CrossingAnotherContour", false, {{1, 1}, {3, 1}, {6, 6}}, 2, 1},
        RefusedVertexCase{"CrossingWhereIntersectionIsAllowed", true, {{1, 1}, {3, 1}, {6, 6}}, 3, 0},
        // Back across the contour's own first edge.
        RefusedVertexCase{"CrossingItself", false, {{0, 0}, {3, 0}, {3, 2}, {1.5, -1}}, 3, 1},
        // The start inside another closed contour is fine for a closed
        // contour; its vertices stay inside.
        RefusedVertexCase{"InsideAnother", false, {{5, 5}, {7, 5}, {7, 7}}, 3, 0}),
    [](const testing::TestParamInfo<RefusedVertexCase>& info) { return std::string(info.param.name); });

TEST_F(ContourToolsTest, AnOpenLineStartedInsideAClosedContourIsRefusedAtOnce) {
    Add(Square(4, 4, 4));
    // (5, 5) lies inside the square, so the tracker is done before (6, 6) is clicked, which is why
    // a single beep is expected.
    Draw({{5, 5}, {6, 6}}, false, false);
    EXPECT_TRUE(tracker->IsRefused());
    EXPECT_EQ(tracker->IsTrackingDone(), 1);
    EXPECT_EQ(kit::BeepCount(), 1);
    // Called without Perform, so no script is waiting to answer a dialog; a refused tracker must
    // return without adding anything.
    tracker->DoIt();
    EXPECT_FALSE(tracker->CanUndo());
    EXPECT_EQ(family->ContourCount(), 1);
}

TEST_F(ContourToolsTest, WithIntersectionAllowedAClickNearAVertexLandsOnIt) {
    Add(Square(4, 4, 4));
    layer->SetAllowIntersection(1, 1);
    const ARealPoint tolerance = Tolerance();
    // Within the tolerance of the square's corner (8, 4), not on it.
    const ARealPoint near(8 + tolerance.x / 3, 4 - tolerance.y / 3);
    Draw({{10, 1}, {12, 1}, near}, false, false);
    ASSERT_EQ(tracker->GetPolygon().VertexCount(), 3);
    // Exact comparison holds because the vertex takes the corner's own coordinates rather than
    // those of the clicked pixel.
    EXPECT_EQ(tracker->GetPolygon().GetVertex(2).x, 8.0);
    EXPECT_EQ(tracker->GetPolygon().GetVertex(2).y, 4.0);
    // Without intersection the click stays where it is.
    tracker.reset();
    layer->SetAllowIntersection(0, 1);
    Draw({{10, 1}, {12, 1}, near}, false, false);
    // The click is still accepted: `near` lies just outside the corner, with x above 8 and y below
    // 4, so the edge from (12, 1) doesn't cross the square.
    ASSERT_EQ(tracker->GetPolygon().VertexCount(), 3);
    EXPECT_NE(tracker->GetPolygon().GetVertex(2).x, 8.0);
}

// --- Adding a vertex ---

TEST_F(ContourToolsTest, AVertexAddedAtAnEdgesMiddleIsTheOnlySelectedOneUntilUndone) {
    AGraphicContour* square = Add(Square(2, 2, 4));
    const std::vector<ARealPoint> before = Vertices(*square);
    // Case 1: the contour was not selected.
    {
        AAddVertexToContour command(layer, Midpoint(6, 2, 6, 6));
        ASSERT_TRUE(command.CanUndo());
        command.DoIt();
        // The square stores five vertices, the first one repeated. The picked edge runs from
        // vertex 1 at (6, 2) to vertex 2 at (6, 6), so the new vertex becomes number 2 and the old
        // ones from there move up.
        ASSERT_EQ(square->VertexCount(), 6);
        ARealPoint q;
        square->GetVertex(q, 2);
        EXPECT_NEAR(q.x, 6, 1e-9);
        // Along the edge the position comes from a pixel, hence the pick tolerance; across it the
        // vertex sits on the edge itself, so x is checked tightly.
        EXPECT_NEAR(q.y, 4, Tolerance().y);
        EXPECT_EQ(Selected(*square), std::vector<int>{2});
        EXPECT_EQ(square->IsSelected(), 1);
        command.UndoIt();
        EXPECT_EQ(Vertices(*square), before);
        EXPECT_EQ(square->IsSelected(), 0);
        EXPECT_TRUE(Selected(*square).empty());
        command.RedoIt();
        EXPECT_EQ(square->VertexCount(), 6);
        EXPECT_EQ(Selected(*square), std::vector<int>{2});
        // Leaves the square with its five vertices and unselected, the state the second case
        // starts from.
        command.UndoIt();
    }
    // Case 2: selected with vertex 3 marked; undo brings the mark back.
    family->SelectPart(layer, PartOfObject(square), 4);
    AAddVertexToContour command(layer, Midpoint(2, 2, 6, 2));
    command.DoIt();
    EXPECT_EQ(Selected(*square), std::vector<int>{1});
    command.UndoIt();
    EXPECT_EQ(square->IsSelected(), 1);
    // Part numbers are one higher than vertex numbers, with 0 for the whole contour, so the part 4
    // selected above is vertex 3.
    EXPECT_EQ(Selected(*square), std::vector<int>{3});
    std::string name;
    command.GetName(name, true);
    EXPECT_EQ(name, "Add Vertex");
}

TEST_F(ContourToolsTest, PicksOnAVertexOrFarFromEveryContourDoNothingAndCannotBeUndone) {
    // The vertices lie exactly on pixels, so that a pick there has the
    // fraction 0 along the edge that starts there.
    const ALocalPoint first = Pixel(2, 2), second = Pixel(6, 2);
    ARealPoint a, b;
    // Converting the pixels back to real coordinates gives points without rounding error, from
    // which the line is then built.
    layer->ScreenToReal(first, a);
    layer->ScreenToReal(second, b);
    AGraphicContour* line = Add(Line({a, b, {6, 6}}));
    for (const ALocalPoint at : {first, second, Pixel(12, 12)}) {
        AAddVertexToContour add(layer, at);
        EXPECT_FALSE(add.CanUndo());
        EXPECT_FALSE(add.CausesChange());
        // DoIt is run even though the command can't be undone, to show that a failed pick changes
        // neither the vertices nor the number of contours.
        add.DoIt();
        ASplitContour split(layer, at);
        EXPECT_FALSE(split.CanUndo());
        split.DoIt();
        EXPECT_EQ(line->VertexCount(), 3);
        EXPECT_EQ(family->ContourCount(), 1);
    }
}

// --- Removing a segment ---

TEST(SplitContourCut, TheCutLeavesTheVerticesOnEitherSide) {
    const struct {
        const char* name;
        APolygon polygon;
        // Edges count from 1: edge n joins vertices n - 1 and n. Cutting edge 2 of the open line
        // separates vertices 0 and 1 from 2 and 3.
        int edge;
        std::vector<ARealPoint> first;
        std::vector<ARealPoint> second;
    } cases[] = {
        {"OpenMiddle", Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 2, {{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}},
        {"OpenFirst", Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 1, {{0, 0}}, {{1, 0}, {2, 0}, {3, 0}}},
        {"OpenLast", Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 3, {{0, 0}, {1, 0}, {2, 0}}, {{3, 0}}},
        {"ClosedFirst", Square(0, 0, 1), 1, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, {}},
        {"ClosedLast", Square(0, 0, 1), 4, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}},
        {"ClosedMiddle", Square(0, 0, 1), 2, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        APolygon first, second;
        // A closed polygon yields one open piece and an empty second one. Cutting edge 2 of the
        // unit square starts the result at (1, 1), goes round to (1, 0) and drops the repeated
        // start vertex, leaving four points.
        ASplitContour::Cut(c.polygon, c.edge, first, second);
        auto points = [](const APolygon& p) {
            std::vector<ARealPoint> out;
            for (int i = 0; i < p.VertexCount(); ++i) out.push_back(p.GetVertex(i));
            return out;
        };
        EXPECT_EQ(points(first), c.first);
        EXPECT_EQ(points(second), c.second);
    }
}

TEST_F(ContourToolsTest, CuttingAnOpenLineGivesTwoContoursWithTheNameIconAndOverrides) {
    AExpression* head = AddParameter("Head");
    AExpression* kept = AddParameter("Kept");
    AGraphicContour* line = Add(Line({{2, 2}, {4, 2}, {6, 2}, {8, 2}}));
    line->SetName("River");
    family->SetContourIcon(line, 5);
    // Only `head` gets a value of its own; `kept` stays without one, so the checks below can tell
    // a copied override from one made up for the new contour.
    family->SetContourValue(head, line, GeneralValue::Real(7.5));
    ASplitContour command(layer, Midpoint(4, 2, 6, 2));
    ASSERT_TRUE(command.CanUndo());
    command.DoIt();
    ASSERT_EQ(family->ContourCount(), 2);
    AGraphicContour* second = command.GetSecondContour();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(line->VertexCount(), 2);
    EXPECT_EQ(second->VertexCount(), 2);
    EXPECT_EQ(second->GetName(), "River");
    EXPECT_EQ(family->GetContourIcon(second), 5);
    // The function's sense is negative: 0 means the contour has its own value, 1 that it has none.
    EXPECT_EQ(family->ContourValueIsNotOverridden(head, second), 0);
    EXPECT_EQ(family->ContourValueIsNotOverridden(kept, second), 1);
    GeneralValue value;
    family->ValueForContour(value, layer, head, second, 1);
    EXPECT_EQ(value.RealValue(), 7.5);
    command.UndoIt();
    EXPECT_EQ(family->ContourCount(), 1);
    EXPECT_EQ(line->VertexCount(), 4);
    command.RedoIt();
    EXPECT_EQ(family->ContourCount(), 2);
    // Asks the command again instead of using `second`, so the check doesn't depend on redo
    // bringing back the same object.
    EXPECT_EQ(command.GetSecondContour()->GetName(), "River");
    command.UndoIt();
    // The undone command owns the second contour and deletes it (ASan
    // watches).
}

TEST_F(ContourToolsTest, CuttingTheFirstEdgeLeavesAPointAndAThreeVertexLine) {
    AGraphicContour* line = Add(Line({{2, 2}, {4, 2}, {6, 2}, {8, 2}}));
    ASplitContour command(layer, Midpoint(2, 2, 4, 2));
    command.DoIt();
    // Edge 1 separates vertex 0 from the rest, so the original contour keeps just (2, 2) while the
    // other three vertices go to the new one.
    EXPECT_TRUE(line->IsPoint());
    ASSERT_NE(command.GetSecondContour(), nullptr);
    EXPECT_EQ(command.GetSecondContour()->VertexCount(), 3);
}

TEST_F(ContourToolsTest, AClosedContourOpensWhereItIsCut) {
    AGraphicContour* square = Add(Square(2, 2, 4));
    family->SelectPart(layer, PartOfObject(square), 2);
    ASplitContour command(layer, Midpoint(6, 2, 6, 6));
    command.DoIt();
    EXPECT_EQ(command.GetSecondContour(), nullptr);
    EXPECT_FALSE(square->IsClosed());
    EXPECT_EQ(square->VertexCount(), 4);
    // The cut renumbers the vertices: (6, 2) was vertex 1 and is now the last one, number 3. The
    // old mark would point at the wrong vertex, so it is cleared and comes back with undo.
    EXPECT_TRUE(Selected(*square).empty());
    command.UndoIt();
    EXPECT_TRUE(square->IsClosed());
    EXPECT_EQ(Selected(*square), std::vector<int>{1});
}

// The remove-segment tool's cursor over an island: disabled in an
// information layer, enabled in a domain layer.
template <class Fixture>
void ExpectIslandCut(Fixture& test, bool enabled) {
    test.AddSquare(0, 0, 10);
    // This square spans 3 to 7 and lies wholly inside the first, which spans 0 to 10; that makes
    // it the island.
    test.AddSquare(3, 3, 4);
    ARemoveSegmentTool tool(nullptr, nullptr);
    tool.BindLayer(test.Layer());
    EXPECT_EQ(tool.IsUsable(), 1);
    // On the island's right edge.
    ALocalPoint island = test.At(7, 5);
    tool.AdjustCursor(island, 0);
    EXPECT_EQ(tool.IsSegmentUnderPointer(), enabled);
    EXPECT_EQ(tool.DoDrag(island), enabled ? 1 : 0);
    // The outer contour may be cut in both.
    ALocalPoint outer = test.At(10, 5);
    tool.AdjustCursor(outer, 0);
    EXPECT_TRUE(tool.IsSegmentUnderPointer());
}

// The public forwards let the free function ExpectIslandCut work on the fixture, whose own helpers
// are protected.
class IslandTest : public ContourToolsTest {
public:
    void AddSquare(double x, double y, double size) { Add(Square(x, y, size)); }
    AContourLayer* Layer() { return layer; }
    ALocalPoint At(double x, double y) { return Pixel(x, y); }
};

// Differs from its base in Domain() alone, so the two tests below run the same steps and vary only
// in the layer kind and the expected answer.
class DomainIslandTest : public IslandTest {
protected:
    bool Domain() const override { return true; }
};

TEST_F(IslandTest, AnIslandOfAnInformationLayerIsNotCut) { ExpectIslandCut(*this, false); }

TEST_F(DomainIslandTest, AnIslandOfADomainLayerIsCut) { ExpectIslandCut(*this, true); }

TEST_F(ContourToolsTest, TheEditingToolsNeedAnEdgeAndEveryToolHasItsTwin) {
    ARemoveSegmentTool tool(nullptr, nullptr);
    tool.BindLayer(layer);
    EXPECT_EQ(tool.IsUsable(), 0);
    Add(APolygon{{1, 1}});
    // A contour of one vertex has no edge, so the tool stays unusable until the two-vertex line is
    // added.
    EXPECT_EQ(tool.IsUsable(), 0);
    Add(Line({{3, 3}, {4, 4}}));
    EXPECT_EQ(tool.IsUsable(), 1);
    const struct {
        const char* tool;
        const char* button;
        const char* layerType;
    } twins[] = {{"ContourCreateTool", "ContourCreateButton", "Information"},
                 {"GeoContourCreateTool", "GeoContourCreateButton", "Domain"},
                 {"AddVertexTool", "AddVertexButton", "Information"},
                 {"GeoAddVertexTool", "GeoAddVertexButton", "Domain"},
                 {"RemoveSegmentTool", "RemoveSegmentButton", "Information"},
                 {"GeoRemoveSegmentTool", "GeoRemoveSegmentButton", "Domain"}};
    for (const auto& t : twins) {
        const ACursorToolRecord* record = FindCursorToolRecord(t.tool);
        // Has to be an ASSERT, as the record is dereferenced right after; a missing tool ends the
        // test there.
        ASSERT_NE(record, nullptr) << t.tool;
        EXPECT_EQ(record->button.id, t.button);
        EXPECT_TRUE(CursorToolApplies(record->layerTypes, t.layerType)) << t.tool;
        EXPECT_FALSE(CursorToolApplies(record->layerTypes, "Mesh")) << t.tool;
        EXPECT_EQ(record->sticky, 1);
    }
}

TEST_F(DomainToolsTest, TheGeoTwinsCutAndAddOnADomainLayer) {
    AGraphicContour* line = Add(Line({{2, 2}, {6, 2}}));
    AAddVertexToContour add(layer, Midpoint(2, 2, 6, 2));
    add.DoIt();
    EXPECT_EQ(line->VertexCount(), 3);
    // The vertex just added at (4, 2) splits the line into two edges. This pick at (3, 2) hits the
    // first, so the cut leaves the point (2, 2) and a line from (4, 2) to (6, 2).
    ASplitContour split(layer, Midpoint(2, 2, 4, 2));
    split.DoIt();
    EXPECT_EQ(family->ContourCount(), 2);
}

}  // namespace
