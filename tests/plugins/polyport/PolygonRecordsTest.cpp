// Which records the closed contours of a layer make: every place inside a
// contour lies in exactly one record, that of the innermost contour around
// it (the contour whose values the layer gives there); with alternating
// nesting (a domain's islands, picture polygons) the places inside an odd
// number of contours lie in none.
#include "plugins/polyport/PolygonRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Ring = std::vector<double>;

// A closed rectangle, counter-clockwise or not.
Ring Rectangle(double x0, double y0, double x1, double y1, bool clockwise) {
    Ring ring = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    if (clockwise) ring = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
    return ring;
}

bool Inside(const Ring& ring, double px, double py) {
    bool inside = false;
    const std::size_t n = ring.size() / 2;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = ring[2 * i], yi = ring[2 * i + 1];
        const double xj = ring[2 * j], yj = ring[2 * j + 1];
        if ((yi > py) != (yj > py) && px < xi + (py - yi) * (xj - xi) / (yj - yi)) inside = !inside;
    }
    return inside;
}

double Area(const Ring& ring) {
    double twice = 0.0;
    for (std::size_t i = 0; i + 3 < ring.size(); i += 2) twice += ring[i] * ring[i + 3] - ring[i + 2] * ring[i + 1];
    return std::abs(twice) / 2.0;
}

// Rectangles nested into each other or side by side, never crossing: each
// new one is placed inside a free part of a random earlier one (or of the
// whole field).  Their edges lie on a grid of even numbers, the sample
// points on odd ones.
std::vector<Ring> NestedRectangles(std::mt19937& random, int count) {
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    std::vector<Ring> rings;
    std::uniform_int_distribution<int> coin(0, 1);
    for (int attempt = 0; attempt < 40 * count && static_cast<int>(boxes.size()) < count; ++attempt) {
        Box room{0, 0, 400, 400};
        if (!boxes.empty() && coin(random) == 1) {
            room = boxes[std::uniform_int_distribution<std::size_t>(0, boxes.size() - 1)(random)];
        }
        if (room.x1 - room.x0 < 8 || room.y1 - room.y0 < 8) continue;
        std::uniform_int_distribution<int> x(room.x0 / 2 + 1, room.x1 / 2 - 1);
        std::uniform_int_distribution<int> y(room.y0 / 2 + 1, room.y1 / 2 - 1);
        Box b{2 * x(random), 2 * y(random), 2 * x(random), 2 * y(random)};
        if (b.x0 > b.x1) std::swap(b.x0, b.x1);
        if (b.y0 > b.y1) std::swap(b.y0, b.y1);
        if (b.x1 - b.x0 < 2 || b.y1 - b.y0 < 2) continue;
        // Each earlier box holds it, lies in it, or lies apart from it.
        const bool fits = std::all_of(boxes.begin(), boxes.end(), [&](const Box& o) {
            const bool holds = o.x0 < b.x0 && b.x1 < o.x1 && o.y0 < b.y0 && b.y1 < o.y1;
            const bool within = b.x0 < o.x0 && o.x1 < b.x1 && b.y0 < o.y0 && o.y1 < b.y1;
            const bool apart = b.x1 < o.x0 || o.x1 < b.x0 || b.y1 < o.y0 || o.y1 < b.y0;
            return holds || within || apart;
        });
        if (!fits) continue;
        boxes.push_back(b);
        rings.push_back(Rectangle(b.x0, b.y0, b.x1, b.y1, coin(random) == 1));
    }
    return rings;
}

TEST(PolygonRecords, EveryPlaceLiesInTheRecordOfTheInnermostContourAroundIt) {
    std::mt19937 random(158);
    for (int family = 0; family < 60; ++family) {
        const std::vector<Ring> rings = NestedRectangles(random, 2 + family % 12);
        SCOPED_TRACE(testing::Message() << "family " << family << " of " << rings.size() << " contours");
        for (const auto nesting : {polygonrecords::Nesting::kEveryOutline, polygonrecords::Nesting::kAlternate}) {
            const polygonrecords::Layout layout = polygonrecords::Records(rings, nesting);
            ASSERT_EQ(layout.records.size(), rings.size());
            for (int px = 1; px < 400; px += 6) {
                for (int py = 1; py < 400; py += 6) {
                    // The contours around the place, innermost first.
                    std::vector<std::size_t> around;
                    for (std::size_t k = 0; k < rings.size(); ++k) {
                        if (Inside(rings[k], px, py)) around.push_back(k);
                    }
                    std::sort(around.begin(), around.end(),
                              [&](std::size_t a, std::size_t b) { return Area(rings[a]) < Area(rings[b]); });
                    std::vector<std::size_t> records;
                    for (std::size_t k = 0; k < rings.size(); ++k) {
                        const std::vector<std::size_t>& rec = layout.records[k];
                        if (rec.empty() || !Inside(rings[rec[0]], px, py)) continue;
                        const bool inHole = std::any_of(rec.begin() + 1, rec.end(),
                                                        [&](std::size_t h) { return Inside(rings[h], px, py); });
                        if (!inHole) records.push_back(k);
                    }
                    const bool wanted = !around.empty() &&
                                        (nesting == polygonrecords::Nesting::kEveryOutline || around.size() % 2 == 1);
                    ASSERT_EQ(records.size(), wanted ? 1u : 0u) << "at (" << px << ", " << py << ")";
                    if (wanted) {
                        EXPECT_EQ(records[0], around[0]) << "at (" << px << ", " << py << ")";
                    }
                }
            }
        }
    }
}

// Contours on one outline are one ring: the first of them writes its
// record, the others none, and say on which they lie.
TEST(PolygonRecords, ContoursOnOneOutlineWriteOneRecord) {
    const std::vector<Ring> rings = {Rectangle(0, 0, 10, 10, false), Rectangle(2, 2, 4, 4, true),
                                     Rectangle(2, 2, 4, 4, false), Ring{}, Rectangle(2, 2, 4, 4, true)};
    const polygonrecords::Layout layout = polygonrecords::Records(rings, polygonrecords::Nesting::kEveryOutline);
    EXPECT_EQ(layout.records[0], (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(layout.records[1], (std::vector<std::size_t>{1}));
    for (const std::size_t k : {2, 3, 4}) EXPECT_TRUE(layout.records[k].empty()) << k;
    EXPECT_EQ(layout.writtenAs, (std::vector<std::size_t>{0, 1, 1, 3, 1}));
}

}  // namespace
