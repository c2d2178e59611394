#include "plugins/kdxinterp/AInvDistSq.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace kdx {

namespace {

// Lanes summed apart; the compiler keeps each group of lanes in vector
// registers.
constexpr std::size_t kLanes = 8;

}  // namespace

AInvDistSq::AInvDistSq(std::int32_t n, const double* x, const double* y, const double* v)
    : fX(x, x + std::max(n, 0)), fY(y, y + std::max(n, 0)), fV(v, v + std::max(n, 0)) {}

double AInvDistSq::Evaluate(double x, double y) const {
    const std::size_t n = fX.size();
    if (n == 0) return std::numeric_limits<double>::quiet_NaN();
    const double* px = fX.data();
    const double* py = fY.data();
    const double* pv = fV.data();
    double weights[kLanes] = {};
    double sums[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t j = 0; j < kLanes; ++j) {
            const double dx = x - px[i + j];
            const double dy = y - py[i + j];
            const double d = dx * dx + dy * dy;
            const double w = 1.0 / (d < kLeastDistance ? kLeastDistance : d);
            weights[j] += w;
            sums[j] += pv[i + j] * w;
        }
    }
    for (; i < n; ++i) {
        const double dx = x - px[i];
        const double dy = y - py[i];
        const double d = dx * dx + dy * dy;
        const double w = 1.0 / (d < kLeastDistance ? kLeastDistance : d);
        weights[0] += w;
        sums[0] += pv[i] * w;
    }
    double weight = 0.0;
    double sum = 0.0;
    for (std::size_t j = 0; j < kLanes; ++j) {
        weight += weights[j];
        sum += sums[j];
    }
    return sum / weight;
}

}  // namespace kdx
