// Where the contours of a domain meet: two contours that cross, touch or
// overlap, or one that crosses itself.  The first generator meshes only
// contours that stay apart; it asks this before any work, so that a domain
// it cannot take is refused at once with the place that stops it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/ARealPoint.h"

namespace crossingcontours {

struct Meeting {
    // The two contours by their index in the list (the same one twice for
    // a contour that crosses itself); -1 when none meet.
    std::int32_t first = -1;
    std::int32_t second = -1;
    ARealPoint at;
    bool Found() const { return first >= 0; }
};

// A place where two of the contours meet or one crosses itself (decided
// exactly; a closed contour's last vertex repeats its first), the lowest
// pair of contours first.
Meeting Find(const std::vector<const APolygon*>& contours);

}  // namespace crossingcontours
