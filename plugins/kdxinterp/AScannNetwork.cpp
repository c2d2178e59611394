/*
 * The constructor turns the values into classes, finds the scaling ranges, scales the points,
 * shifts each a little at random and indexes the shifted positions as units. Evaluate scales a
 * position by the same ranges and answers the class of the unit the index finds nearest. Units
 * keep the order of the points, so one number serves the classes, the weights and the index.
 */
#include "plugins/kdxinterp/AScannNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace kdx {

ScannNorm ScannNormOf(const char* code) {
    if (code != nullptr && std::strcmp(code, "L1") == 0) return ScannNorm::kL1;
    if (code != nullptr && std::strcmp(code, "Ln") == 0) return ScannNorm::kLn;
    return ScannNorm::kL2;
}

// For the points (0, 0) and (3, 4), kL2 gives 25, kL1 gives 7 and kLn gives 4.
float ScannDistance(ScannNorm norm, const float* a, const float* b, std::int32_t inputs) {
    float d = 0.0f;
    for (std::int32_t i = 0; i < inputs; ++i) {
        const float e = a[i] - b[i];
        switch (norm) {
            case ScannNorm::kL2: d += e * e; break;
            case ScannNorm::kL1: d += std::fabs(e); break;
            case ScannNorm::kLn: d = std::max(d, std::fabs(e)); break;
        }
    }
    return d;
}

float ScannScale(double value, float low, float high) {
    return static_cast<float>((value - low) / (static_cast<double>(high) - low));
}

std::int32_t ScannClassOf(double value) {
    if (!(value >= 1.0)) return 1;  // NaN too
    // Both limits are tested before the cast, since converting a double beyond the range of int32
    // is undefined. 2.9 gives 2, and 30 gives 24.
    if (value >= AScannNetwork::kClassCount) return AScannNetwork::kClassCount;
    return static_cast<std::int32_t>(value);
}

AScannNetwork::RandomSource AScannNetwork::SeededSource(std::uint32_t seed) {
    // Copies of the returned function share this engine, so they draw from one sequence. The
    // factor 2^-32 takes the largest draw, 4294967295, to just below 1.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return static_cast<double>((*engine)()) * 0x1p-32; };
}

AScannNetwork::AScannNetwork(std::int32_t n, const double* x, const double* y, const double* v,
                             RandomSource random)
    : fUnitCount(std::max(n, 0)), fRandom(std::move(random)) {
    const auto count = static_cast<std::size_t>(fUnitCount);
    fClass.resize(count);
    for (std::size_t i = 0; i < count; ++i) fClass[i] = static_cast<std::int8_t>(ScannClassOf(v[i]));
    // Evaluate answers for zero or one unit before it needs ranges or an index, so the weights
    // stay empty here.
    if (fUnitCount < 2) return;

    SetRanges(n, x, y);
    std::vector<float> sx(count), sy(count);
    for (std::size_t i = 0; i < count; ++i) {
        sx[i] = ScannScale(x[i], fLowX, fHighX);
        sy[i] = ScannScale(y[i], fLowY, fHighY);
    }
    // Each unit starts off its point by at most a tenth of the squared
    // distance to the nearest other point, in each coordinate.
    ANearestIndex<float> points;
    points.Build(n, sx.data(), sy.data());
    fWeightX.resize(count);
    fWeightY.resize(count);
    for (std::int32_t k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const ANearestIndex<float>::Hit other = points.Nearest(sx[i], sy[i], k);
        const float m = other.Found() ? other.distance : 0.0f;
        // Two draws per unit, x before y: this order is part of what makes a seed give the same
        // network again.
        const auto rx = static_cast<float>(fRandom());
        const auto ry = static_cast<float>(fRandom());
        // With m = 0.04 and a draw of 0.75 the shift is 0.5 * 0.1 * 0.04 = 0.002.
        fWeightX[i] = sx[i] + (2.0f * rx - 1.0f) * 0.1f * m;
        fWeightY[i] = sy[i] + (2.0f * ry - 1.0f) * 0.1f * m;
    }
    fUnits.Build(n, fWeightX.data(), fWeightY.data());
}

// The data fills the middle third of each range; a coordinate the same for
// every point gets the range of ±1 around it.
void AScannNetwork::SetRanges(std::int32_t n, const double* x, const double* y) {
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    for (std::int32_t i = 0; i < n; ++i) {
        if (std::isfinite(x[i])) {
            minX = std::min(minX, x[i]);
            maxX = std::max(maxX, x[i]);
        }
        if (std::isfinite(y[i])) {
            minY = std::min(minY, y[i]);
            maxY = std::max(maxY, y[i]);
        }
    }
    const auto range = [](double low, double high, float& lowOut, float& highOut) {
        if (!(low <= high)) low = high = 0.0;  // no finite coordinate
        const double extent = high - low;
        // Points from 10 to 20 give the range 0 to 30, which scales them to 1/3 and 2/3.
        lowOut = static_cast<float>(extent > 0.0 ? low - 1.0 * extent : low - 1.0);
        highOut = static_cast<float>(extent > 0.0 ? high + 1.0 * extent : high + 1.0);
        // Around 1e10, for example, low - 1 and high + 1 round to the same float. One step outward
        // on each side keeps ScannScale from dividing by zero.
        if (!(lowOut < highOut)) {  // an extent lost in float
            lowOut = std::nextafter(lowOut, -std::numeric_limits<float>::infinity());
            highOut = std::nextafter(highOut, std::numeric_limits<float>::infinity());
        }
    };
    range(minX, maxX, fLowX, fHighX);
    range(minY, maxY, fLowY, fHighY);
}

std::int32_t AScannNetwork::Winner(float sx, float sy) const {
    const ANearestIndex<float>::Hit hit = fUnits.Nearest(sx, sy);
    return hit.Found() ? hit.index : -1;
}

double AScannNetwork::Evaluate(double x, double y) const {
    if (fUnitCount == 0) return std::numeric_limits<double>::quiet_NaN();
    if (fUnitCount == 1) return fClass[0];
    const float sx = ScannScale(x, fLowX, fHighX);
    const float sy = ScannScale(y, fLowY, fHighY);
    // Written as a negated test, so that a NaN position fails it and gets the default value too.
    if (!(sx >= 0.0f && sx <= 1.0f && sy >= 0.0f && sy <= 1.0f)) return kDefaultValue;
    const std::int32_t winner = Winner(sx, sy);
    return winner >= 0 ? fClass[static_cast<std::size_t>(winner)] : kDefaultValue;
}

}  // namespace kdx
