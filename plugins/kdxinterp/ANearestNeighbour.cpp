/*
 * Keeps a copy of the values beside an index of the points, so that the number of a hit picks the
 * value to answer.
 */
#include "plugins/kdxinterp/ANearestNeighbour.h"

#include <algorithm>
#include <limits>

namespace kdx {

ANearestNeighbour::ANearestNeighbour(std::int32_t n, const double* x, const double* y, const double* v)
    : fValues(v, v + std::max(n, 0)) {
    // A negative n counts as no points.
    fIndex.Build(std::max(n, 0), x, y);
}

double ANearestNeighbour::Evaluate(double x, double y) const {
    const ANearestIndex<double>::Hit hit = fIndex.Nearest(x, y);
    return hit.Found() ? fValues[static_cast<std::size_t>(hit.index)] : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace kdx
