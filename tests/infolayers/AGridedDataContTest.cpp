// The gridded container itself: reading a grid layer's block values, the
// triangles of its cells, moving, scaling and turning it, and its stream
// body of every version.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "infolayers/AGridedDataCont.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/infolayers/DataContainerFixture.h"
#include "tests/infolayers/GridDouble.h"

namespace {

// Supplies one container and a way to fill it with recognisable values; the layer comes from the
// base fixture.
class GridedContTest : public datatest::DataContainerTest {
protected:
    // A grid of the given offsets with one parameter whose value at (r, c)
    // is 10 r + c, at the origin and angle given.
    void Fill(const std::vector<double>& rows, const std::vector<double>& columns, ARealPoint origin = {},
              double angle = 0.0) {
        std::vector<double> values;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Values run row by row, columns fastest. With three columns, index 4 is row 1, column
            // 1 and holds 11.
            for (std::size_t c = 0; c < columns.size(); ++c) values.push_back(10.0 * r + c);
        }
        container.SetPlacement(origin, angle);
        container.SetGrid(layer, rows, columns, {values}, nullptr);
    }

    // Returns copies in the container's point order, so positions taken before a transform can be
    // matched by index with those after it.
    std::vector<ARealPoint> Points() const {
        std::vector<ARealPoint> points;
        for (std::int32_t i = 0; i < container.CountPoints(); ++i) points.push_back(container.PointAt(i));
        return points;
    }

    AGridedDataCont container;
};

TEST_F(GridedContTest, BlockValuesWithoutCentresAreTheMeansOfTheTouchingBlocks) {
    datatest::FixedGrid grid;
    grid.rows = {0.0, 10.0, 20.0};
    grid.columns = {0.0, 10.0, 20.0};
    // Blocks (column, row): (1, 1) 1, (2, 1) 2, (1, 2) 4, (2, 2) 8.
    grid.value = [](std::int32_t c, std::int32_t r) { return c == 1 ? (r == 1 ? 1.0 : 4.0) : (r == 1 ? 2.0 : 8.0); };
    // The last argument 0 puts points on the block edges, so two by two blocks give three by three
    // points. With 1, the tests below, the points sit at the block centres.
    container.ReadFromGrid(layer, grid, {nullptr}, 0);
    container.AttachToLayer(layer);
    ASSERT_EQ(container.CountPoints(), 9);
    // A corner point touches one block, a side point two and the middle point four. Point 1 is (1
    // + 2) / 2 = 1.5, point 3 is (1 + 4) / 2 = 2.5 and point 4 is (1 + 2 + 4 + 8) / 4 = 3.75.
    const std::vector<double> expected = {1, 1.5, 2, 2.5, 3.75, 5, 4, 6, 8};
    for (std::int32_t i = 0; i < 9; ++i) EXPECT_EQ(container.GetValue(0, i), expected[static_cast<std::size_t>(i)]);
    EXPECT_EQ(container.PointAt(4), ARealPoint(110.0, 210.0));
}

TEST_F(GridedContTest, BlockCentresTakeTheBlockValues) {
    datatest::FixedGrid grid;
    grid.rows = {0.0, 10.0, 20.0};
    grid.columns = {0.0, 10.0, 30.0};
    grid.angle = 0.5;
    container.ReadFromGrid(layer, grid, {nullptr, nullptr}, 1);
    container.AttachToLayer(layer);
    EXPECT_EQ(container.GetRowCount(), 2);
    EXPECT_EQ(container.GetColumnCount(), 2);
    // The centres lie halfway between neighbouring edges: (0 + 10) / 2 = 5 and (10 + 30) / 2 = 20.
    // Uneven blocks therefore give uneven offsets.
    EXPECT_EQ(container.ColumnOffsets(), (std::vector<double>{5.0, 20.0}));
    EXPECT_EQ(container.CountValueArrays(), 2);
    // Row r, column c is block (c + 1, r + 1).
    EXPECT_EQ(container.GetValueAtRowColumn(1, 1, 0), 12.0);
    EXPECT_EQ(container.GetValueAtRowColumn(0, 0, 1), 21.0);
    EXPECT_EQ(container.GetAngle(), 0.5);
}

TEST_F(GridedContTest, AGridOfCentreLinesGivesTheValueAtEachNode) {
    datatest::FixedGrid grid;
    grid.edges = false;
    // Centres are asked for, but a grid without block edges keeps its nodes as they are. Row 2,
    // column 1 is node (2, 3), hence 23.
    container.ReadFromGrid(layer, grid, {nullptr}, 1);
    EXPECT_EQ(container.GetRowCount(), 3);
    EXPECT_EQ(container.GetValueAtRowColumn(0, 2, 1), 23.0);
}

