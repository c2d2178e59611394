// Growable arrays.
//
// A block holds its items in one buffer of `capacity` slots, of which the
// first `count` are in use; the remaining slots hold the default element
// (a value-initialised T: null, 0, 0.0, the empty string or a default record).
// The capacity grows by half of itself plus one, so an empty array filled one
// item at a time has the capacities 1, 2, 4, 7, 11, ...
//
// Index conventions: a negative insertion index i stands for count + 1 + i
// (so -1 appends and -2 inserts before the last item); any negative removal
// index removes the last item.
//
// The sorted operations take an optional comparison (a function pointer or
// any callable taking two items; a negative answer places the first before
// the second).  Without one, or with a null function pointer, the items' own
// order applies: BlockOrder below, which record types overload.
#pragma once

#include "framework/base/LargeArrayAllocator.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

// The items' own order: -1, 0 or 1.  Record types provide an overload.
template <class T>
int BlockOrder(const T& a, const T& b) {
    std::less<T> less;
    if (less(a, b)) return -1;
    if (less(b, a)) return 1;
    return 0;
}

namespace block_detail {

// Pseudo-random numbers from 0 to 32767 that pick the sort's pivots.  The
// generator is private to the arrays, so sorting never disturbs anybody
// else's random sequence.
int PivotRandom();

}  // namespace block_detail

template <class T>
class ABlock {
public:
    using value_type = T;
    using Compare = int (*)(const T&, const T&);

    ABlock() = default;
    // An empty array with room for n items.
    explicit ABlock(int capacity) { SetCapacity(capacity); }

