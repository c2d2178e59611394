// The contour family's selection side: selecting contours and vertices,
// deleting them with undo, and dragging them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/commands/AClearCommand.h"
#include "infolayers/AContourClearInformation.h"
#include "infolayers/AContourDragInformation.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/core/err.h"
#include "kit/testing/testing.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/infolayers/ContourTestSupport.h"

using contourtest::ContourInLayerTest;
using contourtest::Line;
using contourtest::Selected;
using contourtest::Square;
using contourtest::Vertices;

namespace {

// Three squares 0, 10 and 20 along x: the first gets one vertex selected, the second is selected
// whole, the third is left alone. The counts fit a whole contour weighing 2 and a single selected
// vertex 1: 3 contours give 6 objects, and one vertex plus one whole contour give 1 + 2 = 3.
TEST(ContourSelectionCountTest, DeselectAllClearsVerticesFirstAndTheCountsFollow) {
    AGraphicContourFamily family(nullptr, 0);
    std::vector<AGraphicContour*> c;
    for (double x : {0.0, 10.0, 20.0}) {
        c.push_back(family.NewContour(Square(x, 0, 4)));
        family.AddLayerContour(nullptr, c.back(), true);
    }
    // A part number is the vertex index plus 1, and 0 stands for the whole contour, so 2 picks
    // vertex 1. Picking a vertex selects its contour as well.
    family.SelectPart(nullptr, PartOfObject(c[0]), 2);
    family.SelectPart(nullptr, PartOfObject(c[1]), 0);
    EXPECT_EQ(family.CountObjects(), 6);
    EXPECT_EQ(family.CountSelected(), 1 + 2);
    EXPECT_EQ(family.IsPartSelected(PartOfObject(c[0]), 2), 1);
    // With a vertex selected, the first call drops the vertex but keeps its contour selected,
    // while the contour selected whole is let go. The count is then 2 for the one whole contour,
    // and a second call is needed to reach 0.
    family.DeselectAll(nullptr, 0);
    EXPECT_EQ(c[0]->IsSelected(), 1);
    EXPECT_EQ(c[0]->HasSelectedVertices(), 0);
    EXPECT_EQ(c[1]->IsSelected(), 0);
    EXPECT_EQ(family.CountSelected(), 2);
    family.DeselectAll(nullptr, 0);
    EXPECT_EQ(c[0]->IsSelected(), 0);
    EXPECT_EQ(family.CountSelected(), 0);
}

// Answers every hit with vertex 1 and remembers the modes it was asked.
class RecordingContour : public AGraphicContour {
public:
    using AGraphicContour::AGraphicContour;
    // Leaves the owner and the part untouched, so what the test reads in them comes from the
    // family.
    void HitTest(AView*, ALocalPoint, int hitKind, XSelectionHandler*&, ASelectionPart&, int& partKind) override {
        modes.push_back(hitKind);
        partKind = 1;
    }
    std::vector<int> modes;
};

// Runs modes -1 to 10 over the middle of the square's left side, first unselected, then selected.
// The family names itself and the contour in each mode, whether or not it passes the question on
// to the contour.
TEST_F(ContourInLayerTest, TheHitTestAsksASelectedContourForModes0To6AndAnyContourFor9) {
    auto* contour = new RecordingContour(Square(2, 2, 4));
    family->AddLayerContour(layer, contour, true);
    for (int selected = 0; selected < 2; ++selected) {
        if (selected != 0) contour->Select(layer);
        // The same contour serves both rounds, so the modes of the first must not count in the
        // second.
        contour->modes.clear();
        for (int mode = -1; mode <= 10; ++mode) {
            XSelectionHandler* owner = nullptr;
            ASelectionPart part = 0;
            // Neither 0 nor 1, so a kind of 0 afterwards shows that the family wrote it even where
            // the contour was not asked.
            int kind = -5;
            family->HitTest(layer, Pixel(2, 4), mode, owner, part, kind);
            EXPECT_EQ(owner, family);
            EXPECT_EQ(part, PartOfObject(contour));
            const bool asked = mode == 9 || (selected != 0 && mode >= 0 && mode <= 6);
            EXPECT_EQ(kind, asked ? 1 : 0) << "mode " << mode;
        }
        std::vector<int> expected = {9};
        if (selected != 0) expected = {0, 1, 2, 3, 4, 5, 6, 9};
        EXPECT_EQ(contour->modes, expected);
    }
    // Far from every contour: nothing.
    XSelectionHandler* owner = nullptr;
    // Starts nonzero, so that the 0 expected below can come only from the hit test.
    ASelectionPart part = 1;
    int kind = 0;
    family->HitTest(layer, Pixel(40, 40), 0, owner, part, kind);
    EXPECT_EQ(part, 0);
}

// A selected square (0..4), a square (8..10) and a square (13..15); the
// rectangle or lasso runs from (3, -1) to (14, 3), as the arrow and the
// lasso do: snapshot, deselect, select.
TEST_F(ContourInLayerTest, ARectangleOrLassoSelectsVerticesOfSelectedContoursAndContoursInside) {
    for (int lasso = 0; lasso < 2; ++lasso) {
        // The second round starts from an empty family. A contour taken out this way is deleted by
        // the caller.
        while (family->ContourCount() > 0) {
            AGraphicContour* c = family->GraphicContourAt(0);
            family->RemoveLayerContour(layer, c, false);
            delete c;
        }
        AGraphicContour* selected = Add(Square(0, 0, 4));
        AGraphicContour* inside = Add(Square(8, 0, 2));
        AGraphicContour* across = Add(Square(13, 0, 2));
        family->SelectPart(layer, PartOfObject(selected), 0);
        // Taken before the deselection, since afterwards nothing but the snapshot tells which
        // contours were selected: those have their vertices picked, the others are taken whole or
        // not at all.
        std::unique_ptr<AObject> snapshot(family->TakeSnapshot(nullptr));
        family->DeselectAll(layer, 0);
        EXPECT_EQ(selected->IsSelected(), 0);
        // Real y grows upward and screen y downward, so the top left corner has the larger y, 3,
        // and the rectangle gets a positive height.
        const ALocalPoint topLeft = Pixel(3, 3);
        const ALocalPoint bottomRight = Pixel(14, -1);
        const ALocalRect rect{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
        if (lasso == 0) {
            family->SelectInRect(layer, rect, snapshot.get());
        } else {
            // The same area as the rectangle, closed by repeating its first point; its bounds are
            // 14 - 3 = 11 wide and 3 - (-1) = 4 high.
            const APolygon polygon{{3, -1}, {14, -1}, {14, 3}, {3, 3}, {3, -1}};
            family->SelectInPolygon(layer, {}, polygon, rect, ARealRect(3, -1, 11, 4), 0, snapshot.get());
        }
        EXPECT_EQ(selected->IsSelected(), 1) << lasso;
        // Of the corners (0, 0), (4, 0), (4, 4) and (0, 4), only (4, 0) has x from 3 and y up to
        // 3.
        EXPECT_EQ(Selected(*selected), std::vector<int>{1}) << lasso;
        EXPECT_EQ(inside->IsSelected(), 1) << lasso;
        EXPECT_EQ(inside->HasSelectedVertices(), 0) << lasso;
        // It reaches from x = 13 to 15, past the edge at 14, and a contour not selected before
        // must lie wholly inside.
        EXPECT_EQ(across->IsSelected(), 0) << lasso;
        // One vertex counts 1 and the whole inner square 2.
        EXPECT_EQ(family->CountSelected(), 3) << lasso;
    }
}

TEST_F(ContourInLayerTest, ADoubleClickOnAContourEditsItsValues) {
    AGraphicContour* contour = Add(Square(0, 0, 4));
    // The script has to be set up before the double click, because the values dialog is answered
    // while that call runs: the name is checked right after it.
    kit::testing::PlayScriptText("type dGetValuesDBox1/Name*TField Pond\nclick dGetValuesDBox1/Ok*TButton\n",
                                 "values.script");
    family->DoubleClickPart(layer, PartOfObject(contour), 0, Pixel(0, 2));
    EXPECT_EQ(contour->GetName(), "Pond");
}

// --- Deletion ---

struct ClearCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<APolygon> contours;
    // Contour 0 is selected with these vertices (empty: whole).
    std::vector<int> vertices;
    int contoursAfter;  // -1: refused
};

class ContourClearTest : public ContourInLayerTest, public ::testing::WithParamInterface<ClearCase> {};

// Runs the clear command on contour 0 and then follows one of two paths: a deletion that leaves an
// active clear record without a beep, or a refusal with a beep, one alert and no record.
TEST_P(ContourClearTest, DeletesOrRefusesLeavingEverythingAsItWas) {
    const ClearCase& c = GetParam();
    std::vector<AGraphicContour*> contours;
    for (const APolygon& p : c.contours) contours.push_back(Add(p));
    family->SelectPart(layer, PartOfObject(contours[0]), 0);
    // The cases give vertex indexes, SelectPart takes parts, hence the 1 added.
    for (int v : c.vertices) family->SelectPart(layer, PartOfObject(contours[0]), v + 1);
    std::vector<std::vector<ARealPoint>> before;
    for (AGraphicContour* contour : contours) before.push_back(Vertices(*contour));
    const std::string marks = contours[0]->GetSelectionMarks();
    // Beeps and alerts are compared with their numbers before the command, so earlier ones do not
    // matter.
    const int beeps = kit::testing::Beeps();
    const std::size_t alerts = kit::testing::Alerts().size();
    // The answer must be waiting before DoIt, which brings up the alert.
    if (c.contoursAfter < 0) kit::testing::AnswerAlert(1);
    AClearCommand command(layer);
    command.DoIt();
    if (c.contoursAfter >= 0) {
        EXPECT_EQ(family->ContourCount(), c.contoursAfter);
        ASSERT_NE(command.GetClearRecord(), nullptr);
        EXPECT_TRUE(command.GetClearRecord()->IsActive());
        EXPECT_EQ(kit::testing::Beeps(), beeps);
        return;
    }
    EXPECT_EQ(command.GetClearRecord(), nullptr);
    EXPECT_GT(kit::testing::Beeps(), beeps);
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "Vertex deletion caused a contour to overlap itself or other contours.");
    // An assertion, since the loop below uses the old pointers and they hold good only if no
    // contour went.
    ASSERT_EQ(family->ContourCount(), static_cast<int>(contours.size()));
    for (std::size_t i = 0; i < contours.size(); ++i) EXPECT_EQ(Vertices(*contours[i]), before[i]) << i;
    EXPECT_EQ(contours[0]->GetSelectionMarks(), marks);
    EXPECT_TRUE(family->CheckHierarchy());
}

