/*
 * Checks CheckContourLines, which counts crossings or contacts within a level separately from
 * those between levels and describes a fault in words. A table of small drawings is run through
 * Check(), which moves the points and passes them on as views, once in place and once far from the
 * origin, and both runs must give the same counts. A last test feeds the overload that reads the
 * nested owned arrays of a contouring.
 */
#include "geometry/ContourLinesCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Drawn {
    std::int32_t level;
    std::vector<ARealPoint> points;
};

AContourLinesCheck Check(const std::vector<Drawn>& lines, double shift) {
    // The views below hold raw pointers into these points, so all of them are filled in before the
    // first data() call, and they must outlive the check.
    std::vector<std::vector<ARealPoint>> moved;
    for (const Drawn& line : lines) {
        moved.emplace_back();
        // The whole drawing moves by one offset, with y moving half as far as x, so the expected
        // counts stay the same: a shift of 4e5 adds 4e5 to x and 2e5 to y.
        for (const ARealPoint& p : line.points) moved.back().push_back({p.x + shift, p.y + shift / 2});
    }
    std::vector<AContourLineView> views;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        views.push_back({lines[k].level, moved[k].data(), static_cast<std::int32_t>(moved[k].size())});
    }
    return CheckContourLines(views);
}

struct CheckCase {
    const char* name;
    std::vector<Drawn> lines;
    // Expected counts of faults inside one level and between two levels; a drawing is valid only
    // if both are 0.
    std::int32_t within;
    std::int32_t between;
};

// Near the origin and at map coordinates, where the tolerance (a millionth
// of a segment's |dx| + |dy|) is far below the rounding of the places.
class ContourLinesCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(ContourLinesCheckTest, TellsCrossingsAndMeetings) {
    const CheckCase& c = GetParam();
    for (const double shift : {0.0, 4e5}) {
        const AContourLinesCheck check = Check(c.lines, shift);
        EXPECT_EQ(check.crossingsWithinLevels, c.within) << shift << " " << check.first;
        EXPECT_EQ(check.meetingsBetweenLevels, c.between) << shift << " " << check.first;
        EXPECT_EQ(check.Valid(), c.within == 0 && c.between == 0) << shift;
        // The description is filled in exactly when a fault was counted.
        EXPECT_EQ(check.first.empty(), check.Valid()) << shift;
    }
}

const CheckCase kCheckCases[] = {
    {"NestedLevelsAndAClosedLine",
     {{0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}, {1, {{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.8}, {0.2, 0.2}}},
      {2, {{-1, 2}, {2, 2}}}},
     0,
     0},
    {"TwoLevelsCross", {{0, {{0, 0}, {1, 1}}}, {1, {{0, 1}, {1, 0}}}}, 0, 1},
    {"TwoLevelsEndAtOnePoint", {{0, {{0, 0}, {1, 0}}}, {1, {{1, 0}, {1, 1}}}}, 0, 1},
    {"ALevelEndsOnAnother", {{0, {{0, 0}, {2, 0}}}, {1, {{1, 1}, {1, 0}}}}, 0, 1},
    {"TwoLevelsCloserThanTheTolerance", {{0, {{0, 0}, {1, 0}}}, {1, {{0, 1e-7}, {1, 1e-7}}}}, 0, 1},
    {"TwoLevelsJustApart", {{0, {{0, 0}, {1, 0}}}, {1, {{0, 1e-5}, {1, 1e-5}}}}, 0, 0},
    {"AFigureEight", {{3, {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}}}, 1, 0},
    {"TwoLinesOfALevelMeetAtTheirEnds", {{3, {{0, 0}, {1, 0}}}, {3, {{1, 0}, {2, 1}}}}, 1, 0},
    {"ALineFoldsBack", {{3, {{0, 0}, {1, 0}, {0.5, 0}}}}, 1, 0},
    {"ALineTouchesItself", {{3, {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}}}}, 1, 0},
    // A walk's last point a hair before the crossing it ends at.
    {"AHairBeforeTheEnd", {{3, {{0, 0}, {0.5, 0.01}, {1, 0}, {1 + 1e-9, 0}, {2, 0.01}}}}, 0, 0},
    {"RepeatedPointsAndSharpTurns", {{3, {{0, 0}, {1, 0}, {1, 0}, {0, 0.001}}}}, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Lines, ContourLinesCheckTest, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(ContourLinesCheck, TheFaultIsNamedAndAContouringsResultIsRead) {
    APtrBlock levels;
    // The two diagonals of the unit square, one per level, which cross at (0.5, 0.5). A level's
    // number is its position in the outer array.
    for (const auto& points : {std::vector<ARealPoint>{{0, 0}, {1, 1}}, std::vector<ARealPoint>{{0, 1}, {1, 0}}}) {
        auto* list = new APtrBlock;
        auto* line = new ARealPointBlock;
        for (const ARealPoint& p : points) line->InsertAt(p, -1);
        list->InsertAt(line, -1);
        levels.InsertAt(list, -1);
    }
    const AContourLinesCheck check = CheckContourLines(levels);
    EXPECT_EQ(check.meetingsBetweenLevels, 1);
    EXPECT_EQ(check.first, "levels 0 and 1 meet near (0.5, 0.5)");
    for (void* list : levels) {
        // The arrays hold plain void pointers, so the element type must be named to delete the
        // lines. They go before their list, which holds the only pointers to them.
        static_cast<APtrBlock*>(list)->DeleteAll<ARealPointBlock>();
        delete static_cast<APtrBlock*>(list);
    }
    // No lines at all is a valid drawing.
    EXPECT_TRUE(CheckContourLines(std::vector<AContourLineView>{}).Valid());
}

}  // namespace
