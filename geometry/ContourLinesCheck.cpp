/*
 * Flattens the polylines into one list of segments and looks for pairs that cross or nearly meet.
 * A first pass drops coinciding points, measures each line and widens the overall bounds by each
 * segment's tolerance. A uniform grid then limits the tests to segments whose boxes share a cell.
 * Pairs within one line get rules that allow for their shared vertices and for short stretches
 * between them, while other pairs get the plain touch test. Both kinds rest on exact orientation
 * signs for crossings and on squared distances for near misses.
 */
#include "geometry/ContourLinesCheck.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

#include "geometry/Predicates.h"

namespace {

// Roundings of the coordinates within which two points of a line are one.
constexpr double kRoundings = 8;

struct Segment {
    ARealPoint p, q;
    // Decides which counter a touching pair goes to.
    std::int32_t level;
    // Place of the line in the list of views, also its index into the cleaned lines.
    std::int32_t line;
    std::int32_t index;  // from point index to index + 1 of the line
    double tolerance;
};

// A line without repeated points, with its length up to each point.
struct Line {
    std::vector<ARealPoint> points;
    // One entry per point, starting at 0 and never falling, so the length between two points is a
    // difference of two entries.
    std::vector<double> along;
    bool closed = false;
};

// Projects p onto the line through a and b and clamps the foot to the segment; a segment of no
// length counts as the point a. For p = (3, 1), a = (0, 0), b = (2, 0), t is 6 / 4, clamped to 1,
// and the answer is 1 + 1 = 2.
double SquaredDistanceToSegment(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double length2 = ex * ex + ey * ey;
    double t = length2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = a.x + t * ex - p.x, dy = a.y + t * ey - p.y;
    return dx * dx + dy * dy;
}

// Each segment must have its ends strictly on opposite sides of the other. An end lying exactly on
// the other segment gives sign 0 and so no crossing; the distance tests have to catch that case.
bool ProperlyCross(const ARealPoint& p1, const ARealPoint& q1, const ARealPoint& p2, const ARealPoint& q2) {
    const int s1 = geo::OrientationSign(p1.x, p1.y, q1.x, q1.y, p2.x, p2.y);
    const int s2 = geo::OrientationSign(p1.x, p1.y, q1.x, q1.y, q2.x, q2.y);
    const int s3 = geo::OrientationSign(p2.x, p2.y, q2.x, q2.y, p1.x, p1.y);
    const int s4 = geo::OrientationSign(p2.x, p2.y, q2.x, q2.y, q1.x, q1.y);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// Segments that do not cross are closest at an end of one of them, so four distances suffice. For
// crossing ones the result is not zero: (0,0)-(2,2) and (0,2)-(2,0) give 2. Callers therefore test
// ProperlyCross first.
double SquaredGap(const ARealPoint& p1, const ARealPoint& q1, const ARealPoint& p2, const ARealPoint& q2) {
    return std::min({SquaredDistanceToSegment(p1, p2, q2), SquaredDistanceToSegment(q1, p2, q2),
                     SquaredDistanceToSegment(p2, p1, q1), SquaredDistanceToSegment(q2, p1, q1)});
}

// Whether two segments of one line, a before b, touch.
bool TouchOnOneLine(const Segment& a, const Segment& b, const Line& line) {
    const auto segments = static_cast<std::int32_t>(line.points.size()) - 1;
    // Neighbours share the vertex a.q, so their distance is zero and only a fold can count.
    if (b.index == a.index + 1) return ContourSegmentsFold(a.p, a.q, b.q);
    // The last and first segments of a closed line meet at its joint, where b.q is a.p.
    if (line.closed && a.index == 0 && b.index == segments - 1) return ContourSegmentsFold(b.p, b.q, a.q);
    double between = line.along[static_cast<std::size_t>(b.index)] - line.along[static_cast<std::size_t>(a.index) + 1];
    if (line.closed) {
        const double total = line.along.back();
        // On a closed line the shorter way round counts. With five sides of length 1, segments 0
        // and 3 are 3 - 1 = 2 apart one way and 5 - (4 - 0) = 1 the other, so 1 is used.
        between = std::min(between, total - (line.along[static_cast<std::size_t>(b.index) + 1] -
                                              line.along[static_cast<std::size_t>(a.index)]));
    }
    return ContourLineTouchesItself(a.p, a.q, b.p, b.q, between);
}

std::string Describe(const Segment& a, const Segment& b) {
    // Where: the crossing, or the end of one closest to the other.
    ARealPoint at = a.p;
    const double ex = a.q.x - a.p.x, ey = a.q.y - a.p.y, fx = b.q.x - b.p.x, fy = b.q.y - b.p.y;
    const double denominator = ex * fy - ey * fx;
    // The signs are exact but this denominator is rounded, so it can be zero even for a true
    // crossing; the nearest end is then reported instead.
    if (ProperlyCross(a.p, a.q, b.p, b.q) && denominator != 0) {
        const double t = ((b.p.x - a.p.x) * fy - (b.p.y - a.p.y) * fx) / denominator;
        at = {a.p.x + t * ex, a.p.y + t * ey};
    } else {
        double best = std::numeric_limits<double>::infinity();
        for (const ARealPoint& p : {a.p, a.q}) {
            const double d = SquaredDistanceToSegment(p, b.p, b.q);
            if (d < best) {
                best = d;
                at = p;
            }
        }
        for (const ARealPoint& p : {b.p, b.q}) {
            const double d = SquaredDistanceToSegment(p, a.p, a.q);
            if (d < best) {
                best = d;
                at = p;
            }
        }
    }
    char text[200];
    if (a.level == b.level) {
        // Segment numbers count after coinciding points were dropped, so they can be lower than
        // the places in the caller's point array.
        std::snprintf(text, sizeof text, "level %d: line %d segment %d and line %d segment %d touch near (%.17g, %.17g)",
                      a.level, a.line, a.index, b.line, b.index, at.x, at.y);
    } else {
        std::snprintf(text, sizeof text, "levels %d and %d meet near (%.17g, %.17g)", a.level, b.level, at.x, at.y);
    }
    return text;
}

}  // namespace

// Both axes share one allowance that grows with the coordinates: for two points near (1000, 1000)
// it is about 7e-12. At the origin it is zero, and equal points still coincide because the
// comparison includes equality.
bool ContourPointsCoincide(const ARealPoint& p, const ARealPoint& q) {
    const double rounding =
        kRoundings * std::numeric_limits<double>::epsilon() * (std::abs(p.x) + std::abs(p.y) + std::abs(q.x) + std::abs(q.y));
    return std::abs(p.x - q.x) <= rounding && std::abs(p.y - q.y) <= rounding;
}

double ContourSegmentTolerance(const ARealPoint& p, const ARealPoint& q) {
    return geo::RelativeTolerance(std::abs(q.x - p.x) + std::abs(q.y - p.y));
}

bool ContourSegmentsTouch(const ARealPoint& p1, const ARealPoint& q1, const ARealPoint& p2, const ARealPoint& q2) {
    if (ProperlyCross(p1, q1, p2, q2)) return true;
    const double tolerance = std::max(ContourSegmentTolerance(p1, q1), ContourSegmentTolerance(p2, q2));
    return SquaredGap(p1, q1, p2, q2) <= tolerance * tolerance;
}

// Closeness alone is no fault here: two segments separated by a very short piece of line are near
// each other by necessity, so the stretch between them must exceed the tolerance too.
bool ContourLineTouchesItself(const ARealPoint& p1, const ARealPoint& q1, const ARealPoint& p2, const ARealPoint& q2,
                              double between) {
    if (ProperlyCross(p1, q1, p2, q2)) return true;
    const double tolerance = std::max(ContourSegmentTolerance(p1, q1), ContourSegmentTolerance(p2, q2));
    if (SquaredGap(p1, q1, p2, q2) > tolerance * tolerance) return false;
    return between > tolerance;
}

// Either arm may be the shorter, so both far ends are tested. With p = 0, v = 1, q = -3 on an
// axis, q is 3 away from p-v, but p lies on v-q. Each end is held to its own segment's tolerance,
// since that of a long neighbour could exceed the whole of a short step.
bool ContourSegmentsFold(const ARealPoint& p, const ARealPoint& v, const ARealPoint& q) {
    const double before = ContourSegmentTolerance(p, v), after = ContourSegmentTolerance(v, q);
    return SquaredDistanceToSegment(q, p, v) <= after * after || SquaredDistanceToSegment(p, v, q) <= before * before;
}

AContourLinesCheck CheckContourLines(const std::vector<AContourLineView>& views) {
    AContourLinesCheck check;
    std::vector<Line> lines(views.size());
    std::vector<Segment> segments;
    double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
    for (std::size_t k = 0; k < views.size(); ++k) {
        Line& line = lines[k];
        // Points one rounding of their coordinates apart are one.
        for (std::int32_t i = 0; i < views[k].count; ++i) {
            const ARealPoint& p = views[k].points[i];
            if (line.points.empty() || !ContourPointsCoincide(line.points.back(), p)) line.points.push_back(p);
        }
        // Such a line adds no segments, so its empty length table is never read.
        if (line.points.size() < 2) continue;
        // Four points are the least for a closed line with three distinct corners; out and back in
        // three points is left to the fold test.
        line.closed = line.points.size() >= 4 && line.points.front() == line.points.back();
        line.along.assign(1, 0.0);
        for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
            const ARealPoint& p = line.points[i];
            const ARealPoint& q = line.points[i + 1];
            line.along.push_back(line.along.back() + std::sqrt(p.SquaredDistance(q)));
            const double tolerance = ContourSegmentTolerance(p, q);
            segments.push_back({p, q, views[k].level, static_cast<std::int32_t>(k), static_cast<std::int32_t>(i),
                                tolerance});
            xmin = std::min({xmin, p.x - tolerance, q.x - tolerance});
            xmax = std::max({xmax, p.x + tolerance, q.x + tolerance});
            ymin = std::min({ymin, p.y - tolerance, q.y - tolerance});
            ymax = std::max({ymax, p.y + tolerance, q.y + tolerance});
        }
    }
    if (segments.empty()) return check;

