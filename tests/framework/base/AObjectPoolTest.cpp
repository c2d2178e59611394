#include "framework/base/AObjectPool.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// Every slot handed out is its own, aligned, writable over its whole size;
// giving them all back in a random order empties the pool and returns all
// blocks but one spare to the system, and the pool then serves again.
TEST(ObjectPoolTest, SlotsAreDistinctAndBlocksReturnWhenEmpty) {
    struct Case {
        std::size_t asked;
        std::size_t alignment;
        std::size_t slot;
    };
    for (const Case c : {Case{1, 16, 16}, Case{17, 16, 32}, Case{128, 16, 128}, Case{144, 16, 144}, Case{1000, 16, 1008},
                         Case{1, 8, 8}, Case{72, 8, 72}, Case{76, 8, 80}, Case{1, 4, 8}, Case{100, 64, 128}}) {
        AObjectPool pool(c.asked, c.alignment);
        ASSERT_EQ(pool.SlotBytes(), c.slot);
        // Past two blocks, so that slots come from the free lists of full
        // blocks and from fresh ones.
        const std::size_t count = 2 * pool.SlotsPerBlock() + 7;
        std::vector<unsigned char*> slots;
        for (std::size_t i = 0; i < count; ++i) {
            auto* slot = static_cast<unsigned char*>(pool.Allocate());
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % std::max<std::size_t>(c.alignment, 8), 0u);
            std::memset(slot, static_cast<int>(i & 0xff), pool.SlotBytes());
            slots.push_back(slot);
        }
        EXPECT_EQ(pool.LiveCount(), count);
        EXPECT_EQ(pool.BlockCount(), 3u) << c.asked;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(slots[i][0], i & 0xff) << "slot " << i << " was overwritten";
            ASSERT_EQ(slots[i][pool.SlotBytes() - 1], i & 0xff) << "slot " << i << " was overwritten";
        }
        std::vector<unsigned char*> sorted = slots;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(c.slot));

        std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
        for (unsigned char* slot : slots) pool.Free(slot);
        EXPECT_EQ(pool.LiveCount(), 0u);
        EXPECT_EQ(pool.BlockCount(), 1u) << "every empty block but one spare goes back";
        void* again = pool.Allocate();
        EXPECT_NE(again, nullptr);
        EXPECT_EQ(pool.BlockCount(), 1u);
        pool.Free(again);
    }
}

// Every mapped block has its own number, which leads back to the block
// from any place in any of its slots; a block given back to the system
// gives its number back for the next block.
TEST(ObjectPoolTest, BlockNumbersNameTheMappedBlocksAndComeBack) {
    AObjectPool small(24, 8);
    AObjectPool large(4000, 16);
    std::vector<std::pair<AObjectPool*, void*>> slots;
    std::map<std::uintptr_t, std::uint32_t> numberOfBlock;
    for (AObjectPool* pool : {&small, &large}) {
        const std::size_t count = 2 * pool->SlotsPerBlock() + 3;
        for (std::size_t i = 0; i < count; ++i) slots.emplace_back(pool, pool->Allocate());
    }
    for (const auto& [pool, slot] : slots) {
        const std::uintptr_t start = AObjectPool::BlockStart(slot);
        const std::uint32_t number = AObjectPool::BlockNumber(slot);
        ASSERT_GE(number, 1u);
        ASSERT_LT(number, AObjectPool::kBlockNumbers);
        ASSERT_EQ(AObjectPool::NumberedBlockStart(number), start);
        ASSERT_TRUE(AObjectPool::InSomeBlock(slot));
        // From inside the slot, too.
        ASSERT_EQ(AObjectPool::BlockNumber(static_cast<char*>(slot) + 16), number);
        const auto [at, made] = numberOfBlock.emplace(start, number);
        ASSERT_EQ(at->second, number) << "one block, one number";
    }
    ASSERT_EQ(numberOfBlock.size(), 6u);
    std::set<std::uint32_t> numbers;
    for (const auto& [start, number] : numberOfBlock) numbers.insert(number);
    ASSERT_EQ(numbers.size(), 6u) << "each block its own number";

    // Emptied, each pool keeps one spare block; the two others of each go
    // back to the system with their numbers, which new blocks take again.
    for (const auto& [pool, slot] : slots) pool->Free(slot);
    ASSERT_EQ(small.BlockCount() + large.BlockCount(), 2u);
    std::set<std::uint32_t> given;
    for (const std::uint32_t number : numbers) {
        if (AObjectPool::NumberedBlockStart(number) == 0) given.insert(number);
    }
    EXPECT_EQ(given.size(), 4u);
    for (const auto& [start, number] : numberOfBlock) {
        EXPECT_EQ(AObjectPool::InSomeBlock(reinterpret_cast<const void*>(start + 64)), given.count(number) == 0);
    }
    const int onStack = 0;
    const auto onHeap = std::make_unique<int>(0);
    EXPECT_FALSE(AObjectPool::InSomeBlock(&onStack));
    EXPECT_FALSE(AObjectPool::InSomeBlock(onHeap.get()));
    AObjectPool again(4000, 16);
    std::vector<void*> more;
    for (std::size_t i = 0; i < 2 * again.SlotsPerBlock(); ++i) more.push_back(again.Allocate());
    std::set<std::uint32_t> taken;
    for (void* slot : more) taken.insert(AObjectPool::BlockNumber(slot));
    EXPECT_EQ(taken.size(), 2u);
    for (const std::uint32_t number : taken) EXPECT_EQ(given.count(number), 1u) << number;
    for (void* slot : more) again.Free(slot);
}

