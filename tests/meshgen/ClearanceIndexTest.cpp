// The indexed contour-point clearance answers what the scan over every
// segment answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "meshgen/AClearanceIndex.h"
#include "meshgen/AQuendAMG.h"

namespace {

// Contour tables made of the given point lists.
void AddContour(AMGState& s, const std::vector<MeshPoint>& points) {
    // One count array serves all contours, so only the first call creates it. The points go into
    // an array of their own for each contour, at the same index as its count, so contours are
    // numbered in the order of the calls.
    if (!s.contourPointCounts.IsAllocated()) s.contourPointCounts.New(sizeof(std::int32_t));
    s.contourPointCounts.Append<std::int32_t>(static_cast<std::int32_t>(points.size()));
    s.contourPoints.emplace_back();
    s.contourPoints.back().New(sizeof(MeshPoint));
    for (const MeshPoint& p : points) s.contourPoints.back().Append(p);
    s.contourCount = static_cast<std::int32_t>(s.contourPoints.size());
}

// A closed star-like ring around (cx, cy), clockwise or not, or its open
// part.
std::vector<MeshPoint> Ring(std::mt19937& random, double cx, double cy, double radius, int n, bool clockwise,
                            bool open) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<MeshPoint> points;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n * (clockwise ? -1 : 1);
        // The radius varies between 0.6 and 1.0 of the given one while the angle keeps turning one
        // way, so a closed ring does not cross itself.
        const double r = radius * (0.6 + 0.4 * unit(random));
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
    if (open) {
        // Multiplying before the integer division keeps the share right: 40 points leave 26, and
        // the smallest ring of 3 leaves 2, a single segment.
        points.resize(static_cast<std::size_t>(n) * 2 / 3);
    } else {
        points.push_back(points.front());
    }
    return points;
}

TEST(ClearanceIndex, TheSameMinimumAsTheScan) {
    std::mt19937 random(70);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int layout = 0; layout < 12; ++layout) {
        AMGState s;
        AddContour(s, Ring(random, 50, 50, 50, 40 + 30 * layout, true, false));  // the outline
        const int inner = 1 + layout % 6;
        for (int k = 0; k < inner; ++k) {
            // Centres from 20 to 80 and radii from 2 to 12 let rings overlap each other and cross
            // the outline, which may come as near as 30 to its centre. The third and sixth rings
            // are open, so layouts with fewer than three have closed ones only.
            AddContour(s, Ring(random, 20 + 60 * unit(random), 20 + 60 * unit(random), 2 + 10 * unit(random),
                               3 + static_cast<int>(40 * unit(random)), false, k % 3 == 2));
        }
        const AClearanceIndex index(s);
        AQuendAMG& g = TheQuendAMG();
        for (std::int32_t c = 0; c < s.contourCount; ++c) {
            // A closed ring repeats its first point at the end, so that position is queried under
            // both of its indices.
            for (std::int32_t d = 0; d < s.ContourPointCount(c); ++d) {
                const MeshPoint& p = s.ContourPoint(c, d);
                const double scan = g.ContourPointClearance(s, p.x, p.y, c, d);
                // The comparison is exact, with no tolerance: the index has to arrive at the very
                // double the scan returns.
                EXPECT_EQ(index.Clearance(p.x, p.y, c, d), scan)
                    << "layout " << layout << ", contour " << c << ", point " << d;
                // Bounded: the same below the limit, infinity at or beyond it.
                EXPECT_EQ(index.Clearance(p.x, p.y, c, d, scan * 1.001), scan) << layout << "," << c << "," << d;
                EXPECT_EQ(index.Clearance(p.x, p.y, c, d, scan), std::numeric_limits<double>::infinity());
            }
        }
    }
}

TEST(ClearanceIndex, NothingThatCountsAndLongSegments) {
    // A triangle alone: every segment lies within two of each point.
    AMGState triangle;
    AddContour(triangle, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 0}});
    const AClearanceIndex lone(triangle);
    // With no segment left to measure, the unbounded query gives 1e10, not the infinity of a
    // bounded one.
    EXPECT_EQ(lone.Clearance(4, 0, 0, 1), 1e10);
    // Long thin segments beside a fine polyline fill many buckets.
    AMGState mixed;
    AddContour(mixed, {{0, 0, 0}, {1000, 0, 0}, {1000, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    std::vector<MeshPoint> fine;
    // The points run from x = 0 to 499.75 at heights 0.4 to 0.6, inside the strip, with segments
    // thousands of times shorter than its long sides.
    for (int k = 0; k < 2000; ++k) fine.push_back({0.25 * k, 0.5 + 0.1 * std::sin(k), 0});
    AddContour(mixed, fine);
    const AClearanceIndex index(mixed);
    for (std::int32_t c = 0; c < 2; ++c) {
        // Steps of seven check only point 0 of the strip's five, but 286 of the polyline's 2000.
        for (std::int32_t d = 0; d < mixed.ContourPointCount(c); d += 7) {
            const MeshPoint& p = mixed.ContourPoint(c, d);
            EXPECT_EQ(index.Clearance(p.x, p.y, c, d), TheQuendAMG().ContourPointClearance(mixed, p.x, p.y, c, d));
        }
    }
}

}  // namespace
