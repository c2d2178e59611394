// The advancing front's choice of slot, kept in a tree over the slots: the
// smallest angle below 360 among the occupied, active slots, the lowest
// slot winning ties, in O(log n) per change instead of a walk over the
// whole front per step.
#pragma once

#include <cstdint>
#include <vector>

struct AMGState;

class AFrontSlotQueue {
public:
    // Built from the state's front tables.
    explicit AFrontSlotQueue(const AMGState& s);

    // The slot changed (its node, angle or activity).
    void Update(const AMGState& s, std::int32_t slot);
    // Every slot changed, or slots moved or were added.
    void Rebuild(const AMGState& s);

    // The chosen slot and its angle; angle 360 and slot 0 when no slot
    // qualifies.
    void Choose(std::int32_t& slot, std::int32_t& angle) const;

private:
    static std::int32_t KeyOf(const AMGState& s, std::int32_t slot);

    std::int32_t leaves_ = 1;
    // Per node the slot of the best key below it (-1: none).
    std::vector<std::int32_t> best_;
    std::vector<std::int32_t> keys_;
};
