/*
 * Turns contours into integer key words and back, and sorts override keys by family position, so
 * that the order of members does not depend on memory addresses.
 */
#include "infolayers/ContourOverrideKeys.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "geometry/AContourFamily.h"

namespace contourkeys {

std::int64_t KeyOf(const AContour* contour) {
    // ContourOf goes back through AObject, so the address must be taken as an AObject here too.
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(static_cast<const AObject*>(contour)));
}

AContour* ContourOf(std::int64_t key1) {
    return static_cast<AContour*>(reinterpret_cast<AObject*>(static_cast<std::intptr_t>(key1)));
}

void OrderByFamily(const AContourFamily* family, std::vector<AValueKey>& keys) {
    if (family == nullptr) return;
    std::unordered_map<std::int64_t, int> index;
    for (int i = 0; i < family->ContourCount(); ++i) index[KeyOf(family->GetContour(i))] = i;
    // Members rank from 0 to the count less one, so this rank sorts after them.
    const int none = family->ContourCount();
    auto rank = [&](const AValueKey& k) {
        const auto found = index.find(k.word1);
        return std::make_tuple(found != index.end() ? found->second : none, k.word1, k.word0);
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const AValueKey& a, const AValueKey& b) { return rank(a) < rank(b); });
}

}  // namespace contourkeys
