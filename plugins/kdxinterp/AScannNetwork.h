// "SCANN2D/v1": a small competitive network that classifies.  The values are
// class numbers 1 to 24; each point becomes one unit placed at the point's
// scaled position plus a small random offset, and a position answers the
// class of the nearest unit, or 9999 outside the scaling range.  Each network
// keeps its own scaling ranges, counts and random source, so any number of
// them live side by side.
#pragma once

#include "plugins/kdxinterp/ANearestIndex.h"
#include "plugins/kdxinterp/ATrainedData.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kdx {

// The norms of ScannDistance: L2 the sum of squared differences (no root),
// L1 the sum of absolute differences, Ln the largest absolute difference.
enum class ScannNorm { kL2, kL1, kLn };

// The norm of its two-letter code ("L2", "L1", "Ln"); L2 for any other.
ScannNorm ScannNormOf(const char* code);
float ScannDistance(ScannNorm norm, const float* a, const float* b, std::int32_t inputs);
// (value - low) / (high - low).
float ScannScale(double value, float low, float high);
// The integer part of the value, raised to 1 and lowered to 24.
std::int32_t ScannClassOf(double value);

class AScannNetwork : public ATrainedData {
public:
    static constexpr std::int32_t kInputCount = 2;
    static constexpr std::int32_t kClassCount = 24;
    static constexpr float kDefaultValue = 9999.0f;
    // The default random source: a Mersenne twister of this seed, so that the
    // same points always make the same network.
    static constexpr std::uint32_t kDefaultSeed = 5489u;

    // A uniform number in [0, 1).
    using RandomSource = std::function<double()>;
    static RandomSource SeededSource(std::uint32_t seed);

    AScannNetwork(std::int32_t n, const double* x, const double* y, const double* v,
                  RandomSource random = SeededSource(kDefaultSeed));
    // NaN without points; the point's class for one point; else 9999 outside
    // the scaling range and the winning unit's class inside.
    double Evaluate(double x, double y) const override;

    std::int32_t UnitCount() const { return fUnitCount; }
    float LowX() const { return fLowX; }
    float HighX() const { return fHighX; }
    float LowY() const { return fLowY; }
    float HighY() const { return fHighY; }
    float WeightX(std::int32_t unit) const { return fWeightX[static_cast<std::size_t>(unit)]; }
    float WeightY(std::int32_t unit) const { return fWeightY[static_cast<std::size_t>(unit)]; }
    std::int32_t ClassOf(std::int32_t unit) const { return fClass[static_cast<std::size_t>(unit)]; }
    // The first unit nearest to the scaled position; -1 for none.
    std::int32_t Winner(float sx, float sy) const;

private:
    void SetRanges(std::int32_t n, const double* x, const double* y);

    std::int32_t fUnitCount = 0;
    float fLowX = 0.0f, fHighX = 1.0f, fLowY = 0.0f, fHighY = 1.0f;
    std::vector<float> fWeightX, fWeightY;
    std::vector<std::int8_t> fClass;
    ANearestIndex<float> fUnits;
    RandomSource fRandom;
};

}  // namespace kdx
