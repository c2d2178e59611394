#include "geometry/SpaceFillingOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(SpaceFillingOrderTest, TheCurveVisitsNeighbouringCellsOneAfterTheOther) {
    // The four cells of the first level, and every step of a finer level
    // moving to a cell beside the last.
    EXPECT_EQ(geo::HilbertIndex(0, 0, 1), 0u);
    EXPECT_EQ(geo::HilbertIndex(0, 1, 1), 1u);
    EXPECT_EQ(geo::HilbertIndex(1, 1, 1), 2u);
    EXPECT_EQ(geo::HilbertIndex(1, 0, 1), 3u);
    constexpr std::uint32_t kSide = 8;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells(kSide * kSide, {~0u, ~0u});
    for (std::uint32_t x = 0; x < kSide; ++x) {
        for (std::uint32_t y = 0; y < kSide; ++y) {
            const std::uint32_t d = geo::HilbertIndex(x, y, 3);
            ASSERT_LT(d, cells.size());
            cells[d] = {x, y};
        }
    }
    for (std::size_t d = 1; d < cells.size(); ++d) {
        const int dx = std::abs(static_cast<int>(cells[d].first) - static_cast<int>(cells[d - 1].first));
        const int dy = std::abs(static_cast<int>(cells[d].second) - static_cast<int>(cells[d - 1].second));
        EXPECT_EQ(dx + dy, 1) << d;
    }
}

TEST(SpaceFillingOrderTest, TheOrderHoldsEveryPositionOnceAndKeepsNeighboursTogether) {
    std::vector<ARealPoint> positions;
    // A lattice of 32 by 32 in shuffled order at map coordinates, then
    // positions that are not finite, and a repeat.
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 32; ++j) positions.emplace_back(512000.0 + i, 5712000.0 + j);
    }
    std::mt19937 random(3);
    std::shuffle(positions.begin(), positions.end(), random);
    positions.emplace_back(std::numeric_limits<double>::quiet_NaN(), 0.0);
    positions.emplace_back(std::numeric_limits<double>::infinity(), 0.0);
    positions.push_back(positions.front());
    const std::vector<std::uint32_t> order = geo::HilbertOrder(positions);
    ASSERT_TRUE(geo::IsOrderOf(order, positions.size()));
    // Along the lattice the curve steps from a point to one beside it.
    int far = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        const ARealPoint& a = positions[order[k - 1]];
        const ARealPoint& b = positions[order[k]];
        if (!std::isfinite(a.x) || !std::isfinite(b.x)) continue;
        if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) > 1.0) ++far;
    }
    EXPECT_EQ(far, 0);
    EXPECT_TRUE(geo::HilbertOrder({}).empty());
    EXPECT_FALSE(geo::IsOrderOf(std::vector<std::uint32_t>{0, 0}, 2));
}

}  // namespace