TEST_F(GridedContTest, EachCellGivesTwoTrianglesSharingItsRisingDiagonal) {
    Fill({0.0, 1.0, 2.0}, {0.0, 1.0, 2.0, 3.0});
    XTopologyHandler& topology = layer->Topology();
    // Three rows by four columns make 2 * 3 = 6 cells, and each cell gives two triangles.
    ASSERT_EQ(topology.TriangleCount(), 12);
    auto corners = [&](std::int32_t t) {
        return std::vector<std::int32_t>{topology.TriangleVertex(t, 0), topology.TriangleVertex(t, 1),
                                         topology.TriangleVertex(t, 2)};
    };
    // The first cell, then the cell of row 1 to 2 and columns 2 to 3.
    EXPECT_EQ(corners(0), (std::vector<std::int32_t>{0, 5, 4}));
    EXPECT_EQ(corners(1), (std::vector<std::int32_t>{1, 5, 0}));
    EXPECT_EQ(corners(10), (std::vector<std::int32_t>{6, 11, 10}));
    EXPECT_EQ(corners(11), (std::vector<std::int32_t>{7, 11, 6}));
    EXPECT_NEAR(ValueAt(container, 0, 1.0, 1.0), 11.0, 1e-9);
}

TEST_F(GridedContTest, MovingScalingAndTurningMoveEveryPointAsTheMatrixDoes) {
    Fill({0.0, 2.0, 5.0}, {0.0, 1.0, 4.0, 4.5}, {3.0, -7.0}, 0.3);
    const std::vector<ARealPoint> before = Points();
    AXformMatrix scale, turn, move;
    scale.SetScaling(2.0, 2.0, 1.0);
    turn.SetRotationZ(std::numbers::pi / 6.0);
    move.SetTranslationTo(12.5, -4.0, 0.0);
    // The scale is the same on both axes, so rows and columns stay at right angles and the result
    // can still be held as an origin, an angle and offsets.
    const AXformMatrix matrix = scale.Multiply(turn).Multiply(move);
    ARealRect bounds;
    EXPECT_EQ(container.Transform(matrix, 0, bounds), 1);
    const std::vector<ARealPoint> after = Points();
    // A negative size marks the rectangle as empty. Starting from a real point at (0, 0) would
    // pull that point into the bounds, although the moved grid lies well away from it.
    ARealRect around(0.0, 0.0, -1.0, -1.0);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The expected position is the old point put through the matrix directly, independent of
        // how the container updates its placement and offsets.
        const AHomogeneousPoint expected =
            AHomogeneousPoint::AHomogeneousPointXY(before[i].x, before[i].y).Transformed(matrix);
        EXPECT_NEAR(after[i].x, expected.x, 1e-9) << i;
        EXPECT_NEAR(after[i].y, expected.y, 1e-9) << i;
        around.IncludePoint(after[i]);
    }
    EXPECT_NEAR(bounds.x, around.x, 1e-9);
    EXPECT_NEAR(bounds.width, around.width, 1e-9);
}

// With one row, or one column, there is no second line from which to take a spacing in that
// direction. The lone offset must stay exactly 0, while the three points still turn about (0, 0).
TEST_F(GridedContTest, ASingleRowOrColumnKeepsItsOffsetsWhenTransformed) {
    for (const bool row : {true, false}) {
        AGridedDataCont single;
        std::vector<double> values{1.0, 2.0, 3.0};
        single.SetGrid(layer, row ? std::vector<double>{0.0} : std::vector<double>{0.0, 1.0, 3.0},
                       row ? std::vector<double>{0.0, 1.0, 3.0} : std::vector<double>{0.0}, {values}, nullptr);
        const std::vector<ARealPoint> before = {single.PointAt(0), single.PointAt(1), single.PointAt(2)};
        AXformMatrix turn;
        turn.SetRotationZ(0.4);
        ARealRect bounds;
        single.Transform(turn, 0, bounds);
        for (std::int32_t i = 0; i < 3; ++i) {
            const AHomogeneousPoint expected =
                AHomogeneousPoint::AHomogeneousPointXY(before[static_cast<std::size_t>(i)].x,
                                                       before[static_cast<std::size_t>(i)].y)
                    .Transformed(turn);
            EXPECT_NEAR(single.PointAt(i).x, expected.x, 1e-9);
            EXPECT_NEAR(single.PointAt(i).y, expected.y, 1e-9);
        }
        EXPECT_EQ((row ? single.RowOffsets() : single.ColumnOffsets()), std::vector<double>{0.0});
    }
}

// --- Stream ---

