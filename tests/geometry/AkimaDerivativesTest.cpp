#include "geometry/AkimaDerivatives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ints = std::vector<std::int32_t>;

struct ClosestCase {
    const char* name;
    std::vector<double> x, y;
    std::int32_t ncp;
    Ints firstLists;  // the lists of the first nodes, or {0} for a failure
};

class FindClosestNodesTest : public testing::TestWithParam<ClosestCase> {};

TEST_P(FindClosestNodesTest, KeepsThePublishedOrder) {
    const ClosestCase& c = GetParam();
    const auto n = static_cast<std::int32_t>(c.x.size());
    Ints ipc(static_cast<std::size_t>(n * c.ncp), -7);
    FindClosestNodes(n, c.x.data(), c.y.data(), c.ncp, ipc.data());
    EXPECT_EQ(Ints(ipc.begin(), ipc.begin() + static_cast<std::ptrdiff_t>(c.firstLists.size())), c.firstLists);
}

void PrintTo(const ClosestCase& c, std::ostream* os) { *os << c.name; }

std::string ClosestCaseName(const testing::TestParamInfo<ClosestCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, FindClosestNodesTest,
    testing::Values(
        // Node 1 starts with 2, 3, 4; 5 takes the farthest's slot (2's),
        // then 6 takes it again.  Node 2 starts with 1, 3, 4; 5 takes 1's
        // slot, and 6 is not closer than the farthest left.
        ClosestCase{"CloserNodeTakesTheFarthestSlot",
                    {0, 5, 1, 2, 3, 0.5},
                    {0, 0, 1, 2, 3, 0.2},
                    3,
                    {6, 3, 4, 5, 3, 4}},
        // Six nodes at distance 5 from node 1: the first three by index
        // stay, equal ones do not replace them.
        ClosestCase{"TiesKeepTheFirstByIndex", {0, 3, 4, -3, 5, 0, -5}, {0, 4, 3, 4, 0, 5, 0}, 3, {2, 3, 4}},
        // The four closest nodes of node 1 lie on its line: the farthest
        // gives way to the closest node off the line.
        ClosestCase{"CollinearNeighbours", {0, 1, 2, 3, 4, 5, 2}, {0, 0, 0, 0, 0, 0, 10}, 4, {2, 3, 4, 7}},
        ClosestCase{"AllCollinear", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 3, {0}},
        ClosestCase{"TooManyWanted", {0, 1, 0}, {0, 0, 1}, 3, {0}},
        ClosestCase{"OneNode", {0}, {0}, 1, {0}}),
    ClosestCaseName);

TEST(FindClosestNodesTest, WritesNothingWithoutRoom) {
    // No nodes, or no closest nodes wanted: the lists are left as they were
    // (and a null list is never touched).
    const double x[] = {0, 1, 0};
    const double y[] = {0, 0, 1};
    for (const auto& [n, ncp] : {std::pair<std::int32_t, std::int32_t>{0, 4}, {3, 0}, {-1, 2}, {3, -1}}) {
        std::vector<std::int32_t> lists(12, -7);
        FindClosestNodes(n, x, y, ncp, lists.data());
        EXPECT_EQ(lists, std::vector<std::int32_t>(12, -7)) << n << " nodes, " << ncp << " wanted";
        FindClosestNodes(n, x, y, ncp, nullptr);
    }
}

// Node sets full of ties: equal distances, coincident nodes, rows of
// collinear nodes, and orders that make many replacements (by x, by rows)
// or few (random).
struct NodeSetCase {
    const char* name;
    std::vector<double> (*make)(std::mt19937_64& engine);  // x0, y0, x1, y1, ...
    int rounds = 3;
    std::vector<std::int32_t> ncps = {1, 3, 4, 9, kMaxClosestNodes};
};

std::vector<double> FullLatticeByX(std::mt19937_64&) {
    std::vector<double> xy;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 15; ++j) {
            xy.push_back(i * 0.1);
            xy.push_back(j * 0.1);
        }
    }
    return xy;
}

std::vector<double> Shuffled(std::vector<double> xy, std::mt19937_64& engine) {
    for (std::size_t k = xy.size() / 2; k > 1; --k) {
        const std::size_t other = std::uniform_int_distribution<std::size_t>(0, k - 1)(engine);
        std::swap(xy[2 * (k - 1)], xy[2 * other]);
        std::swap(xy[2 * (k - 1) + 1], xy[2 * other + 1]);
    }
    return xy;
}

std::vector<double> LatticeSample(std::mt19937_64& engine) {
    // 300 of the integer points of a 20 × 20 square, in random order.
    std::vector<double> xy;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            xy.push_back(i);
            xy.push_back(j);
        }
    }
    xy = Shuffled(xy, engine);
    xy.resize(600);
    return xy;
}

std::vector<double> FullLatticeShuffled(std::mt19937_64& engine) { return Shuffled(FullLatticeByX(engine), engine); }

