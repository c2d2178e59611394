// The sorted arrays of a mesh: nodes or elements in the order of a
// comparison (by number); items that compare equal keep the order in which
// they stand, an item added after those already there.
//
// Bulk edits stay linear: an item that sorts after the last one is appended;
// any other insertion appends too and leaves the array to be sorted once, on
// the next read.  Every item knows its slot, so a removal only empties that
// slot (the array never points at an item it no longer holds, which may be
// deleted at once) and the next read closes the gaps.  Every read sees the
// array settled, in order, exactly as if each edit had been made in place.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <vector>

// Traits: Less(a, b) the order (a strict weak one); Slot(p) and SetSlot(p, i)
// the item's slot in the array, -1 when it is in none.
template <class T, class Traits>
class AMeshArray {
public:
    std::int32_t Count() const {
        Settle();
        return static_cast<std::int32_t>(items_.size());
    }
    T* Get(std::int32_t i) const {
        Settle();
        assert(i >= 0 && i < static_cast<std::int32_t>(items_.size()));
        return items_[static_cast<std::size_t>(i)];
    }
    const std::vector<T*>& Items() const {
        Settle();
        return items_;
    }
    bool Contains(const T* item) const { return Traits::Slot(item) >= 0; }
    // Whether this array holds the item (Contains says only that some array
    // does), asked without settling the array.
    bool HoldsItem(const T* item) const {
        const std::int32_t slot = Traits::Slot(item);
        return slot >= 0 && static_cast<std::size_t>(slot) < items_.size() &&
               items_[static_cast<std::size_t>(slot)] == item;
    }
    // Whether an item of the array has that address, found without reading
    // through the address (which may name anything); the sorted copy of the
    // addresses is made again after the array changed.
    bool HoldsAddress(const void* address) const {
        if (addressesMadeAt_ != changes_) {
            Settle();
            addresses_.assign(items_.begin(), items_.end());
            std::sort(addresses_.begin(), addresses_.end(), std::less<const void*>());
            addressesMadeAt_ = changes_;
        }
        return std::binary_search(addresses_.begin(), addresses_.end(), address, std::less<const void*>());
    }
    // Changes whenever an item comes or goes (not when the order changes).
    std::uint64_t Version() const { return changes_; }
    // Changes whenever an item comes or goes or the order may change: what
    // is kept by position in the array holds while this stays the same.
    std::uint64_t Arrangement() const { return arrangement_; }

    // Adds the item unless it is there already; false when it was.
    bool Insert(T* item) {
        if (Contains(item)) return false;
        ++changes_;
        ++arrangement_;
        const T* last = items_.empty() ? nullptr : items_.back();
        if (last == nullptr ? removed_ != 0 : !Traits::Less(last, item)) unsorted_ = true;
        Traits::SetSlot(item, static_cast<std::int32_t>(items_.size()));
        items_.push_back(item);
        return true;
    }
    // Takes the item out; false when it was not there.
    bool Remove(T* item) {
        const std::int32_t slot = Traits::Slot(item);
        if (slot < 0) return false;
        ++changes_;
        ++arrangement_;
        assert(static_cast<std::size_t>(slot) < items_.size() && items_[static_cast<std::size_t>(slot)] == item);
        Traits::SetSlot(item, -1);
        if (static_cast<std::size_t>(slot) + 1 == items_.size()) {
            items_.pop_back();
        } else {
            items_[static_cast<std::size_t>(slot)] = nullptr;
            ++removed_;
        }
        return true;
    }
    // The order of the items changed (their numbers did): sort on next read.
    void MarkUnsorted() {
        unsorted_ = true;
        ++arrangement_;
    }
    // Takes every item out and hands them over.
    std::vector<T*> TakeAll() {
        Settle();
        ++changes_;
        ++arrangement_;
        for (T* item : items_) Traits::SetSlot(item, -1);
        std::vector<T*> all;
        all.swap(items_);
        return all;
    }
    void Reserve(std::size_t n) { items_.reserve(n); }

    // The item with the number: lower bound by number; the index of the
    // first item with that number, else -1.
    template <class NumberOf>
    std::int32_t FindNumber(std::int32_t number, NumberOf numberOf) const {
        Settle();
        const auto at = std::lower_bound(items_.begin(), items_.end(), number,
                                         [&](const T* item, std::int32_t n) { return numberOf(item) < n; });
        if (at == items_.end() || numberOf(*at) != number) return -1;
        return static_cast<std::int32_t>(at - items_.begin());
    }

private:
    void Settle() const {
        if (removed_ == 0 && !unsorted_) return;
        if (removed_ != 0) std::erase(items_, nullptr);
        if (unsorted_) {
            std::stable_sort(items_.begin(), items_.end(),
                             [](const T* a, const T* b) { return Traits::Less(a, b); });
        }
        for (std::size_t i = 0; i < items_.size(); ++i) Traits::SetSlot(items_[i], static_cast<std::int32_t>(i));
        removed_ = 0;
        unsorted_ = false;
    }

    mutable std::vector<T*> items_;
    mutable std::size_t removed_ = 0;
    mutable bool unsorted_ = false;
    std::uint64_t changes_ = 0;
    std::uint64_t arrangement_ = 0;
    mutable std::vector<const void*> addresses_;
    mutable std::uint64_t addressesMadeAt_ = ~std::uint64_t{0};
};