    // A grid of about one cell per segment; each pair is tested in the cell
    // that holds the low corner of the overlap of their boxes.
    const double count = static_cast<double>(segments.size());
    const double width = std::max(xmax - xmin, 0.0), height = std::max(ymax - ymin, 0.0);
    // Width 10, height 5 and 50 segments give cells of side 1, hence 11 columns and 6 rows.
    double cell = std::sqrt(std::max(width * height, 0.0) / count);
    if (!(cell > 0)) cell = std::max(width, height) / count;
    if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
    // The cap is applied before the conversion and keeps a long, thin extent from asking for a
    // huge number of columns.
    const auto columns = static_cast<std::int64_t>(std::min(width / cell, 4 * count)) + 1;
    const auto rows = static_cast<std::int64_t>(std::min(height / cell, 4 * count)) + 1;
    auto column = [&](double x) {
        // Clamping puts the far border into the last column. The result never falls as x grows,
        // which the walk over a box's cells and the single-cell rule for pairs both rely on.
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((x - xmin) / cell), 0, columns - 1);
    };
    auto row = [&](double y) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((y - ymin) / cell), 0, rows - 1);
    };
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    boxes.reserve(segments.size());
    for (const Segment& s : segments) {
        boxes.push_back({std::min(s.p.x, s.q.x) - s.tolerance, std::min(s.p.y, s.q.y) - s.tolerance,
                         std::max(s.p.x, s.q.x) + s.tolerance, std::max(s.p.y, s.q.y) + s.tolerance});
    }
    // Counts go one place up, so that after summing, cell c owns members start[c] to start[c + 1]
    // - 1. Counts 2, 0, 3 become 0, 2, 2, 5.
    std::vector<std::int64_t> start(static_cast<std::size_t>(columns * rows) + 1, 0);
    auto cells = [&](const Box& b, auto&& visit) {
        for (std::int64_t j = row(b.y0); j <= row(b.y1); ++j) {
            for (std::int64_t i = column(b.x0); i <= column(b.x1); ++i) visit(j * columns + i);
        }
    };
    for (const Box& b : boxes) cells(b, [&](std::int64_t c) { ++start[static_cast<std::size_t>(c) + 1]; });
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<std::int32_t> members(static_cast<std::size_t>(start.back()));
    // A moving copy of the starts, as the starts themselves are still needed to read the cells.
    std::vector<std::int64_t> fill(start.begin(), start.end() - 1);
    for (std::size_t s = 0; s < boxes.size(); ++s) {
        cells(boxes[s], [&](std::int64_t c) {
            members[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] = static_cast<std::int32_t>(s);
        });
    }
    for (std::int64_t c = 0; c + 1 < static_cast<std::int64_t>(start.size()); ++c) {
        const auto from = static_cast<std::size_t>(start[static_cast<std::size_t>(c)]);
        const auto to = static_cast<std::size_t>(start[static_cast<std::size_t>(c) + 1]);
        for (std::size_t m = from; m < to; ++m) {
            for (std::size_t n = m + 1; n < to; ++n) {
                const Box& a = boxes[static_cast<std::size_t>(members[m])];
                const Box& b = boxes[static_cast<std::size_t>(members[n])];
                if (a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1) continue;
                // Boxes that share several cells would otherwise be counted once in each. The
                // chosen corner lies in both boxes, so both are listed in its cell and no pair is
                // lost.
                if (row(std::max(a.y0, b.y0)) * columns + column(std::max(a.x0, b.x0)) != c) continue;
                const Segment* first = &segments[static_cast<std::size_t>(members[m])];
                const Segment* second = &segments[static_cast<std::size_t>(members[n])];
                // TouchOnOneLine expects the earlier segment first.
                if (first->line == second->line && first->index > second->index) std::swap(first, second);
                const bool touch = first->line == second->line
                                       ? TouchOnOneLine(*first, *second, lines[static_cast<std::size_t>(first->line)])
                                       : ContourSegmentsTouch(first->p, first->q, second->p, second->q);
                if (!touch) continue;
                if (check.first.empty()) check.first = Describe(*first, *second);
                if (first->level == second->level) {
                    ++check.crossingsWithinLevels;
                } else {
                    ++check.meetingsBetweenLevels;
                }
            }
        }
    }
    return check;
}

// The views point into the blocks, which must stay unchanged until the check returns. Level
// numbers are the places in the array, and null items still use up theirs.
AContourLinesCheck CheckContourLines(const APtrBlock& levels) {
    std::vector<AContourLineView> views;
    for (std::int32_t j = 0; j < levels.Count(); ++j) {
        const auto* list = static_cast<const APtrBlock*>(levels[j]);
        if (list == nullptr) continue;
        for (std::int32_t k = 0; k < list->Count(); ++k) {
            const auto* line = static_cast<const ARealPointBlock*>((*list)[k]);
            // An empty block has no first element whose address could be taken.
            if (line == nullptr || line->Count() == 0) continue;
            views.push_back({j, &(*line)[0], line->Count()});
        }
    }
    return CheckContourLines(views);
}
