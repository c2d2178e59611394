/*
 * Write and Read share one position and advance it, so reading back what was written needs
 * SetPosition first.
 */
#include "framework/base/AMemoryFile.h"

#include <cstring>

int AMemoryFile::Write(const void* data, std::int32_t count) {
    if (count < 0) return 0;
    const auto n = static_cast<std::size_t>(count);
    // A position past the end leaves a gap, which resize fills with zeros.
    if (position_ + n > bytes_.size()) bytes_.resize(position_ + n);
    if (n > 0) std::memcpy(bytes_.data() + position_, data, n);
    position_ += n;
    return 1;
}

int AMemoryFile::Read(void* data, std::int32_t count) {
    if (count < 0 || position_ + static_cast<std::size_t>(count) > bytes_.size()) return 0;
    const auto n = static_cast<std::size_t>(count);
    if (n > 0) std::memcpy(data, bytes_.data() + position_, n);
    position_ += n;
    return 1;
}
