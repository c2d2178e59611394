#include "meshlayers/AElementHandleArrays.h"

#include "framework/base/AObjectPool.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <new>

namespace {

// The pooled sizes: those of nearly every node of a mesh.  A pool's block
// is 2 MB that may be a huge page as soon as one slot is used, so the rare
// longer lists take heap arrays.
constexpr std::array<std::uint32_t, 4> kClasses = {4, 6, 8, 12};

// The index of the smallest pooled class holding `count`, or the number of
// classes when it takes a heap array.
std::size_t ClassOf(std::uint32_t count) {
    std::size_t k = 0;
    while (k < kClasses.size() && kClasses[k] < count) ++k;
    return k;
}

AObjectPool& PoolOfClass(std::size_t k) {
    // Never destroyed: nodes may still be deleted while statics end.
    static const std::array<AObjectPool*, kClasses.size()> pools = [] {
        std::array<AObjectPool*, kClasses.size()> made{};
        for (std::size_t i = 0; i < kClasses.size(); ++i) {
            made[i] = new AObjectPool(kClasses[i] * sizeof(AElementHandleArrays::Handle));
        }
        return made;
    }();
    return *pools[k];
}

}  // namespace

std::uint32_t AElementHandleArrays::Capacity(std::uint32_t count) {
    if (count == 0) return 0;
    const std::size_t k = ClassOf(count);
    return k < kClasses.size() ? kClasses[k] : std::bit_ceil(count);
}

AElementHandleArrays::Handle* AElementHandleArrays::Allocate(std::uint32_t count) {
    assert(count > 0);
    const std::size_t k = ClassOf(count);
    if (k < kClasses.size()) return static_cast<Handle*>(PoolOfClass(k).Allocate());
    return new Handle[Capacity(count)];
}

void AElementHandleArrays::Free(Handle* items, std::uint32_t count) noexcept {
    if (items == nullptr) return;
    const std::size_t k = ClassOf(count);
    if (k < kClasses.size()) {
        PoolOfClass(k).Free(items);
    } else {
        delete[] items;
    }
}
