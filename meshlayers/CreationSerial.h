// The order in which the nodes and elements of the program came to be: each
// new one takes the next number, so that items of equal mesh number keep the
// order of their making, whatever addresses the allocator gave them.
#pragma once

#include <atomic>
#include <cstdint>

inline std::uint64_t NextCreationSerial() {
    static std::atomic<std::uint64_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}