// A slot given back in the middle of a full block is handed out again
// before any new block is taken.
TEST(ObjectPoolTest, ReusesAFreedSlotBeforeTakingABlock) {
    AObjectPool pool(128);
    std::vector<void*> slots;
    for (std::size_t i = 0; i < pool.SlotsPerBlock(); ++i) slots.push_back(pool.Allocate());
    ASSERT_EQ(pool.BlockCount(), 1u);
    void* middle = slots[slots.size() / 2];
    pool.Free(middle);
    EXPECT_EQ(pool.Allocate(), middle);
    EXPECT_EQ(pool.BlockCount(), 1u);
    for (void* slot : slots) pool.Free(slot);
    EXPECT_EQ(pool.LiveCount(), 0u);
}

// Slot indexes cover each slot's bytes.  While a hold lasts, blocks emptied
// stay mapped and serve the pool again (a table that keeps values by slot
// relies on a block staying one of its pool's); when the last hold ends
// they go back.
TEST(ObjectPoolTest, BlocksEmptiedDuringAHoldStayTheirPoolsUntilItEnds) {
    auto blockStarts = [](const std::vector<void*>& slots) {
        std::set<std::uintptr_t> starts;
        for (void* slot : slots) starts.insert(AObjectPool::BlockStart(slot));
        return starts;
    };
    AObjectPool pool(144);
    const std::size_t count = 3 * pool.SlotsPerBlock();
    std::vector<void*> slots;
    for (std::size_t i = 0; i < count; ++i) slots.push_back(pool.Allocate());
    const std::set<std::uintptr_t> starts = blockStarts(slots);
    ASSERT_EQ(starts.size(), 3u);
    for (void* slot : slots) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) - AObjectPool::BlockStart(slot),
                  pool.SlotIndex(slot) * pool.SlotBytes());
        ASSERT_LT(pool.SlotIndex(static_cast<char*>(slot) + pool.SlotBytes() - 1), pool.SlotIndexLimit());
        ASSERT_EQ(pool.SlotIndex(static_cast<char*>(slot) + pool.SlotBytes() - 1), pool.SlotIndex(slot));
    }

    AObjectPool::HoldBlocks();
    AObjectPool::HoldBlocks();
    for (void* slot : slots) pool.Free(slot);
    EXPECT_EQ(pool.BlockCount(), 3u);
    slots.clear();
    for (std::size_t i = 0; i < count; ++i) slots.push_back(pool.Allocate());
    EXPECT_EQ(blockStarts(slots), starts) << "the pool took blocks it had kept";
    for (void* slot : slots) pool.Free(slot);
    AObjectPool::ReleaseBlocks();
    EXPECT_EQ(pool.BlockCount(), 3u) << "one hold is left";
    AObjectPool::ReleaseBlocks();
    EXPECT_EQ(pool.BlockCount(), 1u);

    // A pool may end during a hold: it gives back its kept blocks itself,
    // and the end of the hold no longer visits it.
    AObjectPool::HoldBlocks();
    {
        AObjectPool brief(64);
        std::vector<void*> held;
        for (std::size_t i = 0; i < 2 * brief.SlotsPerBlock() + 1; ++i) held.push_back(brief.Allocate());
        for (void* slot : held) brief.Free(slot);
        EXPECT_EQ(brief.BlockCount(), 3u);
    }
    AObjectPool::ReleaseBlocks();
}

