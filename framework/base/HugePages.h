// Huge-page advice for buffers that are read at random or filled in one
// pass: the system is asked to back the whole 2 MB pages inside a buffer
// with huge pages, so that reaching any part of it costs a cache miss, not
// also a page-table walk.  Only advice: the buffer works the same without.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// The whole huge pages inside a range of addresses: [first, last), both
// multiples of kHugePageBytes, empty (first == last) where the range holds
// no whole page.
struct HugePageSpan {
    std::uintptr_t first;
    std::uintptr_t last;
};
HugePageSpan WholeHugePages(std::uintptr_t start, std::size_t bytes);

// Advises huge pages for the whole huge pages inside [data, data + bytes)
// and nothing outside them; does nothing where the system has no such
// advice.  Pages already touched stay as they are.
void AdviseHugePages(const void* data, std::size_t bytes);
