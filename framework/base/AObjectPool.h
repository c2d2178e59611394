// Slots of one size for objects made by the hundred thousand (the nodes and
// elements of a mesh), carved from 2 MB blocks placed on their own size and
// backed by huge pages where the system has them.  A million objects cost a
// few hundred block mappings instead of a million heap calls, sit side by
// side in the order they were made, and fault in a huge page at a time.
//
// Any slot can be given back on its own; a block whose last slot is given
// back returns to the system (one empty block is kept for the next objects).
// Safe to use from several threads.  Under the address sanitizer a free slot
// is poisoned, so that a use after deletion is still caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class AObjectPool {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;

    // Slots of at least `slotBytes` (rounded up to 16).
    explicit AObjectPool(std::size_t slotBytes);
    AObjectPool(const AObjectPool&) = delete;
    AObjectPool& operator=(const AObjectPool&) = delete;
    // Only an empty pool may end: its blocks go back to the system.
    ~AObjectPool();

    std::size_t SlotBytes() const { return slotBytes_; }
    // Throws std::bad_alloc when the system has no more memory.
    void* Allocate();
    // `slot` came from Allocate of this pool.
    void Free(void* slot) noexcept;

    // Slots in use, and blocks held from the system.
    std::size_t LiveCount() const;
    std::size_t BlockCount() const;
    // Slots of one block.
    std::size_t SlotsPerBlock() const;

private:
    struct Block;
    Block* NewBlock();
    void ReleaseBlock(Block* block) noexcept;
    void Unlink(Block* block) noexcept;
    void PushAvailable(Block* block) noexcept;

    std::size_t slotBytes_;
    std::size_t firstSlot_;
    mutable std::mutex mutex_;
    // Blocks with a free slot; the first is used first.
    Block* available_ = nullptr;
    Block* spare_ = nullptr;
    std::size_t live_ = 0;
    std::size_t blocks_ = 0;
};

// The class operators of a pooled class T: objects of exactly T come from
// T's pool, those of a larger subclass from the heap.
template <class T>
AObjectPool& PoolOf() {
    // Never destroyed: objects may still be deleted while statics end.
    static AObjectPool* pool = new AObjectPool(sizeof(T));
    return *pool;
}
template <class T>
void* PooledNew(std::size_t size) {
    return size == sizeof(T) ? PoolOf<T>().Allocate() : ::operator new(size);
}
template <class T>
void PooledDelete(void* object, std::size_t size) noexcept {
    if (size == sizeof(T)) {
        PoolOf<T>().Free(object);
    } else {
        // The unsized form: clang before 19 declares the sized one only
        // with -fsized-deallocation.
        ::operator delete(object);
    }
}
