/*
 * Narrows a range to the whole 2 MB pages inside it and passes only those to madvise, whose result
 * is ignored because the buffer works either way.
 */
#include "framework/base/HugePages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

HugePageSpan WholeHugePages(std::uintptr_t start, std::size_t bytes) {
    constexpr std::uintptr_t kMask = ~static_cast<std::uintptr_t>(kHugePageBytes - 1);
    // The start is rounded up and the end down: 4 MB starting at 1 MB gives 2 MB to 4 MB.
    const std::uintptr_t first = (start + (kHugePageBytes - 1)) & kMask;
    const std::uintptr_t last = (start + bytes) & kMask;
    if (last <= first) return {first, first};
    return {first, last};
}

void AdviseHugePages(const void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    const HugePageSpan span = WholeHugePages(reinterpret_cast<std::uintptr_t>(data), bytes);
    if (span.last > span.first) {
        (void)::madvise(reinterpret_cast<void*>(span.first), span.last - span.first, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}
