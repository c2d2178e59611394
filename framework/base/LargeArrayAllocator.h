// An allocator for the large arrays that are read in no particular order
// (the working lists of a triangulation of a million nodes, the object
// stream's tables of a project of a million objects) or filled fresh in one
// pass: an array of a few megabytes or more is placed on 2 MB boundaries and
// the system is asked to back it with huge pages, so that reading it at
// random costs a cache miss, not also a page-table walk for every access.
// Smaller arrays come from the ordinary heap.  Where the system has no huge
// pages the arrays are only aligned.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <vector>

#include "framework/base/HugePages.h"

template <class T>
class LargeArrayAllocator {
public:
    using value_type = T;

    // Arrays from this size on are placed for huge pages (one huge page:
    // the rounding up wastes less than the array's own size).
    static constexpr std::size_t kLargeBytes = std::size_t{2} << 20;
    static constexpr std::size_t kHugePage = kHugePageBytes;

    LargeArrayAllocator() noexcept = default;
    template <class U>
    LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeBytes) {
            return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
        }
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* block = std::aligned_alloc(kHugePage, rounded);
        if (block == nullptr) throw std::bad_alloc();
        AdviseHugePages(block, rounded);
        return static_cast<T*>(block);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kLargeBytes) {
            ::operator delete(p, std::align_val_t{alignof(T)});
        } else {
            std::free(p);
        }
    }

    template <class U>
    bool operator==(const LargeArrayAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector kept by that allocator.
template <class T>
using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

// A fixed number of elements of a trivial type from that allocator, left
// as they come: for arrays whose every element is written before it is
// read, which then cost no pass that clears them.
template <class T>
class LargeUninitializedArray {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit LargeUninitializedArray(std::size_t n) : fData(LargeArrayAllocator<T>().allocate(n)), fSize(n) {}
    ~LargeUninitializedArray() { LargeArrayAllocator<T>().deallocate(fData, fSize); }
    LargeUninitializedArray(const LargeUninitializedArray&) = delete;
    LargeUninitializedArray& operator=(const LargeUninitializedArray&) = delete;

    T& operator[](std::size_t i) {
        assert(i < fSize);
        return fData[i];
    }
    const T& operator[](std::size_t i) const {
        assert(i < fSize);
        return fData[i];
    }
    T* data() { return fData; }
    const T* data() const { return fData; }
    std::size_t size() const { return fSize; }

private:
    T* fData;
    std::size_t fSize;
};
