/*
 * Manages one block of raw storage per table and reports failed allocation by a null pointer or
 * -1. A table needs New or NewSingle before SetCount can work. Growth passes the address of data_
 * to PTR_SetSize, so read Data again after it.
 */
#include "meshgen/AMGArray.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "kit/core/ptr.h"

// The source is left empty, so its destructor does not free the moved block.
AMGArray::AMGArray(AMGArray&& other) noexcept
    : elementSize_(std::exchange(other.elementSize_, 0)),
      count_(std::exchange(other.count_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      data_(std::exchange(other.data_, nullptr)) {}

AMGArray& AMGArray::operator=(AMGArray&& other) noexcept {
    if (this != &other) {
        // Frees the own block before its pointer is overwritten; the self test above keeps that
        // from destroying the block being moved.
        Dispose();
        elementSize_ = std::exchange(other.elementSize_, 0);
        count_ = std::exchange(other.count_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

void** AMGArray::Allocate(std::int32_t elementSize, std::int32_t capacity) {
    assert(elementSize > 0);
    Dispose();
    elementSize_ = elementSize;
    data_ = PTR_New(static_cast<std::size_t>(elementSize) * static_cast<std::size_t>(capacity));
    capacity_ = data_ != nullptr ? capacity : 0;
    return &data_;
}

void** AMGArray::New(std::int32_t elementSize) { return Allocate(elementSize, kInitialCapacity); }

void** AMGArray::NewSingle(std::int32_t elementSize) { return Allocate(elementSize, 1); }

std::int32_t AMGArray::SetCount(std::int32_t n) {
    if (n < 0 || data_ == nullptr) return -1;
    if (n > capacity_) {
        // Keeps the byte size within int32: elements of 8 bytes allow 268435455.
        const std::int64_t limit = std::numeric_limits<std::int32_t>::max() / std::max<std::int32_t>(elementSize_, 1);
        // From capacity 500, a count of 501 asks for max(551, 750) = 750 elements.
        std::int64_t wanted = std::max<std::int64_t>(static_cast<std::int64_t>(n) + kGrowthSlack,
                                                     static_cast<std::int64_t>(capacity_) + capacity_ / 2);
        if (n > limit) return -1;
        wanted = std::min(wanted, limit);
        if (!PTR_SetSize(&data_, static_cast<std::size_t>(wanted) * static_cast<std::size_t>(elementSize_))) {
            return -1;
        }
        // Changed only after the resize succeeded, so a failure leaves count and capacity as they
        // were.
        capacity_ = static_cast<std::int32_t>(wanted);
    }
    count_ = n;
    return 0;
}

void AMGArray::Dispose() {
    PTR_Dispose(data_);
    data_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}
