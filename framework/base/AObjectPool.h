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
//
// Slot k of a block lies at k * SlotBytes() from the block's start, which is
// a multiple of kBlockBytes: a table may keep values for pooled objects in
// an array per block, indexed by slot.  Such a table holds the blocks
// (HoldBlocks) while it lives, so that an address it has seen in a block of
// a pool stays a slot of that pool: empty blocks then stay mapped until the
// last hold ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <typeinfo>

class AObjectPool {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;

    // Slots of at least `slotBytes`, rounded up to the alignment (a power of
    // two; 8 at the least, so that a free slot can hold a link).
    explicit AObjectPool(std::size_t slotBytes, std::size_t alignment = 16);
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

    // The start of the block that would hold `address`, and the index of the
    // slot of `address` in a block of this pool (header slots included).
    static std::uintptr_t BlockStart(const void* address) {
        return reinterpret_cast<std::uintptr_t>(address) & ~static_cast<std::uintptr_t>(kBlockBytes - 1);
    }
    std::size_t SlotIndex(const void* address) const {
        return (reinterpret_cast<std::uintptr_t>(address) - BlockStart(address)) / slotBytes_;
    }
    // Slot indexes of a block range below this.
    std::size_t SlotIndexLimit() const { return kBlockBytes / slotBytes_; }

    // Every block that a pool maps has a number from 1 below kBlockNumbers,
    // its own while it stays mapped: with an offset in the block, it names
    // any place in a slot in 32 bits.  A pool that would need more blocks
    // than there are numbers (32 GB of slots) fails as if out of memory.
    static constexpr std::uint32_t kBlockNumbers = std::uint32_t{1} << 14;
    // The number of the block that holds `address`, a place in a slot that
    // Allocate of some pool gave and that is not freed yet.
    static std::uint32_t BlockNumber(const void* address);
    // The start of the block of that number, while it stays mapped.
    static std::uintptr_t NumberedBlockStart(std::uint32_t number) {
        return blockStarts_[number].load(std::memory_order_relaxed);
    }
    // Whether `address` lies in a block that a pool keeps mapped (any
    // address may be asked; blocks placed above the first 128 TB of
    // addresses, where the system puts nothing unasked, are not told).
    static bool InSomeBlock(const void* address) {
        const std::uintptr_t region = reinterpret_cast<std::uintptr_t>(address) / kBlockBytes;
        if (region >= kRegions) return false;
        return ((mappedRegions_[region / 64].load(std::memory_order_relaxed) >> (region % 64)) & 1u) != 0;
    }

    // While any hold lasts, no pool gives a block back to the system; when
    // the last ends, the blocks emptied meanwhile go back.
    static void HoldBlocks();
    static void ReleaseBlocks();

private:
    struct Block;
    // A bit for each block-sized region of the first 128 TB of addresses:
    // 8 MB of zeros of which only the words of mapped blocks are touched.
    static constexpr std::uintptr_t kRegions = (std::uintptr_t{1} << 47) / kBlockBytes;
    static std::atomic<std::uintptr_t> blockStarts_[kBlockNumbers];
    static std::atomic<std::uint64_t> mappedRegions_[kRegions / 64];
    static void MarkRegion(const void* block, bool mapped) noexcept;

    Block* NewBlock();
    // Gives the block and its number back.
    static void UnmapBlock(Block* block) noexcept;
    void ReleaseBlock(Block* block) noexcept;
    void Unlink(Block* block) noexcept;
    void PushAvailable(Block* block) noexcept;
    void UnmapRetired() noexcept;

    // A lock held for a few dozen instructions (and for a block's mapping,
    // now and then): taken by one atomic exchange and given back by a
    // store, where a mutex costs two library calls for every slot.  A
    // waiter spins briefly, then yields its processor.
    class SlotLock {
    public:
        void lock() noexcept {
            while (held_.exchange(true, std::memory_order_acquire)) Wait();
        }
        void unlock() noexcept { held_.store(false, std::memory_order_release); }

    private:
        void Wait() const noexcept;
        std::atomic<bool> held_{false};
    };

    std::size_t slotBytes_;
    std::size_t firstSlot_;
    mutable SlotLock mutex_;
    // Blocks with a free slot; the first is used first.
    Block* available_ = nullptr;
    Block* spare_ = nullptr;
    // Empty blocks kept mapped while a hold lasts (linked by `next`).
    Block* retired_ = nullptr;
    std::size_t live_ = 0;
    std::size_t blocks_ = 0;
};

// The class operators of a pooled class T: objects of exactly T come from
// T's pool, those of a larger subclass from the heap.
template <class T>
AObjectPool& PoolOf() {
    // Never destroyed: objects may still be deleted while statics end.
    // Slots as close as the class's own alignment allows: a million
    // triangles of 72 bytes would waste 8 MB in slots of 80.
    static AObjectPool* pool = new AObjectPool(sizeof(T), alignof(T));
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
// The pool whose slot holds `object` when it is exactly a T, null when it
// may be of a subclass that came from the heap (a pooled class's answer to
// XSaveable::SlotPool).
template <class T>
const AObjectPool* SlotPoolOf(const T& object) {
    return typeid(object) == typeid(T) ? &PoolOf<T>() : nullptr;
}
