#include "meshgen/CornerWalk.h"

#include <algorithm>
#include <cmath>

#include "meshgen/FrontGeometry.h"

namespace cornerwalk {

namespace {

// Directions closer than this (radians) are one edge's.
constexpr double kSameDirection = 1e-12;

}  // namespace

void CornerDirections::Add(double x, double y, double toX, double toY) {
    if (x == toX && y == toY) return;
    const double direction = std::atan2(toY - y, toX - x);
    std::vector<double>& list = directions_[{x, y}];
    for (const double known : list) {
        if (std::abs(known - direction) < kSameDirection) return;
    }
    list.push_back(direction);
}

double CornerDirections::NarrowestAngle(double x, double y, double toX, double toY) const {
    constexpr double kPi = frontgeometry::kPi;
    const auto found = directions_.find({x, y});
    if (found == directions_.end() || (x == toX && y == toY)) return kPi;
    const double direction = std::atan2(toY - y, toX - x);
    double narrowest = kPi;
    for (const double other : found->second) {
        double gap = std::fmod(std::abs(other - direction), 2.0 * kPi);
        gap = std::min(gap, 2.0 * kPi - gap);
        if (gap < kSameDirection) continue;
        narrowest = std::min(narrowest, gap);
    }
    return narrowest;
}

std::vector<double> CornerStations(double size, double angle) {
    if (!(angle < kNarrowCorner) || !(size > 0.0)) return {};
    // With the first nodes one size from the tip on both lines, the
    // second may lie up to 2 cos(angle) sizes away.
    return {size, size * kSecondNodeShare * 2.0 * std::cos(angle)};
}

}  // namespace cornerwalk
