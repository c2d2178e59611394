// The spacing and line placement of automatic grids on small axes, the
// angle search's ties, and the limits and the block count question.
#include "grid/AutoGridSpacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using autogrid::AxisSpacing;

std::vector<double> Steps(double from, double step, int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) out.push_back(from + step * i);
    return out;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "position " << i;
}

std::vector<double> Place(AxisSpacing& axis) {
    autogrid::PlaceLines(axis, {});
    EXPECT_EQ(autogrid::CheckAxis(axis), "");
    return axis.positions;
}

struct StretchCase {
    double length;
    double spacing;
    int intervals;
};

class OneStretch : public testing::TestWithParam<StretchCase> {};

// A stretch is cut into as many intervals as the spacing fits into it,
// rounded down, at least one, and two where it fits exactly once.
TEST_P(OneStretch, IsCutIntoEqualIntervals) {
    const StretchCase c = GetParam();
    const double x0 = 1000.0;
    AxisSpacing axis;
    axis.Start(x0, x0 + c.length, c.spacing);
    const double step = c.length / c.intervals;
    ExpectNear(Place(axis), Steps(x0, step, c.intervals + 1), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneStretch,
                         testing::Values(StretchCase{40, 10, 4}, StretchCase{95, 10, 9}, StretchCase{15, 10, 2},
                                         StretchCase{5, 10, 1}, StretchCase{10, 10, 2}, StretchCase{20, 10, 2},
                                         StretchCase{19.999, 10, 2}));

TEST(AutoGridSpacing, ADenserIntervalSplitsTheAxisAtItsEnds) {
    const double x0 = 1000.0;
    AxisSpacing axis;
    axis.Start(x0, x0 + 95, 10);
    autogrid::ApplySpacingInterval(x0 + 20, x0 + 30, axis, 2);
    EXPECT_EQ(axis.breakpoints, (std::vector<double>{x0, x0 + 20, x0 + 30, x0 + 95}));
    EXPECT_EQ(axis.spacings, (std::vector<double>{10, 2, 10, 10}));
    autogrid::AddSectionPoint(axis, x0 + 20);
    autogrid::AddSectionPoint(axis, x0 + 30);
    std::vector<double> want = {x0, x0 + 10};
    for (double x : Steps(x0 + 20, 2, 5)) want.push_back(x);
    for (double x : Steps(x0 + 30, 65.0 / 6, 7)) want.push_back(x);
    ExpectNear(Place(axis), want, 1e-9);
}

TEST(AutoGridSpacing, IntervalsBeyondTheEndsAreCutOrAppended) {
    AxisSpacing axis;
    axis.Start(0, 100, 10);
    // Wholly outside: nothing.
    autogrid::ApplySpacingInterval(-30, -10, axis, 1);
    autogrid::ApplySpacingInterval(110, 130, axis, 1);
    EXPECT_EQ(axis.breakpoints, (std::vector<double>{0, 100}));
    // Before the first breakpoint: cut there.
    autogrid::ApplySpacingInterval(-20, 30, axis, 5);
    EXPECT_EQ(axis.breakpoints, (std::vector<double>{0, 30, 100}));
    EXPECT_EQ(axis.spacings, (std::vector<double>{5, 10, 10}));
    // Beyond the last: appended with a copy of the last spacing.
    autogrid::ApplySpacingInterval(90, 120, axis, 4);
    EXPECT_EQ(axis.breakpoints, (std::vector<double>{0, 30, 90, 100, 120}));
    EXPECT_EQ(axis.spacings, (std::vector<double>{5, 10, 4, 4, 10}));
    // A larger spacing never raises one.
    autogrid::ApplySpacingInterval(0, 100, axis, 8);
    EXPECT_EQ(axis.spacings, (std::vector<double>{5, 8, 4, 4, 10}));
    EXPECT_EQ(autogrid::CheckAxis(axis), "");
    // Sections: before the first dropped, beyond the last appended, equal
    // ones kept.
    autogrid::AddSectionPoint(axis, -5);
    autogrid::AddSectionPoint(axis, 120);
    autogrid::AddSectionPoint(axis, 30);
    autogrid::AddSectionPoint(axis, 30);
    EXPECT_EQ(axis.sections, (std::vector<double>{0, 30, 30, 100, 120}));
    // Lines reach beyond the rectangle too; a section of length 0 adds none.
    const std::vector<double> lines = Place(axis);
    EXPECT_DOUBLE_EQ(lines.back(), 120);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), 30.0), 1);
}

// At map coordinates a density strip 3 m wide is no sliver: its edges get
// lines, and the placement ends.
TEST(AutoGridSpacing, MapCoordinatesPlaceNarrowStrips) {
    const double x0 = 5.0e6;
    AxisSpacing axis;
    axis.Start(x0, x0 + 100, 20);
    autogrid::ApplySpacingInterval(x0 + 40, x0 + 43, axis, 1);
    autogrid::AddSectionPoint(axis, x0 + 40);
    autogrid::AddSectionPoint(axis, x0 + 43);
    const std::vector<double> lines = Place(axis);
    std::vector<double> want = {x0, x0 + 20};
    for (double x : {40.0, 41.0, 42.0}) want.push_back(x0 + x);
    for (double x : Steps(x0 + 43, 57.0 / 2, 3)) want.push_back(x);
    ExpectNear(lines, want, 1e-6);
}

