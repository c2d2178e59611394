/*
 * Checks a single contour: which vertices are selected, how selection survives turning and
 * deletion, and how the contour is written and read. A closed contour stores its first point again
 * at the end, so a square has five stored vertices and indices 0 and 4 are one corner. Selection
 * marks keep both in step, and runs, deletions and counts all depend on that. Selection belongs to
 * the object in memory and is not part of the stream body.
 */
#include "infolayers/AGraphicContour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "expression/AExpression.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AGraphicContourFamily.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"

using contourtest::Selected;
using contourtest::Square;
using contourtest::Vertices;

namespace {

TEST(AGraphicContourTest, TheClosingVertexIsVertexZero) {
    AGraphicContour square(Square(0, 0, 1));
    square.SelectVertex(0);
    EXPECT_EQ(Selected(square), (std::vector<int>{0, 4}));
    // Toggling through the closing index 4 has no effect. Toggling index 0 flips the mark on both
    // ends.
    square.ToggleVertex(4);
    EXPECT_EQ(Selected(square), (std::vector<int>{0, 4}));
    square.ToggleVertex(0);
    EXPECT_EQ(Selected(square), (std::vector<int>{}));
    // Marks beyond the end read as unselected.
    EXPECT_EQ(square.IsVertexSelected(9), 0);
}

TEST(AGraphicContourTest, ARunAcrossTheClosingVertexCountsOnceAndStartsBeforeIt) {
    AGraphicContour square(Square(0, 0, 1));
    for (int i : {0, 1, 3}) square.SelectVertex(i);
    EXPECT_EQ(square.CountSelectedRuns(), 1);
    // The marks are on 0, 1, 3 and 4. The run starts at 3, passes the closing corner and ends at
    // 1, and the shared corner comes out once: (0, 1), (0, 0), (1, 0).
    const APolygon run = square.ExtractSelectedRun(0);
    ASSERT_EQ(run.VertexCount(), 3);
    EXPECT_EQ(run.GetVertex(0), ARealPoint(0, 1));
    EXPECT_EQ(run.GetVertex(1), ARealPoint(0, 0));
    EXPECT_EQ(run.GetVertex(2), ARealPoint(1, 0));
    // Runs after the wrapped one count from the start.
    AGraphicContour hexagon(APolygon{{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}, {-1, 1}, {0, 0}});
    for (int i : {0, 3}) hexagon.SelectVertex(i);
    EXPECT_EQ(hexagon.CountSelectedRuns(), 2);
    // Run 0 is the corner shared by indices 0 and 6, so run 1 is vertex 3 at (2, 2).
    EXPECT_EQ(hexagon.ExtractSelectedRun(1).GetVertex(0), ARealPoint(2, 2));
    hexagon.SelectAllVertices();
    EXPECT_EQ(hexagon.CountSelectedRuns(), 1);
}

TEST(AGraphicContourTest, TurningRoundKeepsTheSamePointsSelected) {
    // A clockwise copy of the square, with (1, 0) and (1, 1) selected.
    AGraphicContour clockwise(APolygon{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
    clockwise.SelectVertex(2);
    clockwise.SelectVertex(3);
    // Reversal sends stored index i to 4 - i, so the marks on 2 and 3 must move to 2 and 1. Left
    // where they were, they would select (0, 1) in place of (1, 0).
    ASSERT_TRUE(clockwise.MakeCounterClockwise());
    std::vector<ARealPoint> points;
    for (int i : Selected(clockwise)) points.push_back(Vertices(clockwise)[static_cast<std::size_t>(i)]);
    EXPECT_EQ(points, (std::vector<ARealPoint>{{1, 0}, {1, 1}}));
}

TEST(AGraphicContourTest, APolygonSelectsTheVerticesStrictlyInsideIt) {
    AGraphicContour square(Square(0, 0, 2));
    // Holds (0, 0) inside and has (2, 0) on its edge.
    const APolygon lasso{{-1, -1}, {2, -1}, {2, 1}, {-1, 1}, {-1, -1}};
    square.SelectInPolygon(nullptr, {}, lasso, {}, {}, 0, nullptr);
    EXPECT_EQ(Selected(square), (std::vector<int>{0, 4}));
    square.SelectVertex(2);
    // This square spans 1.5 to 2.5 and holds only vertex 2 at (2, 2). With the flag at 1 the
    // vertex loses its mark, while marks outside the polygon stay.
    square.SelectInPolygon(nullptr, {}, Square(1.5, 1.5, 1), {}, {}, 1, nullptr);
    EXPECT_EQ(Selected(square), (std::vector<int>{0, 4}));
}

struct DeletionCase {
    const char* name;
    std::vector<int> removed;
    // Counts stored vertices, including the repeated closing one. Removing one corner of the
    // square leaves 4: three corners and the closure.
    int storedLeft;
    bool closed;
    bool point;
};

class DeleteSelectedVerticesTest : public ::testing::TestWithParam<DeletionCase> {};

// Removing corner 0 must also replace the closing copy, so the contour closes on its new first
// vertex. With two corners left the closure goes and 2 are stored; with one left the contour is a
// point.
TEST_P(DeleteSelectedVerticesTest, AClosedSquareKeepsOrLosesItsClosure) {
    const DeletionCase& c = GetParam();
    AGraphicContour square(Square(0, 0, 1));
    for (int i : c.removed) square.SelectVertex(i);
    square.DeleteSelectedVertices();
    EXPECT_EQ(square.VertexCount(), c.storedLeft);
    EXPECT_EQ(square.IsClosed(), c.closed);
    EXPECT_EQ(square.IsPoint(), c.point);
    EXPECT_EQ(square.HasSelectedVertices(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteSelectedVerticesTest,
                         ::testing::Values(DeletionCase{"LeavingV0AndV3", {1, 2}, 2, false, false},
                                           DeletionCase{"LeavingV0", {1, 2, 3}, 1, false, true},
                                           DeletionCase{"RemovingV0", {0}, 4, true, false},
                                           DeletionCase{"RemovingV1", {1}, 4, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AGraphicContourTest, ABodyRoundTripsByteForByte) {
    AGraphicContour contour(APolygon{{0.1, 0.2}, {3, 4}});
    // The quotation marks in the name must survive the text form, just as 0.1 and 0.2 must come
    // back as exactly the same doubles.
    contour.SetName("well \"A\"");
    contour.SetVisible(0);
    contour.SelectVertex(1);
    const std::string body = contourtest::BodyOf(contour);
    AGraphicContour back;
    contourtest::ReadBody(body, back);
    EXPECT_EQ(Vertices(back), Vertices(contour));
    EXPECT_EQ(back.GetName(), contour.GetName());
    EXPECT_EQ(back.IsVisible(), 0);
    EXPECT_EQ(back.HasSelectedVertices(), 0);
    // The copy has lost its selection and still writes identical bytes, which shows that the marks
    // never enter the body.
    EXPECT_EQ(contourtest::BodyOf(back), body);
}

struct OldBodyCase {
    int version;
    bool named;
    int visible;
};

// Files before version 29 kept no visibility: their contours read visible.
// (Files without names, version 1, are older than any file the program
// still reads.)
TEST(AGraphicContourTest, OldStreamsReadVisible) {
    // Both cases write the same fields. The version in the header alone decides whether the
    // contour reads as visible or hidden.
    for (const OldBodyCase& c : {OldBodyCase{28, true, 1}, OldBodyCase{29, true, 0}}) {
        SCOPED_TRACE(c.version);
        contourtest::RawObject raw("gctr", [&](AStream& out) {
            out.WriteInt(1);
            out.WriteDouble(1.5);
            out.WriteDouble(-2);
            out.WriteLong(0);
            if (c.named) out.WriteString("n");
        });
        MemoryFile file(streamtest::Header(c.version) + contourtest::BodyOf(raw));
        AGraphicContour back;
        // A name set beforehand shows that reading replaces what the object held.
        back.SetName("old");
        streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObject(in, back); });
        EXPECT_EQ(Vertices(back), (std::vector<ARealPoint>{{1.5, -2}}));
        EXPECT_EQ(back.GetName(), c.named ? "n" : "");
        EXPECT_EQ(back.IsVisible(), c.visible);
    }
}

}  // namespace
