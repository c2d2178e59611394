// Finding an item by its number among items kept in ascending number order
// (the nodes and elements of a mesh), by interpolation search: the first
// probe is placed where the number would stand were the numbers spread
// evenly, so a list numbered without gaps is hit at once.  Later probes
// interpolate within the range still possible, and a probe that fails to
// halve that range is followed by one in its middle, so that no spread of
// numbers makes the search slower than a bisection by more than twice.
#pragma once

#include <algorithm>
#include <cstdint>

namespace numbersearch {

// The index of an item numbered `number` among the `count` items, whose
// numbers numberAt(i) ascend with i; -1 when none has it.  `probes`, when
// given, receives the count of items looked at.  Every product is formed in
// 64 bits: a count and a number span of 32 bits each cannot overflow it.
template <class NumberAt>
std::int32_t FindByNumber(std::int32_t count, std::int32_t number, NumberAt numberAt,
                          std::int32_t* probes = nullptr) {
    std::int32_t looked = 0;
    auto finish = [&](std::int32_t found) {
        if (probes != nullptr) *probes = looked;
        return found;
    };
    if (count <= 0) return finish(-1);
    std::int64_t low = 0;
    std::int64_t high = count - 1;
    const std::int64_t n = number;
    std::int64_t lowNumber = numberAt(0);
    std::int64_t highNumber = numberAt(static_cast<std::int32_t>(high));
    if (n < lowNumber || n > highNumber) return finish(-1);
    // The first probe: count x (N - first) / (last - first), or N itself
    // when every number is the same.
    std::int64_t probe = highNumber == lowNumber ? n : count * (n - lowNumber) / (highNumber - lowNumber);
    probe = std::clamp<std::int64_t>(probe, 0, count - 1);
    for (;;) {
        ++looked;
        const std::int64_t at = numberAt(static_cast<std::int32_t>(probe));
        if (at == n) return finish(static_cast<std::int32_t>(probe));
        if (low >= high) return finish(-1);
        const std::int64_t width = high - low;
        if (n < at) {
            high = probe - 1;
        } else {
            low = probe + 1;
        }
        if (low > high) return finish(-1);
        if (2 * (high - low) > width) {
            probe = low + (high - low) / 2;
            continue;
        }
        lowNumber = numberAt(static_cast<std::int32_t>(low));
        highNumber = numberAt(static_cast<std::int32_t>(high));
        if (n < lowNumber || n > highNumber) return finish(-1);
        probe = highNumber == lowNumber ? low : low + (high - low) * (n - lowNumber) / (highNumber - lowNumber);
        probe = std::clamp(probe, low, high);
    }
}

}  // namespace numbersearch
