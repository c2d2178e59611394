/*
 * Hands out a slot's address, which a later Append may invalidate by reallocating.
 */
#include "kit/core/array.h"

void* ARRAY_GenGetI(kit::Array* array, int index) {
    if (array == nullptr || index < 0 || index >= array->count) return nullptr;
    return &array->elements[static_cast<std::size_t>(index)];
}
