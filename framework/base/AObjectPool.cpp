/*
 * Maps 2 MB blocks and deals them out as slots. Allocate takes a slot from the first block in the
 * available list; when there is none, NewBlock supplies one from the spare, the retired list or a
 * new mapping. Free finds the block's header by rounding the slot's address down, and ReleaseBlock
 * decides where an emptied block goes. The block numbers, the hold count and the list of pools are
 * shared by all pools. Locks nest in one order: the pool list, then a pool's own lock, then the
 * numbers.
 */
#include "framework/base/AObjectPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <new>
#include <thread>
#include <vector>

#include "framework/base/HugePages.h"

// GCC tells of AddressSanitizer by __SANITIZE_ADDRESS__; the clang that
// builds the fuzz programs only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_SANITIZED 1
#endif
#endif

#if defined(POOL_SANITIZED)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
// The leak checker scans the blocks as it scans the heap, so that what
// only a pooled object points to is not taken for a leak.
#define POOL_WATCH(p, n) __lsan_register_root_region(p, n)
#define POOL_UNWATCH(p, n) __lsan_unregister_root_region(p, n)
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_WATCH(p, n) ((void)(p), (void)(n))
#define POOL_UNWATCH(p, n) ((void)(p), (void)(n))
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

struct FreeSlot {
    FreeSlot* next;
};

// A mapping of `bytes` placed on a multiple of its size.
void* MapAligned(std::size_t bytes) {
    // Twice the size is asked for, so that an aligned block fits wherever the mapping starts; the
    // ends are cut off. With 2 MB blocks and a start at 3 MB, the block lies at 4 MB and 1 MB goes
    // back on each side.
    void* raw = ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + bytes - 1) & ~(static_cast<std::uintptr_t>(bytes) - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + 2 * bytes;
    if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    AdviseHugePages(reinterpret_cast<void*>(aligned), bytes);
    POOL_WATCH(reinterpret_cast<void*>(aligned), bytes);
    return reinterpret_cast<void*>(aligned);
}

// The free block numbers (1 .. kBlockNumbers - 1).  The vector was made
// with room for all of them, so giving one back never allocates.
std::mutex& NumbersMutex() {
    // Made with new and never deleted, so that pools still in use while statics end find it alive.
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::uint32_t>& FreeNumbers() {
    static auto* numbers = [] {
        auto* made = new std::vector<std::uint32_t>;
        // Counts down so that the back of the vector, which NewBlock takes first, is 1.
        for (std::uint32_t n = AObjectPool::kBlockNumbers - 1; n >= 1; --n) made->push_back(n);
        return made;
    }();
    return *numbers;
}

// The sanitizer keeps its marks of a range after the range is unmapped: a
// block's poisoned free slots would stay marked for whatever the system maps
// there next (a thread's stack, a large heap block), and the first write to
// it would be taken for a use after free.
void UnmapAligned(void* block, std::size_t bytes) {
    POOL_UNWATCH(block, bytes);
    POOL_UNPOISON(block, bytes);
    ::munmap(block, bytes);
}

// Holds of the blocks, and every pool alive, whose retired blocks go back
// when the last hold ends.
std::atomic<std::int32_t> gHolds{0};

std::mutex& PoolsMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<AObjectPool*>& Pools() {
    static auto* pools = new std::vector<AObjectPool*>;
    return *pools;
}

}  // namespace

void AObjectPool::SlotLock::Wait() const noexcept {
    // Waits on plain loads, which leave the cache line shared where repeated exchanges would pass
    // it around. Seeing false takes nothing: lock() must still win its exchange.
    for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
        if (spins >= 64) std::this_thread::yield();
    }
}

// The head of a block, in its first slots.
struct AObjectPool::Block {
    AObjectPool* pool;
    // Both links serve the available list; the retired list uses `next` alone.
    Block* previous;
    Block* next;
    FreeSlot* freed;     // slots given back
    std::size_t fresh;   // slots never handed out start here
    std::size_t live;
    bool listed;         // in the list of blocks with a free slot
    std::uint32_t number;
};

std::atomic<std::uintptr_t> AObjectPool::blockStarts_[AObjectPool::kBlockNumbers];
std::atomic<std::uint64_t> AObjectPool::mappedRegions_[AObjectPool::kRegions / 64];

