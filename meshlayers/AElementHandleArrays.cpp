#include "meshlayers/AElementHandleArrays.h"

#include "framework/base/AObjectPool.h"

#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "meshlayers/AGraphicElement.h"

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
            made[i] = new AObjectPool(kClasses[i] * sizeof(AElementHandleArrays::Handle), alignof(AElementHandleArrays::Handle));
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

namespace {

// Elements outside the pools, by index; a free entry is null.
struct UnpooledTable {
    std::mutex mutex;
    std::vector<AGraphicElement*> entries;
    std::vector<std::uint32_t> free;
    std::unordered_map<const AGraphicElement*, std::uint32_t> indexOf;
    std::atomic<std::size_t> count{0};
};

UnpooledTable& Unpooled() {
    // Never destroyed: elements may still die while statics end.
    static auto* table = new UnpooledTable;
    return *table;
}

}  // namespace

bool AElementHandleArrays::Find(const AGraphicElement* element, Handle& handle) noexcept {
    if (AObjectPool::InSomeBlock(element)) {
        const auto address = reinterpret_cast<std::uintptr_t>(element);
        assert(address % 8 == 0);
        const auto offset = static_cast<std::uint32_t>((address - AObjectPool::BlockStart(element)) >> 3);
        handle = (AObjectPool::BlockNumber(element) << kOffsetBits) | offset;
        return true;
    }
    UnpooledTable& table = Unpooled();
    if (table.count.load(std::memory_order_relaxed) == 0) return false;
    const std::lock_guard lock(table.mutex);
    const auto found = table.indexOf.find(element);
    if (found == table.indexOf.end()) return false;
    handle = found->second;
    return true;
}

AElementHandleArrays::Handle AElementHandleArrays::Encode(AGraphicElement* element) {
    assert(element != nullptr);
    Handle handle = 0;
    if (Find(element, handle)) return handle;
    UnpooledTable& table = Unpooled();
    const std::lock_guard lock(table.mutex);
    if (const auto found = table.indexOf.find(element); found != table.indexOf.end()) return found->second;
    std::uint32_t index = 0;
    if (!table.free.empty()) {
        index = table.free.back();
        table.free.pop_back();
        table.entries[index] = element;
    } else {
        if (table.entries.size() > kOffsetMask) throw std::bad_alloc();
        index = static_cast<std::uint32_t>(table.entries.size());
        table.entries.push_back(element);
    }
    table.indexOf.emplace(element, index);
    table.count.fetch_add(1, std::memory_order_relaxed);
    return index;
}

AGraphicElement* AElementHandleArrays::DecodeUnpooled(Handle handle) {
    UnpooledTable& table = Unpooled();
    const std::lock_guard lock(table.mutex);
    assert(handle < table.entries.size() && table.entries[handle] != nullptr);
    return table.entries[handle];
}

void AElementHandleArrays::Forget(const AGraphicElement* element) noexcept {
    UnpooledTable& table = Unpooled();
    if (table.count.load(std::memory_order_relaxed) == 0) return;
    const std::lock_guard lock(table.mutex);
    const auto found = table.indexOf.find(element);
    if (found == table.indexOf.end()) return;
    table.entries[found->second] = nullptr;
    try {
        table.free.push_back(found->second);
    } catch (...) {
        // Without room to note it free the entry is only lost.
    }
    table.indexOf.erase(found);
    table.count.fetch_sub(1, std::memory_order_relaxed);
}
