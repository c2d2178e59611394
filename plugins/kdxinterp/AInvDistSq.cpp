/*
 * Holds the point arrays and computes the inverse distance squared mean of all of them for each
 * position asked. Evaluate passes the arrays to SumWeights, which gathers the weights and the
 * weighted values in one pass, and then divides the two sums. Nothing is cached between calls, so
 * each evaluation costs time proportional to the number of points.
 */
#include "plugins/kdxinterp/AInvDistSq.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace kdx {

namespace {

// Four doubles a vector; the compiler maps them onto the machine's vector
// registers (two SSE2 halves, or one AVX register in the AVX2 clone).
typedef double Vec4 __attribute__((vector_size(32)));

// Scalar form of the vector loop's weight; both must clamp alike, or a point's weight would depend
// on its place in the arrays.
double Weight(double x, double y, double px, double py) {
    const double dx = x - px;
    const double dy = y - py;
    const double d = dx * dx + dy * dy;
    return 1.0 / (d < AInvDistSq::kLeastDistance ? AInvDistSq::kLeastDistance : d);
}

// The sums of 1 / d and v / d over n points, in two groups of four lanes.
__attribute__((target_clones("avx2", "default"))) void SumWeights(const double* px, const double* py,
                                                                  const double* pv, std::size_t n, double x,
                                                                  double y, double& weight, double& sum) {
    const Vec4 vx = {x, x, x, x};
    const Vec4 vy = {y, y, y, y};
    const Vec4 least = {AInvDistSq::kLeastDistance, AInvDistSq::kLeastDistance, AInvDistSq::kLeastDistance,
                        AInvDistSq::kLeastDistance};
    const Vec4 one = {1.0, 1.0, 1.0, 1.0};
    Vec4 weights[2] = {};
    Vec4 sums[2] = {};
    std::size_t i = 0;
    // With 19 points, two passes take points 0 to 15 and the scalar loop below takes 16 to 18.
    for (; i + 8 <= n; i += 8) {
        for (int k = 0; k < 2; ++k) {
            const std::size_t at = i + 4 * static_cast<std::size_t>(k);
            Vec4 ax, ay, av;
            // Copied because the arrays are only sure to be aligned for double, while a direct
            // Vec4 access would assume 32 bytes.
            std::memcpy(&ax, px + at, sizeof ax);
            std::memcpy(&ay, py + at, sizeof ay);
            std::memcpy(&av, pv + at, sizeof av);
            const Vec4 dx = vx - ax;
            const Vec4 dy = vy - ay;
            Vec4 d = dx * dx + dy * dy;
            // Chooses lane by lane, so one coinciding point does not alter its neighbours'
            // distances.
            d = d < least ? least : d;
            const Vec4 w = one / d;
            weights[k] += w;
            sums[k] += av * w;
        }
    }
    weight = 0.0;
    sum = 0.0;
    for (int lane = 0; lane < 4; ++lane) {
        weight += weights[0][lane] + weights[1][lane];
        sum += sums[0][lane] + sums[1][lane];
    }
    for (; i < n; ++i) {
        const double w = Weight(x, y, px[i], py[i]);
        weight += w;
        sum += pv[i] * w;
    }
}

}  // namespace

// A negative n is taken as 0 and gives empty arrays.
AInvDistSq::AInvDistSq(std::int32_t n, const double* x, const double* y, const double* v)
    : fX(x, x + std::max(n, 0)), fY(y, y + std::max(n, 0)), fV(v, v + std::max(n, 0)) {}

double AInvDistSq::Evaluate(double x, double y) const {
    if (fX.empty()) return std::numeric_limits<double>::quiet_NaN();
    double weight = 0.0;
    double sum = 0.0;
    SumWeights(fX.data(), fY.data(), fV.data(), fX.size(), x, y, weight, sum);
    // Values 10 and 20 at squared distances 1 and 4 give the sums 15 and 1.25, hence 12.
    return sum / weight;
}

}  // namespace kdx
