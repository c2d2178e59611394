/*
 * Checks how whole huge pages are picked out of a byte range, then that advising real memory does
 * no harm to it. The first test gives WholeHugePages made-up addresses and compares the span it
 * returns, without touching memory there. The second marks a real buffer at intervals, advises
 * four ranges of it and reads the marks back.
 */
#include "framework/base/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/base/LargeArrayAllocator.h"

namespace {

constexpr std::uintptr_t kPage = kHugePageBytes;
constexpr std::uintptr_t kBase = std::uintptr_t{0x7f12} * kPage;  // a page boundary

struct SpanCase {
    const char* name;
    std::uintptr_t start;
    std::size_t bytes;
    std::uintptr_t first;  // the whole pages expected, [first, last);
    std::uintptr_t last;   // none where the two are equal
};

// Only whole pages inside the range are advised: never a byte before its
// start or after its end.
TEST(HugePagesTest, WholePagesInsideTheRange) {
    // For the unaligned start, the range ends at kBase + 3 * kPage + 1: the start rounds up to
    // kBase + kPage, the end down to kBase + 3 * kPage, which leaves two pages.
    const std::vector<SpanCase> cases = {
        {"empty at a boundary", kBase, 0, 0, 0},
        {"empty inside a page", kBase + 100, 0, 0, 0},
        {"inside one page", kBase + 4096, kPage - 8192, 0, 0},
        {"one page less a byte from its start", kBase, kPage - 1, 0, 0},
        {"one page less a byte to its end", kBase + 1, kPage - 1, 0, 0},
        {"exactly one page", kBase, kPage, kBase, kBase + kPage},
        {"one page and a byte", kBase, kPage + 1, kBase, kBase + kPage},
        {"across a boundary, no whole page", kBase + kPage / 2, kPage, 0, 0},
        {"unaligned start", kBase + 1, 3 * kPage, kBase + kPage, kBase + 3 * kPage},
        {"unaligned end", kBase, 3 * kPage - 1, kBase, kBase + 2 * kPage},
        {"both ends unaligned", kBase + 12345, 4 * kPage, kBase + kPage, kBase + 4 * kPage},
        {"both ends unaligned, one whole page", kBase + kPage - 1, kPage + 2, kBase + kPage, kBase + 2 * kPage},
        {"several whole pages", kBase + 2 * kPage, 5 * kPage, kBase + 2 * kPage, kBase + 7 * kPage},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HugePageSpan span = WholeHugePages(c.start, c.bytes);
        // An empty span may lie anywhere: only the equality of its ends is checked, not the zeros
        // in the table.
        if (c.first == c.last) {
            EXPECT_EQ(span.first, span.last);
            continue;
        }
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
        EXPECT_GE(span.first, c.start);
        EXPECT_LE(span.last, c.start + c.bytes);
        EXPECT_EQ(span.first % kPage, 0u);
        EXPECT_EQ(span.last % kPage, 0u);
    }
}

// Advising real memory, with ends inside and outside pages, leaves its
// contents as they were.
TEST(HugePagesTest, AdviceKeepsTheContents) {
    LargeVector<std::uint8_t> buffer(3 * kPage + 777);
    // The step of 4093 makes neighbouring marks differ: 0, 253, 250 and so on, modulo 256.
    for (std::size_t i = 0; i < buffer.size(); i += 4093) buffer[i] = static_cast<std::uint8_t>(i);
    AdviseHugePages(buffer.data(), 0);
    AdviseHugePages(buffer.data() + 5, 100);
    AdviseHugePages(buffer.data() + 3, buffer.size() - 3);
    AdviseHugePages(buffer.data(), buffer.size());
    for (std::size_t i = 0; i < buffer.size(); i += 4093) EXPECT_EQ(buffer[i], static_cast<std::uint8_t>(i));
}

}  // namespace
