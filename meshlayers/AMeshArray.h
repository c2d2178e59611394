// The sorted arrays of a mesh: nodes or elements in the order of a total
// comparison (by number, then by address).
//
// Bulk edits stay linear: an item that sorts after the last one is appended;
// any other insertion appends too and leaves the array to be sorted once, on
// the next read.  A removal only clears the item's membership mark and the
// array drops such items on the next read.  Every read sees the array settled,
// in order, without removed items and without duplicates, exactly as if each
// edit had been made in place.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

// Traits: Less(a, b) the total order; IsMember(p) and SetMember(p, flag) the
// mark that tells whether the item belongs to the array.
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
    bool Contains(const T* item) const { return Traits::IsMember(item); }

    // Adds the item unless it is there already; false when it was.
    bool Insert(T* item) {
        if (Traits::IsMember(item)) return false;
        Traits::SetMember(item, true);
        if (!items_.empty() && !Traits::Less(items_.back(), item)) unsorted_ = true;
        items_.push_back(item);
        return true;
    }
    // Takes the item out; false when it was not there.
    bool Remove(T* item) {
        if (!Traits::IsMember(item)) return false;
        Traits::SetMember(item, false);
        if (!items_.empty() && items_.back() == item && removed_ == 0 && !unsorted_) {
            items_.pop_back();
        } else {
            ++removed_;
        }
        return true;
    }
    // The order of the items changed (their numbers did): sort on next read.
    void MarkUnsorted() { unsorted_ = true; }
    // Takes every item out and hands them over.
    std::vector<T*> TakeAll() {
        Settle();
        for (T* item : items_) Traits::SetMember(item, false);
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
        if (removed_ != 0) {
            // An item removed and added again may be held twice; the
            // duplicates go with the sorting below.
            std::erase_if(items_, [](const T* item) { return !Traits::IsMember(item); });
            removed_ = 0;
            unsorted_ = true;
        }
        if (unsorted_) {
            std::sort(items_.begin(), items_.end(), [](const T* a, const T* b) { return Traits::Less(a, b); });
            items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
            unsorted_ = false;
        }
    }

    mutable std::vector<T*> items_;
    mutable std::size_t removed_ = 0;
    mutable bool unsorted_ = false;
};