TEST(ObjectPoolTest, ServesSeveralThreadsAtOnce) {
    AObjectPool pool(64);
    constexpr int kThreads = 4;
    constexpr int kEach = 20000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &kept, t] {
            for (int i = 0; i < kEach; ++i) {
                void* slot = pool.Allocate();
                std::memset(slot, t, 64);
                // Every other slot goes back at once, the rest is kept.
                if (i % 2 == 0) {
                    pool.Free(slot);
                } else {
                    kept[t].push_back(slot);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<void*> distinct;
    for (int t = 0; t < kThreads; ++t) {
        for (void* slot : kept[t]) {
            EXPECT_EQ(*static_cast<unsigned char*>(slot), t);
            distinct.insert(slot);
        }
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kEach / 2));
    EXPECT_EQ(pool.LiveCount(), distinct.size());
    for (void* slot : distinct) pool.Free(slot);
    EXPECT_EQ(pool.LiveCount(), 0u);
}

// A class's operators take objects of its own size from its pool and those
// of a larger subclass from the heap.
struct Pooled {
    virtual ~Pooled() = default;
    static void* operator new(std::size_t size) { return PooledNew<Pooled>(size); }
    static void operator delete(void* object, std::size_t size) noexcept { PooledDelete<Pooled>(object, size); }
    std::int64_t value = 1;
};
struct LargerPooled : Pooled {
    char more[200] = {};
};

TEST(ObjectPoolTest, ClassOperatorsPoolOnlyTheirOwnSize) {
    const std::size_t before = PoolOf<Pooled>().LiveCount();
    Pooled* own = new Pooled;
    EXPECT_EQ(PoolOf<Pooled>().LiveCount(), before + 1);
    Pooled* larger = new LargerPooled;
    EXPECT_EQ(PoolOf<Pooled>().LiveCount(), before + 1);
    delete larger;
    EXPECT_EQ(PoolOf<Pooled>().LiveCount(), before + 1);
    delete own;
    EXPECT_EQ(PoolOf<Pooled>().LiveCount(), before);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer still sees a read of a slot after it was given back.
TEST(ObjectPoolDeathTest, UseAfterFreeIsCaughtBySanitizer) {
    EXPECT_DEATH(
        {
            AObjectPool pool(128);
            void* keep = pool.Allocate();
            auto* slot = static_cast<volatile char*>(pool.Allocate());
            slot[40] = 1;
            pool.Free(const_cast<char*>(slot));
            [[maybe_unused]] const char read = slot[40];
            pool.Free(keep);
        },
        "use-after-poison");
}

// A block given back to the system leaves no poisoned slot behind: memory
// mapped at the same place afterwards is the new owner's to write.
TEST(ObjectPoolTest, MemoryMappedWhereABlockWasIsNotPoisoned) {
    void* place = nullptr;
    {
        AObjectPool pool(96);
        std::vector<void*> slots;
        for (int i = 0; i < 50; ++i) slots.push_back(pool.Allocate());
        place = reinterpret_cast<void*>(AObjectPool::BlockStart(slots.front()));
        for (void* slot : slots) pool.Free(slot);
    }
    void* again = ::mmap(place, AObjectPool::kBlockBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (again == MAP_FAILED) GTEST_SKIP() << "the place was taken again before the test could map it";
    if (again != place) {
        ::munmap(again, AObjectPool::kBlockBytes);
        GTEST_SKIP() << "the system mapped elsewhere";
    }
    EXPECT_EQ(__asan_region_is_poisoned(again, AObjectPool::kBlockBytes), nullptr);
    ::munmap(again, AObjectPool::kBlockBytes);
}

// What only a pooled object points to is no leak: the leak checker scans
// the pool's blocks (a project kept to the end of a run held its nodes'
// element lists this way and every such run reported them).
// The check runs in a fresh process: other tests of this program leave
// allocations of system libraries behind that the checker would report.
TEST(ObjectPoolTest, TheLeakCheckerSeesWhatPooledObjectsHold) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static AObjectPool pool(64);
            auto** slot = static_cast<int**>(pool.Allocate());
            *slot = new int[12];
            std::_Exit(__lsan_do_recoverable_leak_check() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