// A breakpoint a hair after a section's start is stepped over, not looped
// on, and starts no stretch of its own.
TEST(AutoGridSpacing, ASliverBeforeABreakpointIsSteppedOver) {
    AxisSpacing axis;
    axis.breakpoints = {0, 1e-9, 100};
    axis.spacings = {10, 10, 10};
    axis.sections = {0, 100};
    ExpectNear(Place(axis), Steps(0, 10, 11), 1e-6);
}

TEST(AutoGridSpacing, ABreakBeforeTheFirstSectionLeavesItsStart) {
    AxisSpacing axis;
    axis.Start(7, 100, 10);
    autogrid::AddSectionPoint(axis, 50);
    autogrid::PlaceLines(axis, [] { return true; });
    EXPECT_EQ(axis.positions, (std::vector<double>{7}));
    // A break after the first section: its lines, then its end.
    int asked = 0;
    autogrid::PlaceLines(axis, [&] { return ++asked > 1; });
    ExpectNear(axis.positions, {7, 7 + 43.0 / 4, 7 + 43.0 / 2, 7 + 3 * 43.0 / 4, 50}, 1e-9);
}

TEST(AutoGridSpacing, AHugeCountStopsAtTheCap) {
    AxisSpacing axis;
    axis.Start(0, 1, 1e-12);
    autogrid::PlaceLines(axis, {});
    EXPECT_LE(axis.positions.size(), autogrid::kPositionCap + 1);
    EXPECT_GT(axis.positions.size(), std::size_t{32768});
}

struct TieCase {
    std::vector<int> smallest;  // degrees that give the smallest count
    int chosen;
};

class AngleSearch : public testing::TestWithParam<TieCase> {};

TEST_P(AngleSearch, TiesKeepTheLargestAngleNotAboveZero) {
    const TieCase c = GetParam();
    std::vector<double> asked;
    const double angle = autogrid::SearchBestAngle([&](double a) -> std::int64_t {
        asked.push_back(a);
        const int degrees = static_cast<int>(std::lround(a / autogrid::kDegree));
        return std::find(c.smallest.begin(), c.smallest.end(), degrees) != c.smallest.end() ? 50 : 100;
    });
    EXPECT_DOUBLE_EQ(angle, c.chosen * autogrid::kDegree);
    ASSERT_EQ(asked.size(), 19u);
    EXPECT_DOUBLE_EQ(asked.front(), -45 * autogrid::kDegree);
    EXPECT_DOUBLE_EQ(asked.back(), 45 * autogrid::kDegree);
}

INSTANTIATE_TEST_SUITE_P(Cases, AngleSearch,
                         testing::Values(TieCase{{-10, 10}, -10}, TieCase{{0, -45}, 0}, TieCase{{5, 45}, 5},
                                         TieCase{{}, 0}, TieCase{{30}, 30}));

TEST(AutoGridLimits, RowsAndColumnsInsideTheGrid) {
    // Lines beyond the extent on both sides are not counted.
    const std::vector<double> positions = {-5, 0, 10, 20, 30, 40, 55};
    EXPECT_EQ(autogrid::IntervalsWithin(positions, 0, 40), 4);
    EXPECT_EQ(autogrid::IntervalsWithin({0, 10, 19.9999}, 0, 20), 2);
    EXPECT_EQ(autogrid::IntervalsWithin({}, 0, 20), 0);
}

TEST(AutoGridLimits, TheMessageNamesRowsFirstAndTheCount) {
    // 32 766 rows need 32 767 lines, all a grid holds; one row more would
    // lose the last line.
    EXPECT_EQ(autogrid::LimitMessage(32766, 32766), "");
    EXPECT_EQ(autogrid::LimitMessage(32767, 40000),
              "The number of rows (32767) exceeded the maximum allowed (32766), Auto Grid Generation can't proceed. "
              "Please reduce grid density and try again.");
    EXPECT_EQ(autogrid::LimitMessage(3, 32767),
              "The number of columns (32767) exceeded the maximum allowed (32766), Auto Grid Generation can't "
              "proceed. Please reduce grid density and try again.");
}

TEST(AutoGridLimits, TheQuestionShowsTheCountToTheThousand) {
    for (const auto& [blocks, shown] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {2501, 3000}, {3499, 3000}, {3500, 4000}, {1000000, 1000000}, {32767, 33000}}) {
        EXPECT_EQ(autogrid::RoundedBlockCount(blocks), shown) << blocks;
    }
    EXPECT_EQ(autogrid::BlockCountQuestion(2501),
              "Auto Grid Generator is about to create a grid with approxematly 3000 blocks.\nAre you sure you want "
              "to continue?");
}

}  // namespace