void AObjectPool::MarkRegion(const void* block, bool mapped) noexcept {
    const std::uintptr_t region = reinterpret_cast<std::uintptr_t>(block) / kBlockBytes;
    if (region >= kRegions) return;
    // Region 130 is bit 2 of word 2. Its 64 neighbours in the word may belong to other pools, so
    // the bit is changed by an atomic or/and, not by a load and a store.
    const std::uint64_t bit = std::uint64_t{1} << (region % 64);
    if (mapped) {
        mappedRegions_[region / 64].fetch_or(bit, std::memory_order_relaxed);
    } else {
        mappedRegions_[region / 64].fetch_and(~bit, std::memory_order_relaxed);
    }
}

void AObjectPool::UnmapBlock(Block* block) noexcept {
    const std::uint32_t number = block->number;
    // Both table entries are cleared before the address and the number are given up. Otherwise
    // another thread could get either one again, enter its new block, and have that entry wiped
    // here.
    blockStarts_[number].store(0, std::memory_order_relaxed);
    MarkRegion(block, false);
    UnmapAligned(block, kBlockBytes);
    const std::lock_guard lock(NumbersMutex());
    FreeNumbers().push_back(number);
}

std::uint32_t AObjectPool::BlockNumber(const void* address) {
    return reinterpret_cast<const Block*>(BlockStart(address))->number;
}

// Rounds the slot up to its alignment, then finds the first slot index past the header. A size of
// 20 aligned to 16 gives slots of 32 bytes. With slots of 72 and a header of 56 bytes, firstSlot_
// is 1, and a block has 29127 - 1 = 29126 slots to give.
AObjectPool::AObjectPool(std::size_t slotBytes, std::size_t alignment)
    : slotBytes_((std::max(slotBytes, sizeof(FreeSlot)) + std::max(alignment, alignof(FreeSlot)) - 1) &
                 ~(std::max(alignment, alignof(FreeSlot)) - 1)),
      firstSlot_((sizeof(Block) + slotBytes_ - 1) / slotBytes_) {
    assert((alignment & (alignment - 1)) == 0);
    assert(slotBytes_ * (firstSlot_ + 1) <= kBlockBytes);
    const std::lock_guard lock(PoolsMutex());
    Pools().push_back(this);
}

AObjectPool::~AObjectPool() {
    assert(live_ == 0);
    {
        const std::lock_guard lock(PoolsMutex());
        std::erase(Pools(), this);
    }
    // No pool lock is needed for this: ReleaseBlocks walks the list under its mutex, so once the
    // pool is erased it can no longer be reached from there.
    UnmapRetired();
    while (available_ != nullptr) {
        Block* block = available_;
        Unlink(block);
        UnmapBlock(block);
    }
    if (spare_ != nullptr) UnmapBlock(spare_);
}

std::size_t AObjectPool::SlotsPerBlock() const { return kBlockBytes / slotBytes_ - firstSlot_; }

std::size_t AObjectPool::LiveCount() const {
    std::lock_guard lock(mutex_);
    return live_;
}

std::size_t AObjectPool::BlockCount() const {
    std::lock_guard lock(mutex_);
    return blocks_;
}

void AObjectPool::HoldBlocks() { gHolds.fetch_add(1); }

void AObjectPool::ReleaseBlocks() {
    if (gHolds.fetch_sub(1) != 1) return;
    const std::lock_guard lock(PoolsMutex());
    for (AObjectPool* pool : Pools()) {
        const std::lock_guard poolLock(pool->mutex_);
        // A new hold may have begun since the count fell to zero; its blocks must stay mapped, so
        // the count is read again under each pool's lock.
        if (gHolds.load() == 0) pool->UnmapRetired();
    }
}

void AObjectPool::UnmapRetired() noexcept {
    while (retired_ != nullptr) {
        Block* block = retired_;
        // Read before the unmapping, which takes the header and its link away.
        retired_ = block->next;
        UnmapBlock(block);
        --blocks_;
    }
}