std::string Written(AGridedDataCont& container) {
    // The result is the whole file, stream header included, which is the form ReadInto expects.
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObject(out, container); });
    return file.bytes;
}

void ReadInto(const std::string& bytes, AGridedDataCont& container) {
    MemoryFile file(bytes);
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObject(in, container); });
}

TEST_F(GridedContTest, TheBodyRoundTripsByteForByte) {
    Fill({0.0, 2.0, 5.0}, {0.0, 1.5}, {3.0, -7.0}, 0.3);
    const std::string bytes = Written(container);
    AGridedDataCont read;
    ReadInto(bytes, read);
    read.AttachToLayer(layer);
    EXPECT_EQ(read.RowOffsets(), container.RowOffsets());
    EXPECT_EQ(read.GetOrigin(), ARealPoint(3.0, -7.0));
    EXPECT_EQ(read.GetAngle(), 0.3);
    EXPECT_EQ(read.GetValueAtRowColumn(0, 2, 1), 21.0);
    // Attaching the copy to a layer after reading does not alter what it writes.
    EXPECT_EQ(Written(read), bytes);
}

// A "GrDC" body of the version: one value array of rows × columns ones,
// then the counts and the version's fields.
std::string OldBody(int version, std::int32_t rows, std::int32_t columns, const std::vector<double>& fields) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        out.WriteTag(AStreamTag("GrDC"));
        out.WriteLong(1);
        // The value count must equal rows times columns, or the reader refuses the body.
        out.WriteLong(rows * columns);
        for (std::int32_t i = 0; i < rows * columns; ++i) out.WriteDouble(1.0);
        out.WriteInt(1).WriteInt(rows).WriteInt(columns);
        for (double field : fields) out.WriteDouble(field);
        out.WriteChar('*');
    });
    const std::string text = std::to_string(version);
    // The header begins with the version in digits. Overwriting them in place works because the
    // numbers used here have two digits, like the one they replace.
    file.bytes.replace(0, text.size(), text);
    return file.bytes;
}

TEST_F(GridedContTest, BodiesBefore32SpreadTheCornersEvenly) {
    // Corners A, B, C, D: columns from 10 to 40, rows from 5 to 25.
    AGridedDataCont read;
    // The fields are first x, first y, last x and last y. Four columns give a step of (40 - 10) /
    // 3 = 10 and three rows give (25 - 5) / 2 = 10.
    ReadInto(OldBody(31, 3, 4, {10.0, 5.0, 40.0, 25.0}), read);
    EXPECT_EQ(read.GetOrigin(), ARealPoint(10.0, 5.0));
    EXPECT_EQ(read.ColumnOffsets(), (std::vector<double>{0.0, 10.0, 20.0, 30.0}));
    EXPECT_EQ(read.RowOffsets(), (std::vector<double>{0.0, 10.0, 20.0}));
    EXPECT_EQ(read.GetAngle(), 0.0);
}

TEST_F(GridedContTest, BodiesBefore61TakeTheOriginFromTheFirstOffsets) {
    AGridedDataCont read;
    // Row offsets come first, then column offsets, as absolute positions. The first of each
    // becomes the origin, x = 1 and y = 7, and is subtracted from its list: 7, 9 turns into 0, 2
    // and 1, 4 into 0, 3.
    ReadInto(OldBody(60, 2, 2, {7.0, 9.0, 1.0, 4.0}), read);
    EXPECT_EQ(read.GetOrigin(), ARealPoint(1.0, 7.0));
    EXPECT_EQ(read.RowOffsets(), (std::vector<double>{0.0, 2.0}));
    EXPECT_EQ(read.ColumnOffsets(), (std::vector<double>{0.0, 3.0}));
    // One row and one column: no step.
    AGridedDataCont single;
    // The count less one would be a zero divisor here, so the single point stays at the first
    // corner.
    ReadInto(OldBody(31, 1, 1, {10.0, 5.0, 40.0, 25.0}), single);
    EXPECT_EQ(single.GetOrigin(), ARealPoint(10.0, 5.0));
    EXPECT_EQ(single.PointAt(0), ARealPoint(10.0, 5.0));
}

TEST_F(GridedContTest, ValuesThatDoNotFillTheGridAreABadFile) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        out.WriteTag(AStreamTag("GrDC"));
        // Two values are stored while the counts that follow describe a three by three grid, which
        // needs nine.
        out.WriteLong(1).WriteLong(2).WriteDouble(1.0).WriteDouble(2.0);
        out.WriteInt(1).WriteInt(3).WriteInt(3);
    });
    AGridedDataCont read;
    streamtest::ExpectRefused(streamtest::ErrorOf([&] { ReadInto(file.bytes, read); }), "Bad file format.");
}

}  // namespace
