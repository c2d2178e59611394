// Memory blocks for code that wants to see allocation failures as results.
#pragma once

#include <cstddef>

// A new block of the given size, filled with zero bytes, or null when it
// cannot be had.  Never throws.  A size of zero gives a valid, distinct
// block.
void* PTR_New(std::size_t size);

// Grows or shrinks a block from PTR_New, keeping its content up to the
// smaller of the two sizes; bytes added at the end are undefined.  Answers
// false (and leaves the block as it was) when the new size cannot be had.
// The block may move: *block is updated.
bool PTR_SetSize(void** block, std::size_t size);

// The same for a typed block pointer.
template <class T>
bool PTR_SetSize(T** block, std::size_t size) {
    void* raw = *block;
    if (!PTR_SetSize(&raw, size)) return false;
    *block = static_cast<T*>(raw);
    return true;
}

// Frees a block from PTR_New; null is ignored.
void PTR_Dispose(void* block);

namespace kit::detail {

// The test driver's hook: the PTR_New call after the next `calls` ones
// answers null; a negative count asks for no failure.
void FailPtrNewAfter(int calls);

}  // namespace kit::detail