std::vector<double> SurveyLines(std::mt19937_64& engine) {
    // Three rows of nodes one apart, 40 apart from row to row: every node's
    // closest ones are collinear with it.
    std::vector<double> xy;
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 60; ++k) {
            xy.push_back(k);
            xy.push_back(40.0 * row);
        }
    }
    return Shuffled(xy, engine);
}

std::vector<double> RingsAndCentres(std::mt19937_64& engine) {
    // Nodes on circles of integer radius around lattice centres (Pythagorean
    // distances tie exactly), in random order.
    const int offsets[][2] = {{3, 4}, {4, 3}, {-3, 4}, {-4, -3}, {5, 0}, {0, -5}, {0, 5}, {-5, 0}, {4, -3}, {3, -4}};
    std::vector<double> xy;
    for (int cx = 0; cx < 4; ++cx) {
        for (int cy = 0; cy < 4; ++cy) {
            xy.push_back(20.0 * cx);
            xy.push_back(20.0 * cy);
            for (const auto& o : offsets) {
                xy.push_back(20.0 * cx + o[0]);
                xy.push_back(20.0 * cy + o[1]);
            }
        }
    }
    return Shuffled(xy, engine);
}

// The points by x (then y), as x0, y0, x1, y1, ...
std::vector<double> SortedByX(std::vector<std::pair<double, double>> points) {
    std::sort(points.begin(), points.end());
    std::vector<double> xy;
    for (const auto& p : points) {
        xy.push_back(p.first);
        xy.push_back(p.second);
    }
    return xy;
}

std::vector<double> UniformByX(std::mt19937_64& engine, std::size_t count) {
    std::uniform_real_distribution<double> coordinate(0, 1);
    std::vector<std::pair<double, double>> points(count);
    for (auto& p : points) p = {500000 + 1000 * coordinate(engine), 6000000 + 1000 * coordinate(engine)};
    return SortedByX(points);
}

std::vector<double> UniformByX(std::mt19937_64& engine) { return UniformByX(engine, 400); }

std::vector<double> ManyUniformByX(std::mt19937_64& engine) { return UniformByX(engine, 2000); }

// So many that several threads share the nodes.
std::vector<double> MostUniformByX(std::mt19937_64& engine) { return UniformByX(engine, 5000); }

std::vector<double> Transposed(std::vector<double> xy) {
    for (std::size_t k = 0; k < xy.size(); k += 2) std::swap(xy[k], xy[k + 1]);
    return xy;
}

std::vector<double> UniformByY(std::mt19937_64& engine) { return Transposed(UniformByX(engine, 1000)); }

std::vector<double> FullLatticeByRows(std::mt19937_64& engine) { return Transposed(FullLatticeByX(engine)); }

std::vector<double> ClustersByX(std::mt19937_64& engine) {
    // Nodes around a few centres, on a grid of 0.5: many coincide, many tie.
    std::normal_distribution<double> offset(0, 3);
    std::uniform_real_distribution<double> centre(0, 100);
    std::vector<std::pair<double, double>> points;
    for (int c = 0; c < 6; ++c) {
        const double cx = centre(engine);
        const double cy = centre(engine);
        for (int k = 0; k < 200; ++k) {
            points.emplace_back(std::round(2 * (cx + offset(engine))) / 2, std::round(2 * (cy + offset(engine))) / 2);
        }
    }
    return SortedByX(points);
}

// Sorted by x but for every 16th node, anywhere: no run of consecutive
// nodes is a strip, yet the grid's disks are met mostly in vain, so the
// grid hands the nodes over part of the way.
std::vector<double> ByXWithStrays(std::mt19937_64& engine) {
    std::vector<double> xy = UniformByX(engine, 2000);
    std::uniform_real_distribution<double> coordinate(0, 1);
    for (std::size_t k = 0; k < xy.size(); k += 32) {
        xy[k] = 500000 + 1000 * coordinate(engine);
        xy[k + 1] = 6000000 + 1000 * coordinate(engine);
    }
    return xy;
}

std::vector<double> Uniform(std::mt19937_64& engine) { return Shuffled(UniformByX(engine), engine); }

void PrintTo(const NodeSetCase& c, std::ostream* os) { *os << c.name; }

class ClosestNodesGridTest : public testing::TestWithParam<NodeSetCase> {};