AObjectPool::Block* AObjectPool::NewBlock() {
    Block* block = nullptr;
    // Spare and retired blocks are still mapped, numbered and counted in blocks_, so only a new
    // mapping touches those. All three get a fresh header below, which forgets the old free list.
    if (spare_ != nullptr) {
        block = spare_;
        spare_ = nullptr;
    } else if (retired_ != nullptr) {
        block = retired_;
        retired_ = block->next;
    } else {
        std::uint32_t number = 0;
        {
            const std::lock_guard lock(NumbersMutex());
            if (FreeNumbers().empty()) throw std::bad_alloc();
            number = FreeNumbers().back();
            FreeNumbers().pop_back();
        }
        try {
            block = static_cast<Block*>(MapAligned(kBlockBytes));
        } catch (...) {
            const std::lock_guard lock(NumbersMutex());
            FreeNumbers().push_back(number);
            throw;
        }
        block->number = number;
        blockStarts_[number].store(reinterpret_cast<std::uintptr_t>(block), std::memory_order_relaxed);
        MarkRegion(block, true);
        ++blocks_;
        POOL_POISON(reinterpret_cast<char*>(block) + firstSlot_ * slotBytes_, kBlockBytes - firstSlot_ * slotBytes_);
    }
    *block = Block{this, nullptr, nullptr, nullptr, firstSlot_, 0, false, block->number};
    return block;
}

void AObjectPool::PushAvailable(Block* block) noexcept {
    block->previous = nullptr;
    block->next = available_;
    if (available_ != nullptr) available_->previous = block;
    available_ = block;
    block->listed = true;
}

// Changes no list for a block that is not listed, as its links are null and it is not the head.
// ReleaseBlock needs this when a block has room for one slot only.
void AObjectPool::Unlink(Block* block) noexcept {
    if (block->previous != nullptr) block->previous->next = block->next;
    if (block->next != nullptr) block->next->previous = block->previous;
    if (available_ == block) available_ = block->next;
    block->previous = block->next = nullptr;
    block->listed = false;
}

void AObjectPool::ReleaseBlock(Block* block) noexcept {
    Unlink(block);
    if (spare_ == nullptr) {
        // Every slot is free again: it is handed out afresh.
        POOL_POISON(reinterpret_cast<char*>(block) + firstSlot_ * slotBytes_, kBlockBytes - firstSlot_ * slotBytes_);
        spare_ = block;
        return;
    }
    if (gHolds.load() > 0) {
        POOL_POISON(reinterpret_cast<char*>(block) + firstSlot_ * slotBytes_, kBlockBytes - firstSlot_ * slotBytes_);
        block->next = retired_;
        retired_ = block;
        return;
    }
    UnmapBlock(block);
    --blocks_;
}

void* AObjectPool::Allocate() {
    std::lock_guard lock(mutex_);
    if (available_ == nullptr) PushAvailable(NewBlock());
    Block* block = available_;
    char* base = reinterpret_cast<char*>(block);
    void* slot = nullptr;
    if (block->freed != nullptr) {
        FreeSlot* freed = block->freed;
        // The link lies inside the poisoned slot, so it must be unpoisoned before it is read.
        POOL_UNPOISON(freed, sizeof(FreeSlot));
        block->freed = freed->next;
        slot = freed;
    } else {
        slot = base + block->fresh * slotBytes_;
        ++block->fresh;
    }
    ++block->live;
    ++live_;
    // A block with nothing left to give leaves the list, so the head always has a slot. With
    // 72-byte slots this happens when fresh reaches 29127, as 29128 * 72 exceeds 2097152.
    if (block->freed == nullptr && block->fresh * slotBytes_ + slotBytes_ > kBlockBytes) Unlink(block);
    POOL_UNPOISON(slot, slotBytes_);
    return slot;
}

void AObjectPool::Free(void* slot) noexcept {
    if (slot == nullptr) return;
    auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kBlockBytes - 1));
    assert(block->pool == this);
    std::lock_guard lock(mutex_);
    assert(block->live > 0);
    auto* freed = static_cast<FreeSlot*>(slot);
    // The link is written before the slot is poisoned, and overwrites the first bytes of the dead
    // object.
    freed->next = block->freed;
    block->freed = freed;
    POOL_POISON(slot, slotBytes_);
    --block->live;
    --live_;
    // ReleaseBlock may unmap the block, so nothing reads the header after it. A full block was
    // unlinked by Allocate and is listed again here.
    if (block->live == 0) {
        ReleaseBlock(block);
    } else if (!block->listed) {
        PushAvailable(block);
    }
}
