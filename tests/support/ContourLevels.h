// What the contouring tests and benchmarks share: a filter that takes every
// value, and the levels of a contouring's result copied out.
#pragma once

#include <vector>

#include "framework/base/ABlock.h"
#include "geometry/ARealPoint.h"
#include "geometry/ComputeLinearContours.h"
#include "geometry/XValueFilter.h"

namespace testsupport {

class AcceptAllValues : public XValueFilter {
public:
    bool Accepts(const double*) const override { return true; }
};

using ContourLine = std::vector<ARealPoint>;
using ContourLevel = std::vector<ContourLine>;

// The polylines of every level of the result, which is then freed and
// emptied.
inline std::vector<ContourLevel> TakeContourLevels(APtrBlock& result) {
    std::vector<ContourLevel> levels;
    for (void* item : result) {
        ContourLevel level;
        for (void* line : *static_cast<APtrBlock*>(item)) {
            const auto& points = *static_cast<ARealPointBlock*>(line);
            level.emplace_back(points.begin(), points.end());
        }
        levels.push_back(std::move(level));
    }
    DeleteContourLevels(result);
    return levels;
}

}  // namespace testsupport
