// The storage of a node's list of element handles.  A node keeps only the
// pointer and the count: the capacity follows from the count (the smallest
// size class that holds it), so a list costs no header, and the arrays of
// the common sizes come from pools of slots instead of the heap (a million
// nodes of a triangle mesh hold six handles each).
//
// A handle is kept in 32 bits: the number of the pool block that holds the
// element and the handle's offset in it, in words.  An element outside the
// pools (on the stack, or of a larger subclass, from the heap) is kept in a
// table instead, under block number 0, until it dies.
#pragma once

#include <cstdint>

#include "framework/base/AObjectPool.h"

class AGraphicElement;

class AElementHandleArrays {
public:
    using Handle = std::uint32_t;

    // The room of an array that holds `count` handles: 0 for none, then
    // 4, 6, 8, 12 and beyond that powers of two.
    static std::uint32_t Capacity(std::uint32_t count);
    // An array of Capacity(count) slots (count > 0); its contents are
    // unspecified.  Throws std::bad_alloc.
    static Handle* Allocate(std::uint32_t count);
    // Gives back an array that Allocate made for a count of the same
    // capacity; null is ignored.
    static void Free(Handle* items, std::uint32_t count) noexcept;

    // The 32 bits of a live element's handle.  Throws std::bad_alloc when
    // the table of elements outside the pools is full.
    static Handle Encode(AGraphicElement* element);
    // The handle that a list holding the element holds, found without
    // entering the element in the table; false when no list can hold it.
    static bool Find(const AGraphicElement* element, Handle& handle) noexcept;
    static AGraphicElement* Decode(Handle handle) {
        const std::uint32_t block = handle >> kOffsetBits;
        if (block == 0) [[unlikely]]
            return DecodeUnpooled(handle);
        return reinterpret_cast<AGraphicElement*>(AObjectPool::NumberedBlockStart(block) +
                                                  (std::uintptr_t{handle & kOffsetMask} << 3));
    }
    // An element outside the pools leaves the table as it dies (nothing
    // for pooled ones).
    static void Forget(const AGraphicElement* element) noexcept;

private:
    // Offsets in words of a 2 MB block.
    static constexpr std::uint32_t kOffsetBits = 18;
    static constexpr std::uint32_t kOffsetMask = (std::uint32_t{1} << kOffsetBits) - 1;
    static_assert((std::size_t{8} << kOffsetBits) == AObjectPool::kBlockBytes);
    static_assert((std::uint64_t{AObjectPool::kBlockNumbers} << kOffsetBits) <= (std::uint64_t{1} << 32));

    static AGraphicElement* DecodeUnpooled(Handle handle);
};
