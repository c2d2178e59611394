// The storage of a node's list of element handles.  A node keeps only the
// pointer and the count: the capacity follows from the count (the smallest
// size class that holds it), so a list costs no header, and the arrays of
// the common sizes come from pools of slots instead of the heap (a million
// nodes of a triangle mesh hold six handles each).
#pragma once

#include <cstdint>

class AGraphicElement;

class AElementHandleArrays {
public:
    using Handle = AGraphicElement*;

    // The room of an array that holds `count` handles: 0 for none, then
    // 4, 6, 8, 12 and beyond that powers of two.
    static std::uint32_t Capacity(std::uint32_t count);
    // An array of Capacity(count) slots (count > 0); its contents are
    // unspecified.  Throws std::bad_alloc.
    static Handle* Allocate(std::uint32_t count);
    // Gives back an array that Allocate made for a count of the same
    // capacity; null is ignored.
    static void Free(Handle* items, std::uint32_t count) noexcept;
};
