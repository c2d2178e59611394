// The mesh generator's growable tables: a record of element size, count,
// capacity and storage from the kit's memory blocks, so that running out of
// memory is a result (-1) the generator can report, not an exception.
#pragma once

#include <cassert>
#include <cstdint>

class AMGArray {
public:
    static constexpr std::int32_t kInitialCapacity = 500;
    // Room added beyond the requested count when the table must grow.
    static constexpr std::int32_t kGrowthSlack = 50;

    AMGArray() = default;
    ~AMGArray() { Dispose(); }
    AMGArray(const AMGArray&) = delete;
    AMGArray& operator=(const AMGArray&) = delete;
    AMGArray(AMGArray&& other) noexcept;
    AMGArray& operator=(AMGArray&& other) noexcept;

    // A new table of 500 elements (NewSingle: 1) of that size, count 0; an
    // earlier storage is freed first.  Answers the address of the data
    // pointer, which holds null when the storage could not be had.
    void** New(std::int32_t elementSize);
    void** NewSingle(std::int32_t elementSize);
    // Makes room for n elements and makes n the count.  When the table must
    // grow it grows by half again (at least to n + 50), so that a table
    // filled one element at a time is copied O(log n) times.  -1, the
    // table unchanged, when the storage cannot grow or n is negative; else 0.
    std::int32_t SetCount(std::int32_t n);
    // Frees the storage; data null, capacity and count 0.
    void Dispose();

    bool IsAllocated() const { return data_ != nullptr; }
    std::int32_t ElementSize() const { return elementSize_; }
    std::int32_t Count() const { return count_; }
    std::int32_t Capacity() const { return capacity_; }
    void* Data() const { return data_; }

    // Element i as a T (the element size must be T's).
    template <class T>
    T& At(std::int32_t i) const {
        assert(data_ != nullptr && sizeof(T) == static_cast<std::size_t>(elementSize_));
        assert(i >= 0 && i < capacity_);
        return static_cast<T*>(data_)[i];
    }
    // Appends a T; -1 when the table cannot grow.
    template <class T>
    std::int32_t Append(const T& value) {
        if (SetCount(count_ + 1) != 0) return -1;
        At<T>(count_ - 1) = value;
        return 0;
    }

private:
    void** Allocate(std::int32_t elementSize, std::int32_t capacity);

    std::int32_t elementSize_ = 0;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    void* data_ = nullptr;
};
