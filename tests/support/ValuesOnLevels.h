// Node values that sit exactly on contour levels, as data rounded to the
// contour interval do: a share of the nodes of a smooth field moved onto the
// nearest level, the levels made as the contouring makes them (the first,
// then adding the step while below the last plus a millionth of a step).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

// A terrain of nine hills of different heights and widths on a gentle
// slope over the unit square.
inline double NineHills(double x, double y) {
    struct Hill {
        double x, y, height, width;
    };
    static constexpr Hill kHills[] = {{0.18, 0.23, 0.9, 0.12}, {0.52, 0.17, 0.5, 0.09}, {0.83, 0.21, 1.3, 0.15},
                                      {0.21, 0.49, 1.1, 0.16}, {0.47, 0.55, 0.7, 0.10}, {0.79, 0.46, 0.4, 0.13},
                                      {0.24, 0.81, 0.6, 0.11}, {0.55, 0.84, 1.4, 0.17}, {0.82, 0.77, 0.8, 0.09}};
    double z = 0.3 * x - 0.2 * y;
    for (const Hill& h : kHills) {
        z += h.height * std::exp(-((x - h.x) * (x - h.x) + (y - h.y) * (y - h.y)) / (2 * h.width * h.width));
    }
    return z;
}

// Levels over the values' range: a step of an eleventh of it, the first
// half a step above the least value.
struct LevelRange {
    double first = 0, last = 0, step = 0;
};

inline LevelRange LevelsOverTheRange(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double step = (*high - *low) / 11;
    return {*low + 0.5 * step, *high, step};
}

// The levels as the contouring makes them from the range.
inline std::vector<double> LevelsOf(const LevelRange& range) {
    std::vector<double> levels;
    for (double level = range.first; level < range.last + 1e-6 * range.step; level += range.step) {
        levels.push_back(level);
    }
    return levels;
}

// Each value, with the chance `share` (drawn from the seed), moved onto the
// nearest level.
inline void MoveOntoLevels(std::vector<double>& values, const std::vector<double>& levels, double share,
                           std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (double& value : values) {
        if (!(unit(engine) < share)) continue;
        const auto nearest = std::min_element(levels.begin(), levels.end(), [value](double a, double b) {
            return std::abs(a - value) < std::abs(b - value);
        });
        value = *nearest;
    }
}

}  // namespace testsupport