// A square has four distinct vertices, so 0 to 3 are all of it. The pentagon loses (2, 6) and
// stays closed with four corners. In the notch case (5, 4) goes, and the new edge from (10, 10) to
// (0, 10) meets the small square, whose top side lies at y = 10. The triangle loses (6, 8); as a
// closed contour it could lie inside the big square, but the line left from (5, 5) to (8, 5) may
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContourClearTest,
    ::testing::Values(
        ClearCase{"EveryVertexGoesWhole", {Square(0, 0, 4), Square(10, 0, 4)}, {0, 1, 2, 3}, 1},
        ClearCase{"SelectedWholeGoes", {Square(0, 0, 4), Square(10, 0, 4)}, {}, 1},
        ClearCase{"OneVertexOfAPentagon", {APolygon{{0, 0}, {4, 0}, {4, 4}, {2, 6}, {0, 4}, {0, 0}}}, {3}, 1},
        // The notch's tip goes and the straight edge cuts through the square
        // that sat in the notch.
        ClearCase{"EdgeWouldCrossAnother",
                  {APolygon{{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}, {0, 0}}, Square(4, 8, 2)},
                  {3},
                  -1},
        // A triangle cut down to an open line inside a square.
        ClearCase{"OpenLineWouldLieInside",
                  {APolygon{{5, 5}, {8, 5}, {6, 8}, {5, 5}}, Square(0, 0, 20)},
                  {2},
                  -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the destruction notices of the contours it watches.
class DeathCounter : public AObject {
public:
    // Dependents may hear of other changes too; those add nothing.
    void Update(std::int32_t what, AObject*, AChangeData) override { deaths += what == 2000 ? 1 : 0; }
    int deaths = 0;
};

TEST_F(ContourInLayerTest, UndoClearPutsEverythingBackRedoRemovesItAndACommittedClearFreesOnce) {
    AGraphicContour* whole = Add(Square(0, 0, 4));
    AGraphicContour* cut = Add(APolygon{{10, 0}, {14, 0}, {14, 4}, {12, 6}, {10, 4}, {10, 0}});
    AGraphicContour* kept = Add(Square(20, 0, 4));
    DeathCounter counter;
    whole->AddDependent(&counter);
    family->SelectPart(layer, PartOfObject(whole), 0);
    // Part 4 is vertex 3, the tip at (12, 6). One command thus removes one contour whole and cuts
    // another.
    family->SelectPart(layer, PartOfObject(cut), 4);
    const auto cutBefore = Vertices(*cut);
    {
        AClearCommand command(layer);
        std::string name;
        command.GetName(name, true);
        EXPECT_EQ(name, "Clear");
        command.DoIt();
        EXPECT_EQ(family->ContourCount(), 2);
        // The closing point is counted: five corners make 6 vertices, and 5 remain.
        EXPECT_EQ(cut->VertexCount(), 5);
        command.UndoIt();
        EXPECT_EQ(family->ContourCount(), 3);
        EXPECT_EQ(Vertices(*cut), cutBefore);
        EXPECT_EQ(Selected(*cut), std::vector<int>{3});
        EXPECT_EQ(whole->IsSelected(), 1);
        // Redo deletes the same vertices even when the selection changed.
        family->DeselectAll(layer, 0);
        command.RedoIt();
        EXPECT_EQ(family->ContourCount(), 2);
        EXPECT_EQ(cut->VertexCount(), 5);
        EXPECT_EQ(kept->VertexCount(), 5);
        // The removed contour still lives, held for a further undo.
        EXPECT_EQ(counter.deaths, 0);
    }
    // Leaving the block destroys the command while its deletion stands, and the contour goes with
    // it, once.
    EXPECT_EQ(counter.deaths, 1);
}

TEST_F(ContourInLayerTest, AnUndoneClearKeepsItsContoursWhenItGoes) {
    AGraphicContour* whole = Add(Square(0, 0, 4));
    DeathCounter counter;
    whole->AddDependent(&counter);
    family->SelectPart(layer, PartOfObject(whole), 0);
    {
        AClearCommand command(layer);
        command.DoIt();
        command.UndoIt();
    }
    // After the undo the contour belongs to the family again, so the command's end must not free
    // it.
    EXPECT_EQ(counter.deaths, 0);
    EXPECT_EQ(family->ContourCount(), 1);
    // The contour outlives the local counter, so it must forget it before the counter goes out of
    // scope.
    whole->RemoveDependent(&counter);
}

// --- Dragging ---

TEST_F(ContourInLayerTest, ASnappedVertexDragUndoneMovesBackByTheSnappedOffset) {
    AGraphicContour* square = Add(Square(0, 0, 10));
    // Part 3 is vertex 2, the corner at (10, 10).
    family->SelectPart(layer, PartOfObject(square), 3);
    std::unique_ptr<ADragSelectInfo> info(family->NewDragInfo(layer, PartOfObject(square), 3, {}));
    auto* drag = dynamic_cast<AContourDragInformation*>(info.get());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetVertexIndex(), 2);
    const ALocalPoint pixels{5, 3};
    // Works out where the vertex should land: its pixel position, shifted by the drag, turned back
    // into real coordinates.
    ALocalPoint target = Pixel(10, 10);
    target.x += pixels.x;
    target.y += pixels.y;
    ARealPoint dropped;
    layer->ScreenToReal(target, dropped);
    // The real offset given is ignored: the vertex lands where it snapped.
    EXPECT_EQ(family->AcceptMove(layer, info.get(), pixels), 1);
    family->MoveBy(layer, info.get(), pixels, ARealPoint(100, 100), 0);
    ASSERT_TRUE(drag->IsSnapped());
    ARealPoint moved;
    square->GetVertex(moved, 2);
    EXPECT_NEAR(moved.x, dropped.x, 1e-9);
    EXPECT_NEAR(moved.y, dropped.y, 1e-9);
    // Undo brings the selection back and moves by the negated snapped
    // offset, whatever offset it is given.
    family->DeselectAll(layer, 0);
    // The first call drops just the vertex; the second deselects the contour.
    family->DeselectAll(layer, 0);
    // The last argument is 1 for an undo. The offset (-42, 17) is deliberately wrong, so reaching
    // (10, 10) again shows that the one kept in the drag information was used.
    family->MoveBy(layer, info.get(), ALocalPoint{-5, -3}, ARealPoint(-42, 17), 1);
    square->GetVertex(moved, 2);
    EXPECT_NEAR(moved.x, 10, 1e-9);
    EXPECT_NEAR(moved.y, 10, 1e-9);
    EXPECT_EQ(Selected(*square), std::vector<int>{2});
}

// The drag starts on one contour but carries each selected one. Unlike a snapped vertex, a whole
// drag follows the real offset given, so the undo has to pass it negated.
TEST_F(ContourInLayerTest, AWholeDragMovesTheSelectedContoursByTheRealOffsetAndBack) {
    AGraphicContour* a = Add(Square(0, 0, 2));
    AGraphicContour* b = Add(Square(5, 0, 2));
    AGraphicContour* still = Add(Square(20, 20, 2));
    family->SelectPart(layer, PartOfObject(a), 0);
    family->SelectPart(layer, PartOfObject(b), 0);
    std::unique_ptr<ADragSelectInfo> info(family->NewDragInfo(layer, PartOfObject(a), 0, {}));
    family->MoveBy(layer, info.get(), {}, ARealPoint(1, 2), 0);
    EXPECT_EQ(Vertices(*a), Vertices(AGraphicContour(Square(1, 2, 2))));
    EXPECT_EQ(Vertices(*b), Vertices(AGraphicContour(Square(6, 2, 2))));
    EXPECT_EQ(Vertices(*still), Vertices(AGraphicContour(Square(20, 20, 2))));
    family->MoveBy(layer, info.get(), {}, ARealPoint(-1, -2), 1);
    EXPECT_EQ(Vertices(*a), Vertices(AGraphicContour(Square(0, 0, 2))));
}

struct RefusedDrag {
    const char* name;
    int part;  // 0: whole, k: vertex k-1 of contour 0
    // In real units; the test turns it into the pixels that AcceptMove takes.
    ARealPoint offset;
    int message;
};

class RefusedDragTest : public ContourInLayerTest, public ::testing::WithParamInterface<RefusedDrag> {};

// Contour 0 is a square (0..4), selected whole or with the dragged vertex;
// a square (10..14) and an open line (0..4 at y = 20) stand by.
TEST_P(RefusedDragTest, ARefusedDragReportsAndLeavesEveryCoordinate) {
    const RefusedDrag& c = GetParam();
    std::vector<AGraphicContour*> contours = {Add(Square(0, 0, 4)), Add(Square(10, 0, 4)),
                                              Add(Line({{0, 20}, {4, 20}}))};
    family->SelectPart(layer, PartOfObject(contours[0]), 0);
    if (c.part > 0) family->SelectPart(layer, PartOfObject(contours[0]), c.part);
    std::vector<std::vector<ARealPoint>> before;
    for (AGraphicContour* contour : contours) before.push_back(Vertices(*contour));
    std::unique_ptr<ADragSelectInfo> info(family->NewDragInfo(layer, PartOfObject(contours[0]), c.part, {}));
    // An offset is no position, so it is converted as the difference of two points, which cancels
    // the drawing's origin and keeps the scale and the turned y axis.
    ALocalPoint to = Pixel(c.offset.x, c.offset.y);
    const ALocalPoint origin = Pixel(0, 0);
    const ALocalPoint pixels{to.x - origin.x, to.y - origin.y};
    // The refusal comes as a raised error, caught here as a record. MoveBy is not called, so the
    // check itself must leave the coordinates alone.
    const kit::ErrorRecord error = streamtest::ErrorOf([&] { family->AcceptMove(layer, info.get(), pixels); });
    EXPECT_EQ(error.severity, 2);
    EXPECT_EQ(error.code, 3002);
    EXPECT_EQ(error.messageId, c.message);
    for (std::size_t i = 0; i < contours.size(); ++i) EXPECT_EQ(Vertices(*contours[i]), before[i]) << i;
    EXPECT_TRUE(family->CheckHierarchy());
}

// Message 3010 goes with meeting another contour, 3011 with a contour crossing itself. Moved by
// (8, 1) the square covers x 8 to 12 and overlaps the one from 10; by (1, 18) its left side x = 1
// crosses the line at y = 20. Part 2 is the corner (4, 0): moved to (2, 6), its edge from (0, 0)
// cuts the top side y = 4 near x = 1.33; moved to (12, 1), it lies inside the second square.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDragTest,
    ::testing::Values(RefusedDrag{"WholeOntoAnother", 0, {8, 1}, 3010},
                      RefusedDrag{"WholeOverAnOpenLine", 0, {1, 18}, 3010},
                      RefusedDrag{"VertexAcrossItsOwnEdge", 2, {-2, 6}, 3011},
                      RefusedDrag{"VertexIntoAnother", 2, {8, 1}, 3010}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