    ABlock(const ABlock& other) { CopyFrom(other); }
    ABlock(ABlock&& other) noexcept
        : items_(std::move(other.items_)),
          capacity_(std::exchange(other.capacity_, 0)),
          count_(std::exchange(other.count_, 0)) {}
    ABlock& operator=(const ABlock& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ABlock& operator=(ABlock&& other) noexcept {
        if (this != &other) {
            items_ = std::move(other.items_);
            capacity_ = std::exchange(other.capacity_, 0);
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }
    ~ABlock() = default;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }

    T& operator[](int i) { return items_[i]; }
    const T& operator[](int i) const { return items_[i]; }
    T& Last() { return items_[count_ - 1]; }
    const T& Last() const { return items_[count_ - 1]; }
    T* Data() { return items_.get(); }
    const T* Data() const { return items_.get(); }

    T* begin() { return items_.get(); }
    T* end() { return items_.get() + count_; }
    const T* begin() const { return items_.get(); }
    const T* end() const { return items_.get() + count_; }

    // Reallocates to exactly n slots when n differs from the capacity; items
    // beyond n are lost.  With n = 0 the storage is freed.  Returns the
    // capacity.
    int SetCapacity(int n) {
        if (n < 0) n = 0;
        if (n != capacity_) {
            if (n == 0) {
                items_.reset();
                capacity_ = 0;
            } else {
                Reallocate(n);
            }
            count_ = std::min(count_, capacity_);
        }
        return capacity_;
    }

    // Makes the capacity larger than n: starting from the capacity (1 when
    // there is none) it grows by half of itself plus one until it exceeds n.
    void Grow(int n) {
        if (n < 0) n = 0;
        std::int64_t c = capacity_ == 0 ? 1 : capacity_;
        while (c <= n) c = c + c / 2 + 1;
        if (c == capacity_) return;
        if (c > INT_MAX) c = static_cast<std::int64_t>(n) + 1;
        if (c > INT_MAX) throw std::bad_alloc();
        try {
            Reallocate(static_cast<int>(c));
        } catch (const std::bad_alloc&) {
            Reallocate(n + 1);
        }
    }

    // Inserts the item before index i (negative: i + count + 1) and returns
    // the new count.
    int InsertAt(T item, int i = -1) {
        if (i < 0) i = i + count_ + 1;
        i = std::clamp(i, 0, count_);
        if (count_ >= capacity_) Grow(count_);
        T* data = items_.get();
        std::move_backward(data + i, data + count_, data + count_ + 1);
        data[i] = std::move(item);
        return ++count_;
    }

    // Removes item i (negative: the last item); the later items move down.
    // Returns the new count.
    int RemoveAt(int i) {
        if (count_ == 0) return 0;
        if (i < 0) i = count_ - 1;
        if (i >= count_) return count_;
        T* data = items_.get();
        std::move(data + i + 1, data + count_, data + i);
        data[count_ - 1] = T();
        return --count_;
    }

    // Sets the count, growing when n reaches the capacity.  Slots given up
    // return to the default element.
    void SetCount(int n) {
        if (n < 0) n = 0;
        if (n >= capacity_) Grow(n);
        for (int i = n; i < count_; ++i) items_[i] = T();
        count_ = n;
    }

    // Count 0 and the storage released.
    void Clear() {
        count_ = 0;
        SetCapacity(0);
    }

    // The first index holding an equal item, -1 when there is none.
    int IndexOf(const T& item) const {
        for (int i = 0; i < count_; ++i) {
            if (items_[i] == item) return i;
        }
        return -1;
    }

    // Appends the item unless an equal one is present; returns its index.
    int AddUnique(const T& item) {
        int i = IndexOf(item);
        if (i >= 0) return i;
        InsertAt(item, -1);
        return count_ - 1;
    }

    // Deletes every non-null item (through its virtual destructor when it
    // has one), then clears the array.  An array of untyped pointers names
    // the type of its items: DeleteAll<ARecord>().
    template <class U = std::remove_pointer_t<T>>
        requires std::is_pointer_v<T>
    void DeleteAll() {
        static_assert(!std::is_void_v<U>, "name the type of the items to delete");
        for (int i = 0; i < count_; ++i) {
            if (items_[i] != nullptr) delete static_cast<U*>(items_[i]);
            items_[i] = nullptr;
        }
        Clear();
    }

    // Frees every non-null item and clears the array; the same as DeleteAll,
    // kept for the owners of plain records.
    template <class U = std::remove_pointer_t<T>>
        requires std::is_pointer_v<T>
    void DeleteItemsAndClear() {
        DeleteAll<U>();
    }

    // The smallest and the largest item; false (and nothing set) when empty.
    bool MinMax(double& lo, double& hi) const
        requires std::is_same_v<T, double>
    {
        if (count_ == 0) return false;
        lo = hi = items_[0];
        for (int i = 1; i < count_; ++i) {
            if (items_[i] < lo) lo = items_[i];
            if (items_[i] > hi) hi = items_[i];
        }
        return true;
    }

    // --- Operations on arrays kept in order ---

    // The position after the last item not greater than the given one (the
    // count when every item is); -1 when the array has no storage at all.
    template <class Cmp = std::nullptr_t>
    int UpperBound(const T& item, Cmp cmp = nullptr) const {
        if (!items_) return -1;
        return UpperBoundIn(item, Resolve(cmp));
    }

    // The index of an item equal to the given one, -1 when there is none.
    template <class Cmp = std::nullptr_t>
    int FindSorted(const T& item, Cmp cmp = nullptr) const {
        auto order = Resolve(cmp);
        int u = items_ ? UpperBoundIn(item, order) : -1;
        if (u > 0 && order(items_[u - 1], item) >= 0) return u - 1;
        return -1;
    }

    // Inserts the item at its upper bound unless an equal item is present.
    // Returns whether it inserted.
    template <class Cmp = std::nullptr_t>
    bool InsertSorted(const T& item, Cmp cmp = nullptr) {
        auto order = Resolve(cmp);
        int u = items_ ? UpperBoundIn(item, order) : 0;
        if (u > 0 && order(items_[u - 1], item) >= 0) return false;
        InsertAt(item, u);
        return true;
    }

    // Removes the one item equal to the given one; returns whether it did.
    template <class Cmp = std::nullptr_t>
    bool RemoveEqual(const T& item, Cmp cmp = nullptr) {
        int i = FindSorted(item, cmp);
        if (i < 0) return false;
        RemoveAt(i);
        return true;
    }

    // Sorts with the comparison, or in the items' own order without one.  A
    // quicksort with random pivots leaves ranges of ten items or fewer to one
    // final insertion pass.  Comparisons that are not a strict order (a
    // not-a-number key that equals everything) never take it out of bounds.
    template <class Cmp = std::nullptr_t>
    void Sort(Cmp cmp = nullptr) {
        if (count_ < 2) return;
        bool ownOrder = IsNull(cmp);
        auto order = Resolve(cmp);
        T* a = items_.get();
        QuickPass(a, 0, count_ - 1, order);
        if (ownOrder) {
            // The smallest item goes to the front first.
            int smallest = 0;
            for (int i = 1; i < count_; ++i) {
                if (order(a[i], a[smallest]) < 0) smallest = i;
            }
            std::swap(a[0], a[smallest]);
        }
        for (int i = 1; i < count_; ++i) {
            if (order(a[i], a[i - 1]) >= 0) continue;
            T moving = std::move(a[i]);
            int j = i;
            while (j > 0 && order(moving, a[j - 1]) < 0) {
                a[j] = std::move(a[j - 1]);
                --j;
            }
            a[j] = std::move(moving);
        }
    }

private:
    // How the items' storage is given back: the large-array allocator's
    // arrays (their length) or an array from new (0).
    struct Storage {
        std::size_t large = 0;
        void operator()(T* items) const {
            if (large != 0) {
                LargeArrayAllocator<T>().deallocate(items, large);
            } else {
                delete[] items;
            }
        }
    };

    template <class Cmp>
    static bool IsNull(const Cmp& cmp) {
        if constexpr (std::is_null_pointer_v<Cmp>) {
            return true;
        } else if constexpr (std::is_pointer_v<Cmp>) {
            return cmp == nullptr;
        } else {
            return false;
        }
    }

    // A callable giving the order of two items.
    template <class Cmp>
    static auto Resolve(const Cmp& cmp) {
        if constexpr (std::is_null_pointer_v<Cmp>) {
            return [](const T& a, const T& b) { return BlockOrder(a, b); };
        } else if constexpr (std::is_pointer_v<Cmp>) {
            return [cmp](const T& a, const T& b) {
                return cmp != nullptr ? cmp(a, b) : BlockOrder(a, b);
            };
        } else {
            return [&cmp](const T& a, const T& b) { return cmp(a, b); };
        }
    }

    // Halves the range while it holds more than five items (an item not less
    // than the middle one sends the search upwards), then scans the rest
    // backwards.
    template <class Order>
    int UpperBoundIn(const T& item, const Order& order) const {
        int lo = 0;
        int hi = count_;
        while (hi - lo > 5) {
            int mid = lo + (hi - lo) / 2;
            if (order(item, items_[mid]) >= 0) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        for (int i = hi - 1; i >= lo; --i) {
            if (order(items_[i], item) <= 0) return i + 1;
        }
        return lo;
    }

    template <class Order>
    static void QuickPass(T* a, int lo, int hi, const Order& order) {
        while (hi - lo + 1 > 10) {
            int length = hi - lo + 1;
            int r = block_detail::PivotRandom();
            int p = lo + static_cast<int>(static_cast<double>(r) / 32767.0 * (length - 1));
            T pivot = a[p];
            // Three-way partition: [lo, lt) before, [lt, gt] equal, (gt, hi] after.
            int lt = lo;
            int gt = hi;
            int i = lo;
            while (i <= gt) {
                int c = order(a[i], pivot);
                if (c < 0) {
                    std::swap(a[lt++], a[i++]);
                } else if (c > 0) {
                    std::swap(a[i], a[gt--]);
                } else {
                    ++i;
                }
            }
            int leftLength = lt - lo;
            int rightLength = hi - gt;
            // A comparison that does not find the pivot equal to itself may
            // leave nothing in the middle; the final pass sorts that range.
            if (leftLength == length || rightLength == length) return;
            if (leftLength < rightLength) {
                QuickPass(a, lo, lt - 1, order);
                lo = gt + 1;
            } else {
                QuickPass(a, gt + 1, hi, order);
                hi = lt - 1;
            }
        }
    }

    // Storage for c items, each the default element.  Large arrays of plain
    // items (reals, integers, pointers) come from the large-array allocator:
    // filled fresh, they cost a few page faults instead of one a page.
    static std::unique_ptr<T[], Storage> Allocate(int c) {
        const auto n = static_cast<std::size_t>(c);
        if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>) {
            if (n * sizeof(T) >= LargeArrayAllocator<T>::kLargeBytes) {
                T* items = LargeArrayAllocator<T>().allocate(n);
                std::uninitialized_value_construct_n(items, n);
                return std::unique_ptr<T[], Storage>(items, Storage{n});
            }
        }
        return std::unique_ptr<T[], Storage>(new T[n](), Storage{0});
    }

    void Reallocate(int c) {
        std::unique_ptr<T[], Storage> fresh = Allocate(c);
        int keep = std::min(capacity_, c);
        for (int i = 0; i < keep; ++i) fresh[i] = std::move(items_[i]);
        items_ = std::move(fresh);
        capacity_ = c;
    }

    void CopyFrom(const ABlock& other) {
        std::unique_ptr<T[], Storage> fresh;
        if (other.capacity_ > 0) {
            fresh = Allocate(other.capacity_);
            for (int i = 0; i < other.capacity_; ++i) fresh[i] = other.items_[i];
        }
        items_ = std::move(fresh);
        capacity_ = other.capacity_;
        count_ = other.count_;
    }

    std::unique_ptr<T[], Storage> items_;
    int capacity_ = 0;
    int count_ = 0;
};

// The instances used throughout the program.  Pointer items are pointer-sized.
using APtrBlock = ABlock<void*>;              // pointers of any kind
using AStringBlock = ABlock<std::string>;     // texts
using ASortedBlock = ABlock<std::int32_t>;    // 32-bit values kept in order
using ARealBlock = ABlock<double>;            // reals (levels, values)
