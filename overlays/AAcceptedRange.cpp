#include "overlays/AAcceptedRange.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "overlays/AOverlayValidRangInfo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

AAcceptedRange AAcceptedRange::MarkAccepted(std::span<const double> values, const AOverlayValidRangInfo& conditions,
                                            std::uint64_t* accepted, std::size_t firstWord, std::size_t lastWord) {
    assert(firstWord <= lastWord && lastWord <= (values.size() + 63) / 64);
    AAcceptedRange range;
    if (conditions.AcceptsEverything()) {
        const std::size_t end = std::min(values.size(), lastWord * 64);
        if (firstWord * 64 < end) range.TakeEach(values.subspan(firstWord * 64, end - firstWord * 64));
        for (std::size_t word = firstWord; word < lastWord; ++word) {
            const std::size_t inWord = std::min<std::size_t>(64, values.size() - word * 64);
            accepted[word] = inWord == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inWord) - 1;
        }
        return range;
    }
    for (std::size_t word = firstWord; word < lastWord; ++word) {
        std::uint64_t bits = 0;
        const std::size_t end = std::min(values.size(), (word + 1) * 64);
        for (std::size_t i = word * 64; i < end; ++i) {
            const double v = values[i];
            if (!conditions.Accepts(v)) continue;
            bits |= std::uint64_t{1} << (i & 63);
            range.Take(v);
        }
        accepted[word] = bits;
    }
    return range;
}

void AAcceptedRange::TakeEach(std::span<const double> values) {
    std::size_t i = 0;
    // Up to the first number one at a time: a range that has one only
    // moves by comparisons, which pass over what is not a number.
    for (; i < values.size() && !fAnyNumber; ++i) Take(values[i]);
#if defined(__SSE2__)
    // Eight lanes, each with its own ends, starting from the range so far:
    // maxpd(v, high) is v > high ? v : high, and minpd the same with <, so
    // each lane keeps the first of its equal values, as Take does.
    constexpr std::size_t kLanes = 8;
    if (values.size() - i >= 4 * kLanes) {
        const std::size_t first = i;
        __m128d high[kLanes / 2];
        __m128d low[kLanes / 2];
        for (std::size_t k = 0; k < kLanes / 2; ++k) {
            high[k] = _mm_set1_pd(fHighest);
            low[k] = _mm_set1_pd(fLowest);
        }
        for (; i + kLanes <= values.size(); i += kLanes) {
            for (std::size_t k = 0; k < kLanes / 2; ++k) {
                const __m128d v = _mm_loadu_pd(values.data() + i + 2 * k);
                high[k] = _mm_max_pd(v, high[k]);
                low[k] = _mm_min_pd(v, low[k]);
            }
        }
        double highs[kLanes];
        double lows[kLanes];
        for (std::size_t k = 0; k < kLanes / 2; ++k) {
            _mm_storeu_pd(highs + 2 * k, high[k]);
            _mm_storeu_pd(lows + 2 * k, low[k]);
        }
        // Which lane's end came first is known only where the ends' values
        // tell it: equal ends of other bits (zeros of both signs) take the
        // stretch again one value at a time.
        double highest = highs[0];
        double lowest = lows[0];
        for (std::size_t k = 1; k < kLanes; ++k) {
            if (highs[k] > highest) highest = highs[k];
            if (lows[k] < lowest) lowest = lows[k];
        }
        bool known = true;
        for (std::size_t k = 0; k < kLanes; ++k) {
            known = known && (highs[k] != highest || std::bit_cast<std::uint64_t>(highs[k]) ==
                                                          std::bit_cast<std::uint64_t>(highest));
            known = known && (lows[k] != lowest || std::bit_cast<std::uint64_t>(lows[k]) ==
                                                        std::bit_cast<std::uint64_t>(lowest));
        }
        if (known) {
            fHighest = highest;
            fLowest = lowest;
        } else {
            i = first;
        }
    }
#endif
    for (; i < values.size(); ++i) Take(values[i]);
}

void AAcceptedRange::Follow(const AAcceptedRange& next) {
    if (!fAny) {
        *this = next;
        return;
    }
    if (fFirstIsNaN || !next.fAnyNumber) return;
    assert(fAnyNumber);
    if (next.fHighest > fHighest) fHighest = next.fHighest;
    if (next.fLowest < fLowest) fLowest = next.fLowest;
}
