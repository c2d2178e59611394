/*
 * Keeps a tournament tree in one array: node 1 is the root, node i has the children 2i and 2i + 1,
 * and the leaves start at leaves_. Choose reads only the root, while Update replays the
 * comparisons from one slot upwards. The keys are copies of the front tables, so a change there
 * counts only after Update or Rebuild.
 */
#include "meshgen/AFrontSlotQueue.h"

#include "meshgen/AMGState.h"

namespace {

// Angles of 360 and more are never chosen.
constexpr std::int32_t kNotChosen = 360;

}  // namespace

AFrontSlotQueue::AFrontSlotQueue(const AMGState& s) { Rebuild(s); }

std::int32_t AFrontSlotQueue::KeyOf(const AMGState& s, std::int32_t slot) {
    if (s.front.At<std::int32_t>(slot) < 0 || s.frontActive.At<std::int32_t>(slot) == 0) return kNotChosen;
    const std::int32_t angle = s.frontAngles.At<std::int32_t>(slot);
    return angle < kNotChosen ? angle : kNotChosen;
}

void AFrontSlotQueue::Rebuild(const AMGState& s) {
    // Three slots give 4 leaves, and the spare one stays -1. With one slot or none, best_[1] is
    // both leaf and root.
    leaves_ = 1;
    while (leaves_ < s.frontLength) leaves_ *= 2;
    keys_.assign(static_cast<std::size_t>(leaves_), kNotChosen);
    best_.assign(static_cast<std::size_t>(2 * leaves_), -1);
    for (std::int32_t slot = 0; slot < s.frontLength; ++slot) {
        keys_[static_cast<std::size_t>(slot)] = KeyOf(s, slot);
        best_[static_cast<std::size_t>(leaves_ + slot)] = slot;
    }
    for (std::int32_t i = leaves_ - 1; i >= 1; --i) {
        const std::int32_t a = best_[static_cast<std::size_t>(2 * i)];
        const std::int32_t b = best_[static_cast<std::size_t>(2 * i + 1)];
        // The left child holds the lower slots, so it wins ties.
        best_[static_cast<std::size_t>(i)] =
            b < 0 || (a >= 0 && keys_[static_cast<std::size_t>(a)] <= keys_[static_cast<std::size_t>(b)]) ? a : b;
    }
}

void AFrontSlotQueue::Update(const AMGState& s, std::int32_t slot) {
    // The leaf entry itself is not written here, so a slot added since the last Rebuild would stay
    // out of the choice.
    if (slot < 0 || slot >= leaves_ || slot >= s.frontLength) return;
    keys_[static_cast<std::size_t>(slot)] = KeyOf(s, slot);
    // With 8 leaves, slot 5 updates nodes 6, 3 and 1.
    for (std::int32_t i = (leaves_ + slot) / 2; i >= 1; i /= 2) {
        const std::int32_t a = best_[static_cast<std::size_t>(2 * i)];
        const std::int32_t b = best_[static_cast<std::size_t>(2 * i + 1)];
        best_[static_cast<std::size_t>(i)] =
            b < 0 || (a >= 0 && keys_[static_cast<std::size_t>(a)] <= keys_[static_cast<std::size_t>(b)]) ? a : b;
    }
}

void AFrontSlotQueue::Choose(std::int32_t& slot, std::int32_t& angle) const {
    const std::int32_t top = best_[1];
    // The root may name a slot whose key is 360, so the key is tested too.
    if (top < 0 || keys_[static_cast<std::size_t>(top)] >= kNotChosen) {
        slot = 0;
        angle = kNotChosen;
        return;
    }
    slot = top;
    angle = keys_[static_cast<std::size_t>(top)];
}
