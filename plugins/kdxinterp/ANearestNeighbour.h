// "NN2D": the value of the nearest point; of equally near points the one
// given first.  A k-d tree built at prepare answers as the scan over all
// points in their order would.
#pragma once

#include "plugins/kdxinterp/ANearestIndex.h"
#include "plugins/kdxinterp/ATrainedData.h"

#include <cstdint>
#include <vector>

namespace kdx {

class ANearestNeighbour : public ATrainedData {
public:
    ANearestNeighbour(std::int32_t n, const double* x, const double* y, const double* v);
    // NaN without points or at a position that is not a number.
    double Evaluate(double x, double y) const override;

private:
    std::vector<double> fValues;
    ANearestIndex<double> fIndex;
};

}  // namespace kdx
