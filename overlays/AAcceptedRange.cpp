#include "overlays/AAcceptedRange.h"

#include <algorithm>
#include <cassert>

#include "overlays/AOverlayValidRangInfo.h"

AAcceptedRange AAcceptedRange::MarkAccepted(std::span<const double> values, const AOverlayValidRangInfo& conditions,
                                            std::uint64_t* accepted, std::size_t firstWord, std::size_t lastWord) {
    assert(firstWord <= lastWord && lastWord <= (values.size() + 63) / 64);
    AAcceptedRange range;
    if (conditions.AcceptsEverything()) {
        const std::size_t end = std::min(values.size(), lastWord * 64);
        for (std::size_t i = firstWord * 64; i < end; ++i) range.Take(values[i]);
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
