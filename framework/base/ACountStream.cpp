/*
 * Measures data without storing it: writes and reads alike advance one position, and the furthest
 * position reached is the size.
 */
#include "framework/base/ACountStream.h"

#include <algorithm>
#include <cstdint>

ACountStream::ACountStream() { SetMode(kWriteMode); }

std::int32_t ACountStream::GetPosition() { return position_; }

std::int32_t ACountStream::GetSize() { return largest_; }

// A negative count adds nothing. After moving back from 10 to 0, counting 4 gives position 4 and
// size 10.
void ACountStream::Count(std::int32_t count) {
    // Saturates rather than wrapping past the 32-bit range.
    std::int64_t position = std::int64_t{position_} + std::max(count, std::int32_t{0});
    position_ = static_cast<std::int32_t>(std::min<std::int64_t>(position, INT32_MAX));
    largest_ = std::max(largest_, position_);
}

int ACountStream::WriteBytes(const void*, std::int32_t count) {
    Count(count);
    return 1;
}

int ACountStream::ReadBytes(void*, std::int32_t count) {
    Count(count);
    return 1;
}

void ACountStream::SetPosition(std::int32_t position) { position_ = position; }
