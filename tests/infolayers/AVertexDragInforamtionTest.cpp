/*
 * Checks which moves of a contour vertex are accepted and what a drag leaves behind. A
 * parameterized test asks Validate about one offset per case and compares vertices, selection
 * marks and nesting with their state before the call. A second test carries moves out and back
 * with MoveObjects, and reads the neighbours that the drag record finds on closed and open
 * contours.
 */
#include "infolayers/AVertexDragInforamtion.h"

#include <gtest/gtest.h>

#include <string>

#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/core/err.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"

using contourtest::Line;
using contourtest::NewContour;
using contourtest::Square;
using contourtest::Vertices;

namespace {

struct DragCase {
    const char* name;
    int vertex;
    // Added to the vertex's present position: a distance, not a target.
    ARealPoint offset;
    int message;  // 0: accepted
};

class VertexDragTest : public ::testing::TestWithParam<DragCase> {};

// A square (0..4) with vertex 1 nudged off its grid, a square beside it
// (above it, 0..2 by 6..8) and an open line (10..11) to its right.
TEST_P(VertexDragTest, ARefusedMoveLeavesEveryCoordinateAsItWas) {
    const DragCase& c = GetParam();
    AGraphicContourFamily family(nullptr, 0);
    AGraphicContour* square = NewContour(APolygon{{0, 0}, {4.1, 0.3}, {4, 4}, {0, 4}, {0, 0}});
    family.AddLayerContour(nullptr, square, true);
    family.AddLayerContour(nullptr, NewContour(Square(0, 6, 2)), true);
    family.AddLayerContour(nullptr, NewContour(Line({{10, 1}, {11, 1}})), true);
    // A selected vertex gives the marks something to lose should Validate disturb them.
    square->SelectVertex(2);
    const auto before = Vertices(*square);
    const std::string marks = square->GetSelectionMarks();
    AVertexDragInforamtion drag(square, c.vertex, &family);
    if (c.message == 0) {
        EXPECT_EQ(drag.Validate(c.offset), 1);
    } else {
        // A refusal comes out of Validate as an error record; severity and code are the same for
        // each reason, and messageId tells them apart.
        const kit::ErrorRecord error = streamtest::ErrorOf([&] { drag.Validate(c.offset); });
        EXPECT_EQ(error.severity, 2);
        EXPECT_EQ(error.code, 3002);
        EXPECT_EQ(error.messageId, c.message);
    }
    EXPECT_EQ(Vertices(*square), before);
    EXPECT_EQ(square->GetSelectionMarks(), marks);
    EXPECT_TRUE(family.CheckHierarchy());
    EXPECT_EQ(family.NestingIsValid(), 1);
}

// The offsets take vertex 2 from (4,4) to (2,-2), where its side to (0,4) cuts the bottom side; to
// (1,7), inside the square above; and to (13,1.1), where the new sides pass below and above the
// open line without touching it. Vertex 0 goes to (5.1,2.3), so its side from (0,4) cuts the right
// side.
INSTANTIATE_TEST_SUITE_P(
    Cases, VertexDragTest,
    ::testing::Values(DragCase{"Accepted", 2, {0.1, 0.2}, 0}, DragCase{"CrossingItself", 2, {-2, -6}, 3011},
                      DragCase{"CrossingAnother", 2, {-3, 3}, 3010}, DragCase{"EnclosingAnOpenLine", 2, {9, -2.9}, 3012},
                      DragCase{"VertexZeroCrossingItself", 0, {5.1, 2.3}, 3011}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VertexDragRecordTest, VertexZeroOfAClosedContourMovesTheLastToo) {
    AGraphicContourFamily family(nullptr, 0);
    AGraphicContour* square = NewContour(Square(0, 0, 4));
    family.AddLayerContour(nullptr, square, true);
    AVertexDragInforamtion drag(square, 0, &family);
    // Vertex 4 repeats vertex 0, so the neighbour before vertex 0 is 3.
    EXPECT_EQ(drag.GetPrevious(), 3);
    EXPECT_EQ(drag.GetNext(), 1);
    drag.MoveObjects(nullptr, {}, ARealPoint(0.1, 0.2), 0);
    EXPECT_EQ(Vertices(*square).front(), ARealPoint(0.1, 0.2));
    EXPECT_EQ(Vertices(*square).back(), ARealPoint(0.1, 0.2));
    EXPECT_TRUE(square->IsClosed());
    // Undoing puts the vertices back exactly, not by subtraction.
    drag.MoveObjects(nullptr, {}, ARealPoint(-0.1, -0.2), 1);
    EXPECT_EQ(Vertices(*square), Vertices(AGraphicContour(Square(0, 0, 4))));
    // An open line's ends have one neighbour each.
    AGraphicContour* line = NewContour(Line({{10, 0}, {11, 0}, {12, 0}}));
    family.AddLayerContour(nullptr, line, true);
    AVertexDragInforamtion first(line, 0, &family), last(line, 2, &family);
    EXPECT_EQ(first.GetPrevious(), -1);
    EXPECT_EQ(last.GetNext(), -1);
}

}  // namespace