TEST_P(ClosestNodesGridTest, GivesTheListsOfThePlainScan) {
    std::mt19937_64 engine(2113);
    for (int round = 0; round < GetParam().rounds; ++round) {
        const std::vector<double> xy = GetParam().make(engine);
        const auto n = static_cast<std::int32_t>(xy.size() / 2);
        std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < x.size(); ++k) {
            x[k] = xy[2 * k];
            y[k] = xy[2 * k + 1];
        }
        for (const std::int32_t ncp : GetParam().ncps) {
            Ints expected(static_cast<std::size_t>(n * ncp), -7);
            Ints found(expected);
            FindClosestNodesByScan(n, x.data(), y.data(), ncp, expected.data());
            FindClosestNodes(n, x.data(), y.data(), ncp, found.data());
            ASSERT_EQ(found, expected) << "round " << round << ", ncp " << ncp;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NodeSets, ClosestNodesGridTest,
                         testing::Values(NodeSetCase{"LatticeSample", LatticeSample},
                                         NodeSetCase{"FullLatticeByX", FullLatticeByX},
                                         NodeSetCase{"FullLatticeShuffled", FullLatticeShuffled},
                                         NodeSetCase{"SurveyLines", SurveyLines},
                                         NodeSetCase{"RingsAndCentres", RingsAndCentres},
                                         NodeSetCase{"UniformByX", UniformByX},
                                         NodeSetCase{"ManyUniformByX", ManyUniformByX, 1, {1, 4}},
                                         NodeSetCase{"MostUniformByX", MostUniformByX, 1, {4}},
                                         NodeSetCase{"UniformByY", UniformByY, 1, {1, 3, 4, 9}},
                                         NodeSetCase{"FullLatticeByRows", FullLatticeByRows},
                                         NodeSetCase{"ClustersByX", ClustersByX, 1},
                                         NodeSetCase{"ByXWithStrays", ByXWithStrays, 1, {4, 9}},
                                         NodeSetCase{"Uniform", Uniform}),
                         [](const testing::TestParamInfo<NodeSetCase>& info) { return std::string(info.param.name); });

TEST(ClosestNodesGridTest, LeavesWhatTheScanLeavesOnFailure) {
    // Node 4's closest nodes lie on its row, and every other node within the
    // angle around it: the lists of nodes 1 to 3 are written, IPC(1) becomes
    // 0 and the rest stays as it was.  A NaN coordinate leaves the nodes to
    // the scan.
    const std::vector<double> x = {0, 0, 10, 1000, 1001, 1002, 1003, 1004, 5};
    const std::vector<double> y = {0, 10, 0, 0, 0, 0, 0, 0, std::nan("")};
    for (const std::int32_t n : {8, 9}) {
        Ints expected(static_cast<std::size_t>(n * 3), -7);
        Ints found(expected);
        FindClosestNodesByScan(n, x.data(), y.data(), 3, expected.data());
        FindClosestNodes(n, x.data(), y.data(), 3, found.data());
        EXPECT_EQ(found, expected) << n;
        EXPECT_EQ(found[0], 0) << n;
    }
}

TEST(EstimatePartialDerivativesTest, APlaneGivesItsExactSlopes) {
    std::mt19937_64 engine(626);
    std::uniform_real_distribution<double> coordinate(-50, 150);
    constexpr std::int32_t n = 60;
    constexpr std::int32_t ncp = 4;
    std::vector<double> x(n), y(n), z(n);
    for (std::int32_t i = 0; i < n; ++i) {
        x[i] = coordinate(engine);
        y[i] = coordinate(engine);
        z[i] = 2 * x[i] - 3 * y[i] + 1;
    }
    Ints ipc(n * ncp);
    FindClosestNodes(n, x.data(), y.data(), ncp, ipc.data());
    ASSERT_NE(ipc[0], 0);
    std::vector<double> pd(5 * n);
    EstimatePartialDerivatives(n, x.data(), y.data(), z.data(), ncp, ipc.data(), pd.data());
    const double expected[5] = {2, -3, 0, 0, 0};
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t k = 0; k < 5; ++k) EXPECT_NEAR(pd[5 * i + k], expected[k], 1e-12 * 3) << i << " " << k;
    }
}

TEST(EstimatePartialDerivativesTest, AQuadraticOnASquareGridIsExactInside) {
    // z = x² + x y - 2 y²: inside a square grid the closest nodes are the
    // four axis neighbours, whose planes give central differences, exact
    // for a quadratic; the second derivatives then come from a linear field.
    std::vector<double> x, y, z;
    for (int j = 0; j < 11; ++j) {
        for (int i = 0; i < 11; ++i) {
            x.push_back(i);
            y.push_back(j);
            z.push_back(i * i + i * j - 2 * j * j);
        }
    }
    const auto n = static_cast<std::int32_t>(x.size());
    const std::int32_t ncp = 4;
    Ints ipc(static_cast<std::size_t>(n * ncp));
    FindClosestNodes(n, x.data(), y.data(), ncp, ipc.data());
    std::vector<double> pd(static_cast<std::size_t>(5 * n));
    EstimatePartialDerivatives(n, x.data(), y.data(), z.data(), ncp, ipc.data(), pd.data());
    const std::int32_t middle = 5 * 11 + 5;
    const double expected[5] = {2 * 5 + 5, 5 - 4 * 5, 2, 1, -4};
    for (std::int32_t k = 0; k < 5; ++k) EXPECT_NEAR(pd[5 * middle + k], expected[k], 1e-12) << k;
}

}  // namespace
