// Values kept for objects that sit in the slots of object pools: one array
// per pool block, indexed by slot.  A lookup finds the block (the last one
// used, or a small table of blocks) and loads the entry, where a hashed
// table of a million objects would take a random probe into tens of
// megabytes; objects made one after another find their entries side by
// side.  A value of Value{} stands for no entry.
//
// Only addresses of objects in pool slots are entered (Entry names the
// pool).  Find answers for any address: null when the address lies in no
// block that the map has seen, so a caller keeps objects from the heap in a
// table of its own.  While the map has blocks it holds the pools' blocks
// (AObjectPool::HoldBlocks), so that a block it has seen stays a block of
// the same pool until the map ends.
#pragma once

#include "framework/base/AFlatHashMap.h"
#include "framework/base/AObjectPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <class Value>
class ASlotMap {
public:
    ASlotMap() = default;
    ASlotMap(const ASlotMap&) = delete;
    ASlotMap& operator=(const ASlotMap&) = delete;
    ~ASlotMap() {
        if (!blocks_.empty()) AObjectPool::ReleaseBlocks();
    }

    // The entry of the slot that holds `address`, or null when its block is
    // not known to the map.
    Value* Find(const void* address) {
        const std::uintptr_t start = AObjectPool::BlockStart(address);
        if (last_ >= blocks_.size() || blocks_[last_].start != start) {
            const std::uint32_t* at = index_.Find(start);
            if (at == nullptr) return nullptr;
            last_ = *at;
        }
        Block& block = blocks_[last_];
        return &block.values[block.pool->SlotIndex(address)];
    }

    // The entry of `address`, which lies in a slot of `pool`.
    Value& Entry(const void* address, const AObjectPool& pool) {
        if (Value* known = Find(address)) return *known;
        if (blocks_.empty()) AObjectPool::HoldBlocks();
        const std::uintptr_t start = AObjectPool::BlockStart(address);
        index_.Insert(start, static_cast<std::uint32_t>(blocks_.size()));
        blocks_.push_back(Block{start, &pool, std::make_unique<Value[]>(pool.SlotIndexLimit())});
        last_ = blocks_.size() - 1;
        return blocks_.back().values[pool.SlotIndex(address)];
    }

    // Calls f(value) for every entry that is not Value{}.
    template <class F>
    void ForEach(F&& f) const {
        for (const Block& block : blocks_) {
            const std::size_t limit = block.pool->SlotIndexLimit();
            for (std::size_t i = 0; i < limit; ++i) {
                if (!(block.values[i] == Value{})) f(block.values[i]);
            }
        }
    }

private:
    struct Block {
        std::uintptr_t start;
        const AObjectPool* pool;
        std::unique_ptr<Value[]> values;
    };
    std::vector<Block> blocks_;
    // Block start -> position in blocks_; no block starts at address 0.
    AFlatHashMap<std::uintptr_t, std::uint32_t> index_;
    std::size_t last_ = 0;
};
