#include "framework/base/ABlock.h"

#include <cstdint>

namespace block_detail {

int PivotRandom() {
    // A linear congruential generator giving 15-bit values, one state per
    // thread so that sorts in different threads do not race.
    thread_local std::uint32_t state = 1;
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

}  // namespace block_detail
