// The application's queue of waiting events and commands, first in, first
// out.  It never drops an entry: when it is full it grows.  It does not own
// the events: destroying the queue frees only its storage.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/base/AObject.h"

class AEvent;

class AQueue : public AObject {
public:
    AQueue() = default;
    ~AQueue() override = default;
    AQueue(const AQueue&) = delete;
    AQueue& operator=(const AQueue&) = delete;

    // Makes room for `capacity` waiting events without growing.
    void SetCapacity(std::size_t capacity);
    std::size_t Capacity() const { return fStorage.empty() ? 0 : fStorage.size() - 1; }

    void Enqueue(AEvent* event);
    // The oldest waiting event, taken out of the queue; null when empty.
    AEvent* Dequeue();
    bool IsEmpty() const { return fRead == fWrite; }
    std::size_t Count() const;

private:
    void Grow();

    // A ring: one slot always stays free, so read == write means empty.
    std::vector<AEvent*> fStorage;
    std::size_t fRead = 0;
    std::size_t fWrite = 0;
};
