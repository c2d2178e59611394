// Which side of the drawn boundary a point near it lies on, for counting
// only the part of a size grid's cell that lies in the domain.  The closed
// contours of the state's tables run with the domain on their right, as
// the orientation of the contours (and of the regions) leaves them: the
// outline one way, the islands the other.  Open contours have the domain
// on both sides and bound nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "meshgen/ASegmentGrid.h"

struct AMGState;

class ABoundarySide {
public:
    // The closed contours of the state's tables as they are now.
    explicit ABoundarySide(const AMGState& s);

    // Whether a boundary segment may pass within `reach` of the box.
    bool Near(double x0, double y0, double x1, double y1, double reach);
    // Whether the point lies in the domain by the nearest boundary segment
    // within `reach`: on its right, or at a corner on the right of both
    // its segments (of either where the domain's corner is wider than a
    // half turn); where several are nearest (two regions' common edge),
    // by any of them.  True when none lies within reach.
    bool Inside(double x, double y, double reach);

private:
    struct Segment {
        double ax, ay, bx, by;
        std::int32_t previous;  // the segment that ends where this one starts
        std::int32_t next;      // the one that starts where this one ends
    };
    // Whether the point is in the domain by segment i, whose nearest point
    // to it is its start (end < 0), its end (end > 0) or between (0).
    bool InsideBy(std::int32_t i, int end, double x, double y) const;

    std::vector<Segment> segments_;
    ASegmentGrid grid_;
    std::vector<std::int32_t> found_;
};
