// The memory of a child process of the tests held to a limit, so that an
// allocation beyond it fails with std::bad_alloc, as it does when the
// address space runs out.
//
// How the memory is held: the sanitized test build reserves terabytes of
// address space for its shadow memory at start, with which no address-space
// limit (RLIMIT_AS) can coexist.  So every allocation through operator new
// (MemoryLimit.cpp replaces it in the child that links it) is counted, and
// one that would take the total held beyond the limit fails.  Built without
// the address sanitizer, the child also runs in a real address space of its
// present size plus the limit (with room for the counter's allocator's own
// bookkeeping), which catches what is allocated past operator new.
#pragma once

#include <cstddef>

namespace memorylimit {

// From now on the memory held through operator new may grow by at most
// `bytes`.  False when the address space could not be limited.
bool Arm(std::size_t bytes);

// No limit any more (the address space is as large as before Arm).
void Disarm();

// The bytes held through operator new now.
std::size_t Held();

}  // namespace memorylimit
