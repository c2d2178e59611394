#include "kit/core/ptr.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

// No object may be larger than this; refusing such sizes up front keeps
// absurd requests (a negative count cast to a size) from reaching malloc.
constexpr std::size_t kMaxBlock = static_cast<std::size_t>(PTRDIFF_MAX);

// How many more calls of PTR_New succeed before one answers null; negative
// while no failure is asked for (the test driver's FailNextPtrNew).
std::atomic<int> gCallsBeforeFailure{-1};

}  // namespace

void kit::detail::FailPtrNewAfter(int calls) { gCallsBeforeFailure.store(calls); }

void* PTR_New(std::size_t size) {
    if (gCallsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
        gCallsBeforeFailure.fetch_sub(1) == 0) {
        return nullptr;
    }
    if (size > kMaxBlock) return nullptr;
    return std::calloc(size == 0 ? 1 : size, 1);
}

bool PTR_SetSize(void** block, std::size_t size) {
    if (block == nullptr || size > kMaxBlock) return false;
    void* grown = std::realloc(*block, size == 0 ? 1 : size);
    if (grown == nullptr) return false;
    *block = grown;
    return true;
}

void PTR_Dispose(void* block) { std::free(block); }
