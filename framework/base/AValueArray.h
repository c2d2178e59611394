// The array that a layer's values at many points are made in: one double a
// point, from the large-array allocator (placed for huge pages where it is
// large, so that a million fresh values cost a few page faults instead of
// one every 4 KB), and growing by a resize without a value leaves the new
// values as they come instead of clearing them first, for a filler that
// writes every one of them at once.
#pragma once

#include "framework/base/LargeArrayAllocator.h"

#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The large-array allocator whose elements made without a value are
// default-initialised (left as they come, for plain items).
template <class T>
class LargeValueAllocator : public LargeArrayAllocator<T> {
public:
    template <class U>
    struct rebind {
        using other = LargeValueAllocator<U>;
    };

    LargeValueAllocator() noexcept = default;
    template <class U>
    LargeValueAllocator(const LargeValueAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using AValueArray = std::vector<double, LargeValueAllocator<double>>;
