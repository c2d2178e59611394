// Whether the lines of one contouring can be level lines of one surface: no
// line of a level crosses or touches another line of that level or itself,
// and no line of one level crosses or touches a line of another level.
//
// Two segments touch when they cross (by the exact orientation signs) or
// come within geo::RelativeTolerance of the longer one's |dx| + |dy|.  The
// two segments on either side of a vertex of a line touch only where they
// fold back onto each other; two other segments of one line touch only
// where the line between them is longer than that tolerance (a walk may end
// a hair before the crossing it reports next), unless they cross.  Points
// of a line within a few roundings of their coordinates are one.  A closed
// line (its last point its first) is joined there like any other vertex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/ABlock.h"
#include "geometry/ARealPoint.h"

// One drawn line: its level's number and its points.
struct AContourLineView {
    std::int32_t level = 0;
    const ARealPoint* points = nullptr;
    std::int32_t count = 0;
};

struct AContourLinesCheck {
    // Pairs of segments of one level that cross or touch.
    std::int32_t crossingsWithinLevels = 0;
    // Pairs of segments of two levels that cross or touch.
    std::int32_t meetingsBetweenLevels = 0;
    // What the first fault found is and where; empty when there is none.
    std::string first;

    bool Valid() const { return crossingsWithinLevels == 0 && meetingsBetweenLevels == 0; }
};

AContourLinesCheck CheckContourLines(const std::vector<AContourLineView>& lines);

// The tests of two segments p1-q1 and p2-q2 that the check makes: whether
// they cross or touch.
bool ContourSegmentsTouch(const ARealPoint& p1, const ARealPoint& q1, const ARealPoint& p2, const ARealPoint& q2);
// Whether two segments of one line that do not follow each other touch,
// the line between them `between` long.
bool ContourLineTouchesItself(const ARealPoint& p1, const ARealPoint& q1, const ARealPoint& p2, const ARealPoint& q2,
                              double between);
// Whether the segments p-v and v-q, one after the other on a line, fold
// back onto each other.
bool ContourSegmentsFold(const ARealPoint& p, const ARealPoint& v, const ARealPoint& q);
// Whether two points of a line are one: within a few roundings of their
// coordinates.
bool ContourPointsCoincide(const ARealPoint& p, const ARealPoint& q);
// The tolerance of a segment p-q.
double ContourSegmentTolerance(const ARealPoint& p, const ARealPoint& q);

// The lines of a contouring's result: item j an APtrBlock of the polylines
// (ARealPointBlock) of level j.
AContourLinesCheck CheckContourLines(const APtrBlock& levels);
