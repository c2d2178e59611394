#include "framework/base/RunInParts.h"

#include "framework/base/APartWorkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Every item is visited exactly once, in contiguous parts numbered in order
// and none smaller than asked (but for the last, and a count too small to
// share), the first on the calling thread.
TEST(RunInPartsTest, EveryItemIsVisitedOnceInContiguousParts) {
    const struct {
        std::size_t count;
        std::size_t least;
    } cases[] = {{0, 10}, {1, 10}, {9, 10}, {10, 10}, {100, 10}, {101, 10}, {1000003, 65536}, {17, 0}, {5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, parts of " << c.least);
        std::vector<std::atomic<int>> visits(c.count);
        std::mutex lock;
        std::vector<std::array<std::size_t, 3>> parts;
        bool firstOnCaller = false;
        const auto caller = std::this_thread::get_id();
        RunInParts(c.count, c.least, [&](std::size_t part, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
            const std::lock_guard<std::mutex> hold(lock);
            parts.push_back({part, begin, end});
            if (begin == 0) firstOnCaller = std::this_thread::get_id() == caller;
        });
        for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(visits[i].load(), 1) << i;
        EXPECT_TRUE(firstOnCaller);
        EXPECT_LE(parts.size(), PartsFor(c.count, c.least));
        EXPECT_LE(parts.size(), std::size_t{kMostParts});
        // Numbered in the order of their items.
        std::sort(parts.begin(), parts.end());
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const auto [part, begin, end] = parts[p];
            EXPECT_EQ(part, p);
            EXPECT_EQ(begin, p == 0 ? 0 : parts[p - 1][2]);
            EXPECT_LE(begin, end);
            if (end < c.count && parts.size() > 1) {
                EXPECT_GE(end - begin, c.least);
            }
        }
    }
}

// Counts the items a run visits, each once.
std::size_t CountedRun(std::size_t count, std::size_t least) {
    std::atomic<std::size_t> visited{0};
    RunInParts(count, least, [&](std::size_t, std::size_t begin, std::size_t end) { visited += end - begin; });
    return visited.load();
}

// A part may start a run of its own, on the calling thread or on a worker,
// and runs may start from several threads at once: each visits its items
// once and none waits for the other.
TEST(RunInPartsTest, RunsMayNestAndOverlap) {
    std::atomic<std::size_t> inner{0};
    RunInParts(8000, 1000, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i += 1000) inner += CountedRun(5000, 500);
    });
    EXPECT_EQ(inner.load(), 8u * 5000u);

    std::vector<std::thread> callers;
    std::vector<std::size_t> counts(6, 0);
    for (std::size_t c = 0; c < counts.size(); ++c) {
        callers.emplace_back([&counts, c] {
            for (int run = 0; run < 50; ++run) counts[c] += CountedRun(10000 + c, 100);
        });
    }
    for (std::thread& caller : callers) caller.join();
    for (std::size_t c = 0; c < counts.size(); ++c) EXPECT_EQ(counts[c], 50 * (10000 + c)) << c;
}

// Runs one after another take the same workers rather than new threads.
TEST(RunInPartsTest, RunsInARowShareTheWorkers) {
    for (int run = 0; run < 200; ++run) ASSERT_EQ(CountedRun(100000, 1000), 100000u);
    EXPECT_LT(APartWorkers::CountStarted(), std::size_t{kMostParts});
}

}  // namespace
