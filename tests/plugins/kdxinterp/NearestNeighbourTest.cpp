// NN2D: the value of the nearest point, the first of equally near points,
// through the k-d tree exactly as through a scan of every point; and beside
// scipy's griddata(method="nearest") on the same points.
#include "plugins/kdxinterp/ANearestIndex.h"
#include "plugins/kdxinterp/ANearestNeighbour.h"
#include "tests/plugins/kdxinterp/KdxInterpTestSupport.h"
#include "tests/support/NeededTools.h"
#include "tests/support/PythonModule.h"

#include <gtest/gtest.h>


#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

namespace {

using kdx::ANearestIndex;
using kdx::ANearestNeighbour;
using kdxtest::Points;
using kdxtest::RandomPoints;

// The scan in point order: a later point wins only when strictly closer.
std::int32_t ScanNearest(const Points& p, double x, double y) {
    // -1 stands for "no point yet" and is also the answer for an empty set, so a caller that
    // indexes with the result needs at least one point.
    std::int32_t best = -1;
    double bestDistance = 0.0;
    for (std::int32_t i = 0; i < p.Count(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double d = (x - p.x[k]) * (x - p.x[k]) + (y - p.y[k]) * (y - p.y[k]);
        // The test for best < 0 takes point 0 whatever its distance, so the starting 0.0 in
        // bestDistance is never compared. With <= instead of < the last of equally near points
        // would win.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The values differ between tied points, so the value tells which point won. In "same place twice"
// the squared distances from (1, 1) are 32, 0 and 0: point 1 comes first among the zeros and its
// value 4 is expected, not 6. The swapped pair shows that the order of the points decides, not
// their coordinates.
TEST(NearestNeighbour, AnswersTheFirstOfEquallyNearPoints) {
    const struct {
        const char* name;
        Points points;
        double x, y, expected;
    } cases[] = {
        {"two points, midway", {{0, 2}, {0, 0}, {7, 9}}, 1, 0, 7},
        {"two points, midway, given the other way", {{2, 0}, {0, 0}, {9, 7}}, 1, 0, 9},
        {"same place twice", {{5, 1, 1}, {5, 1, 1}, {3, 4, 6}}, 1, 1, 4},
        {"four around the position", {{1, -1, 0, 0}, {0, 0, 1, -1}, {1, 2, 3, 4}}, 0, 0, 1},
        {"strictly nearer wins", {{0, 3}, {0, 0}, {1, 2}}, 2, 0, 2},
        {"one point everywhere", {{3}, {4}, {8}}, -100, 100, 8},
    };
    for (const auto& c : cases) {
        ANearestNeighbour nn(c.points.Count(), c.points.x.data(), c.points.y.data(), c.points.v.data());
        EXPECT_EQ(nn.Evaluate(c.x, c.y), c.expected) << c.name;
    }
}

// A count of zero goes with null arrays, and the answer is checked with isnan because NaN compares
// unequal even to itself. In the second half a finite point exists, but a NaN in the position
// makes its distance NaN, so it must not be answered.
TEST(NearestNeighbour, WithoutPointsOrAtNoPositionTheValueIsNaN) {
    ANearestNeighbour none(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(std::isnan(none.Evaluate(0.0, 0.0)));
    const double x[] = {1.0}, y[] = {1.0}, v[] = {2.0};
    ANearestNeighbour one(1, x, y, v);
    EXPECT_TRUE(std::isnan(one.Evaluate(NAN, 0.0)));
}

// Point 1 is the one point with two finite coordinates, so its value 2 is the answer at both
// positions.
TEST(NearestNeighbour, PointsWithoutFiniteCoordinatesAreNeverNearest) {
    const double x[] = {NAN, 5.0, INFINITY}, y[] = {0.0, 5.0, 0.0}, v[] = {1.0, 2.0, 3.0};
    ANearestNeighbour nn(3, x, y, v);
    EXPECT_EQ(nn.Evaluate(0.0, 0.0), 2.0);
    // At x = 1e300 the squared distance exceeds the largest double and becomes infinity. The
    // finite point must still be found, which a search that waits for a distance below infinity
    // would miss.
    EXPECT_EQ(nn.Evaluate(1e300, 0.0), 2.0);
}

// 10 000 points on a lattice of 30 x 30 places, so that most positions have
// many equally near points; the tree answers as the scan does.
TEST(NearestNeighbour, TheTreeKeepsTheFirstOfTiesAsTheScanDoes) {
    std::mt19937 engine(7);
    std::uniform_int_distribution<int> place(0, 29);
    Points p;
    for (int i = 0; i < 10000; ++i) {
        p.x.push_back(place(engine));
        p.y.push_back(place(engine));
        // The value is the point's number, so Evaluate can be compared directly with the index
        // that ScanNearest returns, and two points at one place stay distinguishable.
        p.v.push_back(i);
    }
    // This index is built to show that the tree accepts thousands of points at shared places and
    // keeps them all; the positions below are answered by nn.
    ANearestIndex<double> index;
    index.Build(p.Count(), p.x.data(), p.y.data());
    ASSERT_TRUE(index.IsValid());
    ASSERT_EQ(index.Size(), 10000);
    ANearestNeighbour nn(p.Count(), p.x.data(), p.y.data(), p.v.data());
    // Halved, these give -1 to 31 in steps of 0.5 around a lattice of 0 to 29. At (0.5, 0.5) four
    // places are equally near. Such coordinates and their squares are exact in binary, so the ties
    // are exact too.
    std::uniform_int_distribution<int> half(-2, 62);
    for (int q = 0; q < 2000; ++q) {
        // Positions on the lattice, midway between lattice places and beyond.
        const double x = half(engine) * 0.5, y = half(engine) * 0.5;
        EXPECT_EQ(nn.Evaluate(x, y), ScanNearest(p, x, y)) << x << ", " << y;
    }
}

TEST(NearestNeighbour, TheTreeAnswersAsTheScanOnRandomPoints) {
    const Points p = RandomPoints(10000, 1000.0, 11);
    // Less 100, the positions cover -100 to 1100, a margin of 100 on each side of the points, so
    // searches also start from outside the tree's area.
    const Points q = RandomPoints(5000, 1200.0, 12);
    ANearestNeighbour nn(p.Count(), p.x.data(), p.y.data(), p.v.data());
    for (std::int32_t i = 0; i < q.Count(); ++i) {
        const double x = q.x[static_cast<std::size_t>(i)] - 100.0, y = q.y[static_cast<std::size_t>(i)] - 100.0;
        ASSERT_EQ(nn.Evaluate(x, y), p.v[static_cast<std::size_t>(ScanNearest(p, x, y))]) << x << ", " << y;
    }
}

// The optional third argument is the number of a point to leave out. Points 1 and 2 share (1, 0):
// without it point 1 wins as the first, and leaving out 1 gives its twin 2. From the origin,
// leaving out point 0 gives point 1 at distance 1.
TEST(NearestNeighbour, TheIndexSkipsThePointAskedToSkip) {
    const double x[] = {0.0, 1.0, 1.0, 5.0}, y[] = {0.0, 0.0, 0.0, 0.0};
    ANearestIndex<double> index;
    index.Build(4, x, y);
    EXPECT_EQ(index.Nearest(1.0, 0.0).index, 1);
    EXPECT_EQ(index.Nearest(1.0, 0.0, 1).index, 2);
    EXPECT_EQ(index.Nearest(0.0, 0.0, 0).index, 1);
    EXPECT_EQ(index.Nearest(0.0, 0.0, 0).distance, 1.0);
}

void WriteDoubles(const std::filesystem::path& file, const std::vector<double>& values) {
    // The file holds bare 8-byte doubles in the machine's byte order, without a count. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // Python script is started.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 8));
}

// 10 000 points and 100 000 positions: scipy's nearest point is ours, or
// exactly as near.
TEST(NearestNeighbour, AnswersAsScipyGriddataNearest) {
    const std::string python = testsupport::PythonWithModule("scipy.interpolate");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with scipy (scripts/install-deps installs python3-scipy)";
    const Points p = RandomPoints(10000, 1000.0, 21);
    Points q = RandomPoints(100000, 1100.0, 22);
    std::vector<double> index(p.x.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<double>(i);

    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "kdxinterp-scipy";
    // Clearing the folder first keeps a nearest.bin of an earlier run from being taken for this
    // run's answer.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteDoubles(folder / "px.bin", p.x);
    WriteDoubles(folder / "py.bin", p.y);
    WriteDoubles(folder / "qx.bin", q.x);
    WriteDoubles(folder / "qy.bin", q.y);
    const std::string command = python + " " + VELMO_SOURCE_DIR "/tests/plugins/kdxinterp/griddata_nearest.py " +
                                folder.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<double> theirs(q.x.size());
    std::ifstream(folder / "nearest.bin", std::ios::binary)
        .read(reinterpret_cast<char*>(theirs.data()), static_cast<std::streamsize>(theirs.size() * 8));

    // The values are the point numbers, so that a tie can be told.
    ANearestNeighbour nn(p.Count(), p.x.data(), p.y.data(), index.data());
    int ties = 0;
    for (std::size_t k = 0; k < q.x.size(); ++k) {
        const double ours = nn.Evaluate(q.x[k], q.y[k]);
        if (ours == theirs[k]) continue;
        // The number comes from another program, so its range is checked before it is converted
        // and used as an index into p.
        ASSERT_TRUE(theirs[k] >= 0 && theirs[k] < 10000) << k;
        const auto a = static_cast<std::size_t>(ours), b = static_cast<std::size_t>(theirs[k]);
        const double da = std::hypot(q.x[k] - p.x[a], q.y[k] - p.y[a]);
        const double db = std::hypot(q.x[k] - p.x[b], q.y[k] - p.y[b]);
        // A different point is accepted when both are equally far to within a relative 1e-12, the
        // room left for rounding in the two searches.
        EXPECT_NEAR(da, db, 1e-12 * db) << "position " << k;
        ++ties;
    }
    // Points with random real coordinates hardly ever tie, so ten or more differing answers would
    // point to a systematic difference.
    EXPECT_LT(ties, 10);
    std::filesystem::remove_all(folder);
}

}  // namespace
