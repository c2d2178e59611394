// "InvDistSq": inverse distance squared weighting over every point, with no
// cut-off: the sum of vi / di over the sum of 1 / di, where di is the squared
// distance raised to at least 2^-26 so that a point at the position itself
// weighs much but finitely.  The points are kept as contiguous x, y and value
// arrays, summed in independent lanes that the compiler turns into vector
// instructions.
#pragma once

#include "plugins/kdxinterp/ATrainedData.h"

#include <cstdint>
#include <vector>

namespace kdx {

class AInvDistSq : public ATrainedData {
public:
    // The smallest squared distance a point is weighed at: the square root of
    // the double machine epsilon.
    static constexpr double kLeastDistance = 1.4901161193847656e-8;

    AInvDistSq(std::int32_t n, const double* x, const double* y, const double* v);
    // NaN without points.
    double Evaluate(double x, double y) const override;

private:
    std::vector<double> fX, fY, fV;
};

}  // namespace kdx
