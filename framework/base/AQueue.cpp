/*
 * Moves event pointers through a ring whose read and write indexes wrap at the storage size,
 * growing it before it would fill up.
 */
#include "framework/base/AQueue.h"

#include <utility>

void AQueue::SetCapacity(std::size_t capacity) {
    // Never below the number waiting: every entry is kept.
    const std::size_t count = Count();
    if (capacity < count) capacity = count;
    std::vector<AEvent*> storage(capacity + 1, nullptr);
    // Dequeue empties the old ring oldest first, so the order is kept and the entries start at 0.
    for (std::size_t i = 0; i < count; ++i) storage[i] = Dequeue();
    fStorage = std::move(storage);
    fRead = 0;
    fWrite = count;
}

std::size_t AQueue::Count() const {
    if (fStorage.empty()) return 0;
    // Adding the size keeps the unsigned difference from wrapping: write 2, read 14 and size 17
    // give 5.
    return (fWrite + fStorage.size() - fRead) % fStorage.size();
}

void AQueue::Grow() {
    const std::size_t capacity = Capacity();
    SetCapacity(capacity == 0 ? 16 : capacity * 2);
}

void AQueue::Enqueue(AEvent* event) {
    if (fStorage.empty() || (fWrite + 1) % fStorage.size() == fRead) Grow();
    fStorage[fWrite] = event;
    fWrite = (fWrite + 1) % fStorage.size();
}

AEvent* AQueue::Dequeue() {
    if (IsEmpty()) return nullptr;
    AEvent* event = fStorage[fRead];
    fStorage[fRead] = nullptr;
    fRead = (fRead + 1) % fStorage.size();
    return event;
}
