// The pixels that a port's fill of one polygon lights, worked out without
// Cairo: the polygon's corners are the centres of whole pixels (as
// Port::Polygon places them) and the fill is Cairo's, without antialiasing,
// by the even-odd rule.  Cairo (1.16) samples each row of pixels a 256th
// of a pixel above the row's centres and starts a run at the first pixel
// whose left side an edge's crossing, rounded to its fixed-point steps,
// does not pass; a run also takes in a gap of one pixel before the next
// crossing of the same row.  The runs here are made by that arithmetic, so
// they are Cairo's pixels for a polygon that lies wholly inside the clip (a
// path reaching past it is cut by Cairo first, and is left to Cairo).  A
// path of many closed parts (a mesh's elements filled in one call) costs
// one pass over its edges' rows instead of Cairo's path, edges and spans;
// edges on the same two corners are counted once, with their parity.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/objects/object.h"

namespace kit {

// Pixels [x0, x1) of row y.
struct PixelRun {
    int y = 0;
    int x0 = 0;
    int x1 = 0;
};

class EvenOddRuns {
public:
    // The runs of the closed polygon points[0], ..., points[count - 1]
    // (the last point joined to the first), row by row from the top and
    // left to right within a row.
    const std::vector<PixelRun>& Make(const Point* points, int count);
    // The runs of the path of `parts` closed parts, part i of counts[i]
    // points following part i - 1's (each part's last point joined to its
    // first), filled as one by the even-odd rule.
    const std::vector<PixelRun>& Make(const Point* points, const int* counts, int parts);

private:
    struct Edge {
        int topX, topY, bottomX, bottomY;
        int odd;  // the parity of the number of edges on these corners
    };
    std::vector<std::uint64_t> keys_;
    std::vector<Edge> edges_;
    std::vector<int> rowStart_;
    std::vector<int> rowFill_;
    std::vector<int> crossings_;
    std::vector<PixelRun> runs_;
};

}  // namespace kit
