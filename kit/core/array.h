// ARRAY_: the kit's generic arrays.  An array's first word is its count;
// its elements are pointer-sized and reached by index.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

struct Array {
    std::int32_t count = 0;
    std::vector<void*> elements;

    void Append(void* element) {
        elements.push_back(element);
        count = static_cast<std::int32_t>(elements.size());
    }
    void Clear() {
        elements.clear();
        count = 0;
    }
};

}  // namespace kit

// The address of element `index`; none outside [0, count).
void* ARRAY_GenGetI(kit::Array* array, int index);
