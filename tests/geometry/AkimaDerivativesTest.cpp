#include "geometry/AkimaDerivatives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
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
    FindClosestNodes(0, nullptr, nullptr, 4, nullptr);
    const double x = 0;
    FindClosestNodes(1, &x, &x, 0, nullptr);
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
