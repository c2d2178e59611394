// A hash map of small keys (integers or pointers) to small values in one
// flat table: open addressing with linear probing and a power-of-two size,
// so that an insertion allocates nothing but the table's occasional
// doubling.  The object stream keeps its tables of objects in these: a
// project of a million objects costs a few arrays, not a million nodes.
// Keys are mixed by a multiplication, so that keys at regular distances
// (ids, objects made one after the other) never fill runs of the table.
//
// A key equal to the map's empty key (zero unless given) cannot be stored.
// Removal shifts the entries that follow back into place, so no lookup ever
// walks past a removed entry.  The table of a million objects (32 MB) is
// placed for huge pages, so that a probe at random costs a cache miss and
// not also a page-table walk.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/base/LargeArrayAllocator.h"

template <class Key, class Value>
class AFlatHashMap {
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>,
                  "the table moves its entries as bytes");

public:
    explicit AFlatHashMap(Key empty = Key{}) : empty_(empty) {}

    std::size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }

    // The value of the key, or null.
    const Value* Find(Key key) const {
        if (count_ == 0) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Entry& entry = entries_[i];
            if (entry.key == key) return &entry.value;
            if (entry.key == empty_) return nullptr;
        }
    }
    Value* Find(Key key) { return const_cast<Value*>(static_cast<const AFlatHashMap*>(this)->Find(key)); }
    bool Contains(Key key) const { return Find(key) != nullptr; }

    // Stores the pair unless the key is present: whether it was stored.
    bool Insert(Key key, Value value) {
        assert(!(key == empty_));
        Reserve(count_ + 1);
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Entry& entry = entries_[i];
            if (entry.key == key) return false;
            if (entry.key == empty_) {
                entry = {key, value};
                ++count_;
                return true;
            }
        }
    }
    // The key's value, stored first as `value` when the key is absent; the
    // bool says whether it was stored.  One walk of the table for both.
    std::pair<Value*, bool> FindOrInsert(Key key, Value value) {
        assert(!(key == empty_));
        Reserve(count_ + 1);
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Entry& entry = entries_[i];
            if (entry.key == key) return {&entry.value, false};
            if (entry.key == empty_) {
                entry = {key, value};
                ++count_;
                return {&entry.value, true};
            }
        }
    }
    // Stores the pair, replacing the key's value when it is present.
    void Assign(Key key, Value value) {
        if (Value* present = Find(key)) {
            *present = value;
            return;
        }
        Insert(key, value);
    }

    // Removes the key: whether it was present.
    bool Erase(Key key) {
        if (count_ == 0) return false;
        std::size_t i = Home(key);
        for (;; i = (i + 1) & mask_) {
            if (entries_[i].key == key) break;
            if (entries_[i].key == empty_) return false;
        }
        // Entries after the hole that would be found through it move back.
        for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            const Entry& next = entries_[j];
            if (next.key == empty_) break;
            const std::size_t home = Home(next.key);
            // The entry may fill the hole when its home is not in (i, j].
            const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (between) continue;
            entries_[i] = next;
            i = j;
        }
        entries_[i].key = empty_;
        --count_;
        return true;
    }

    void Clear() {
        entries_.clear();
        mask_ = 0;
        shift_ = 63;
        count_ = 0;
    }

    // Room for `count` entries without a doubling.
    void Reserve(std::size_t count) {
        // At most seven eighths full.
        if (!entries_.empty() && count * 8 <= entries_.size() * 7) return;
        std::size_t size = std::max<std::size_t>(16, std::bit_ceil(count + count / 7 + 1));
        if (size <= entries_.size()) size = entries_.size() * 2;
        Rehash(size);
    }

    // The longest run of occupied entries: the most a lookup can walk.
    std::size_t LongestRun() const {
        std::size_t longest = 0;
        std::size_t run = 0;
        // Twice round, so that a run over the table's end counts whole.
        for (std::size_t i = 0; i < 2 * entries_.size(); ++i) {
            run = entries_[i & mask_].key == empty_ ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        return std::min(longest, count_);
    }

    // Calls f(key, value) for every entry, in no particular order.
    template <class F>
    void ForEach(F&& f) const {
        for (const Entry& entry : entries_) {
            if (!(entry.key == empty_)) f(entry.key, entry.value);
        }
    }

private:
    struct Entry {
        Key key;
        Value value;
    };

    std::size_t Home(Key key) const {
        // Fibonacci hashing: the high bits of the product mix every bit of
        // the key.  Pointers drop their alignment bits first.  Objects made
        // one after the other lie at regular distances in memory; a hash
        // that kept their order would fill runs of the table that every
        // later lookup must walk past.
        std::uint64_t bits = 0;
        if constexpr (std::is_pointer_v<Key>) {
            bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 4;
        } else {
            bits = static_cast<std::uint64_t>(key);
        }
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void Rehash(std::size_t size) {
        Entries old(size, Entry{empty_, Value{}});
        old.swap(entries_);
        mask_ = size - 1;
        shift_ = 64 - std::countr_zero(size);
        for (const Entry& entry : old) {
            if (entry.key == empty_) continue;
            std::size_t i = Home(entry.key);
            while (!(entries_[i].key == empty_)) i = (i + 1) & mask_;
            entries_[i] = entry;
        }
    }

    using Entries = std::vector<Entry, LargeArrayAllocator<Entry>>;
    Entries entries_;
    std::size_t mask_ = 0;
    int shift_ = 63;  // 64 less the bits of the table's size
    std::size_t count_ = 0;
    Key empty_;
};
