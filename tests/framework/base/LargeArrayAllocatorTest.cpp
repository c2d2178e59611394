#include "framework/base/LargeArrayAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace {

// Small arrays come from the heap with their type's alignment; large ones
// start on a huge-page boundary.  Both hold what they are given, grow with
// their contents and give their memory back (the sanitizers see a mismatch
// of the two ways).
TEST(LargeArrayAllocatorTest, SmallAndLargeArraysHoldTheirElementsAndAlign) {
    struct alignas(64) Line {
        std::int32_t words[16];
    };
    for (std::size_t count : {std::size_t{3}, std::size_t{200000}}) {
        SCOPED_TRACE(count);
        LargeVector<Line> lines(count, Line{{7}});
        const auto address = reinterpret_cast<std::uintptr_t>(lines.data());
        EXPECT_EQ(address % alignof(Line), 0u);
        if (count * sizeof(Line) >= LargeArrayAllocator<Line>::kLargeBytes) {
            EXPECT_EQ(address % LargeArrayAllocator<Line>::kHugePage, 0u);
        }
        EXPECT_EQ(lines.back().words[0], 7);
        EXPECT_EQ(lines.back().words[15], 0);
    }
    // Growing across the threshold moves the elements from one kind of
    // storage to the other.
    LargeVector<std::int64_t> values;
    for (std::int64_t i = 0; i < 1000000; ++i) values.push_back(i);
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), std::int64_t{0}), 999999LL * 1000000 / 2);
}

TEST(LargeArrayAllocatorTest, UninitializedArrayKeepsWhatIsWritten) {
    for (std::size_t count : {std::size_t{10}, std::size_t{3000000}}) {
        LargeUninitializedArray<std::int32_t> array(count);
        for (std::size_t i = 0; i < count; i += 4099) array[i] = static_cast<std::int32_t>(i);
        const auto& shown = array;
        for (std::size_t i = 0; i < count; i += 4099) EXPECT_EQ(shown[i], static_cast<std::int32_t>(i));
    }
}

}  // namespace
