// What the node, element and mesh function contexts share: the node or
// element that an evaluation is about, the binding of an evaluation context
// to one node or element, corner numbers taken round an element, and the
// default tolerance of the contour look-ups.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "expression/AParseNode.h"

class AEvaluateContext;
class AGraphicElement;
class AGraphicNode;
class AMeshLayer;
class AOverrideValues;

namespace meshfunctions {

// The addresses of a mesh's nodes or element handles in address order,
// made again when the list's version changes: whether an object word is
// one of them is answered without following the word, which may be an
// index, a grid block or the address of an object of another kind.
class MemberIndex {
public:
    // Fills `addresses` with those of the `count` items that itemAt(i)
    // gives, in ascending order.  Objects made one after another mostly lie
    // in address order: a mesh's come from the blocks of a pool, each
    // filled upwards, while the blocks lie anywhere, so that the list is a
    // run of ascending addresses for each block.  Runs found out of order
    // are copied from the list again in order, whole, without a second
    // array; a list of many runs, or of runs that interleave, is sorted.
    template <class ItemAt>
    static void OrderAddresses(std::int32_t count, ItemAt itemAt, std::vector<std::uintptr_t>& addresses) {
        const auto address = [&](std::int32_t i) { return reinterpret_cast<std::uintptr_t>(itemAt(i)); };
        const std::size_t mostRuns = static_cast<std::size_t>(count) / 64 + 2;
        addresses.resize(static_cast<std::size_t>(count));
        std::uintptr_t* const to = addresses.data();
        std::vector<Run> runs;
        Run run{0, 0, 0, 0};
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uintptr_t at = address(i);
            to[i] = at;
            if (i == 0) {
                run.first = at;
            } else if (at < run.last || (at ^ run.last) >= kBlockBytes) {  // down, or into another block
                if (runs.size() < mostRuns) {
                    run.end = i;
                    runs.push_back(run);
                }
                run = {i, i, at, at};
            }
            run.last = at;
        }
        run.end = count;
        if (count > 0) runs.push_back(run);
        if (runs.size() > mostRuns) {
            std::sort(addresses.begin(), addresses.end());
            return;
        }
        bool inOrder = true;
        for (std::size_t k = 1; k < runs.size() && inOrder; ++k) inOrder = runs[k].first >= runs[k - 1].last;
        if (inOrder) return;
        if (!PutRunsInOrder(runs)) {
            std::sort(addresses.begin(), addresses.end());
            return;
        }
        std::uintptr_t* next = to;
        for (const Run& piece : runs)
            for (std::int32_t i = piece.begin; i < piece.end; ++i) *next++ = address(i);
    }

    // Whether the word is the address of one of the countOf() items that
    // itemAt(i) gives, the list being at the version (the count is asked
    // for only when the addresses are made again).
    template <class CountOf, class ItemAt>
    bool Holds(std::int64_t word, std::uint64_t version, CountOf countOf, ItemAt itemAt) {
        if (!built_ || version != version_) {
            OrderAddresses(countOf(), itemAt, addresses_);
            version_ = version;
            built_ = true;
            found_ = false;
        }
        // The functions of one object ask about it one after the other, and
        // a pass over the objects in their order mostly meets the next
        // address up (objects are laid out as they were made).
        const auto address = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(word));
        if (found_) {
            if (word == lastFound_) return true;
            if (lastPlace_ + 1 < addresses_.size() && addresses_[lastPlace_ + 1] == address) {
                ++lastPlace_;
                lastFound_ = word;
                return true;
            }
        }
        const auto at = std::lower_bound(addresses_.begin(), addresses_.end(), address);
        const bool held = at != addresses_.end() && *at == address;
        if (held) {
            lastFound_ = word;
            lastPlace_ = static_cast<std::size_t>(at - addresses_.begin());
            found_ = true;
        }
        return held;
    }

    // Whether the word is the one found a member last, the list being still
    // at that version: Holds answers true for it without a search.
    bool HoldsLast(std::int64_t word, std::uint64_t version) const {
        return found_ && word == lastFound_ && built_ && version == version_;
    }

private:
    // The pool's block size (AObjectPool::kBlockBytes).
    static constexpr std::uintptr_t kBlockBytes = std::uintptr_t{2} << 20;
    // Items begin .. end - 1 of the list, whose addresses run upwards from
    // first to last.
    struct Run {
        std::int32_t begin;
        std::int32_t end;
        std::uintptr_t first;
        std::uintptr_t last;
    };
    // Orders the runs by their addresses; false when their ranges overlap.
    static bool PutRunsInOrder(std::vector<Run>& runs);

    std::vector<std::uintptr_t> addresses_;
    std::uint64_t version_ = 0;
    bool built_ = false;
    // The word last found a member, while the list is at version_, and its
    // place among the addresses.
    std::int64_t lastFound_ = 0;
    std::size_t lastPlace_ = 0;
    bool found_ = false;
};

// The node of the layer's mesh that the context's object names, or null.
// A node is evaluated with the mesh's node override table bound to the
// context and its address as the object word; an element with the element
// table and the address of its handle.
AGraphicNode* CurrentNode(AMeshLayer& layer, const AEvaluateContext& context, MemberIndex& nodes);
// The element handle of the layer's mesh that the context's object names,
// or null.
AGraphicElement* CurrentElement(AMeshLayer& layer, const AEvaluateContext& context, MemberIndex& elements);

// Makes the context the node's: the layer's, the node as object (part 0),
// its position as the evaluation position, and the node override table.
void BindToNode(AEvaluateContext& context, AMeshLayer& layer, AGraphicNode* node);
// The same for an element: its handle as object, its interior point as the
// position, and the element override table.
void BindToElement(AEvaluateContext& context, AMeshLayer& layer, AGraphicElement* handle);

// IsOverriden of a node or an element, keyed {0, key} in the table: with a
// parameter reference among the arguments, whether the object has an
// override for that parameter of this layer ("$NaN" for another layer's);
// without one, whether it has one for any parameter of the layer.  The
// integer 1 or 0.
void OverrideTest(GeneralValue& result, AMeshLayer& layer, AOverrideValues& table, std::int64_t key,
                  const GeneralValueList& arguments);

// The 0-based corner of corner number n of an element of `count` corners:
// numbers run from 1 and are taken round the element either way (0 is the
// last corner, count + 1 the first).
std::int16_t CornerIndexRound(std::int32_t n, std::int16_t count);
inline std::int16_t CornerIndex(std::int32_t n, std::int16_t count) {
    return n >= 1 && n <= count ? static_cast<std::int16_t>(n - 1) : CornerIndexRound(n, count);
}

// 0.00001 times the smaller side of the project's drawing area; 0 when the
// layer belongs to no project.
double DefaultTolerance(AMeshLayer& layer);

}  // namespace meshfunctions
