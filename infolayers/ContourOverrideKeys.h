// What the contour and vertex override tables share: the key word of a
// contour and the order of keys in a file.
#pragma once

#include <cstdint>
#include <vector>

#include "document/layers/AOverrideValues.h"

class AContour;
class AContourFamily;

namespace contourkeys {

// The key word of a contour (its object address) and back.
std::int64_t KeyOf(const AContour* contour);
AContour* ContourOf(std::int64_t key1);

// Sorts keys by the index of their contour in the family, then by word 0;
// contours that are not members go last, by address.  Without a family the
// order is left as it is.
void OrderByFamily(const AContourFamily* family, std::vector<AValueKey>& keys);

}  // namespace contourkeys
