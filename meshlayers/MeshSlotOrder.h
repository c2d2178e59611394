// Override values of a mesh are written in the order of the mesh's own
// arrays, so that a saved project reads back in the same order whatever
// order the values were set in.
#pragma once

#include "document/layers/AOverrideValues.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace meshkeys {

// `slotOf(key)` is the slot of the key's node or element in its mesh, -1
// when it is outside any: those keys go last, in the order they came.
template <class SlotOf>
void OrderByMeshSlot(std::vector<AValueKey>& keys, SlotOf slotOf) {
    auto slot = [&](const AValueKey& key) { return static_cast<std::uint32_t>(slotOf(key)); };
    std::stable_sort(keys.begin(), keys.end(), [&](const AValueKey& a, const AValueKey& b) { return slot(a) < slot(b); });
}

}  // namespace meshkeys
