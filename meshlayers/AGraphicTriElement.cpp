#include "meshlayers/AGraphicTriElement.h"

#include "framework/base/AObjectPool.h"
#include "meshlayers/ARefinementRecord.h"

namespace {

const int registered =
    RegisterStreamFactory([]() -> XSaveable* { return new AGraphicTriElement(); }, AStreamTag("gelt"));

}  // namespace

AGraphicTriElement::AGraphicTriElement(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c) {
    (void)registered;
    SetNodes(a, b, c);
}

AGraphicTriElement::~AGraphicTriElement() { ElementDying(); }

void AGraphicTriElement::MarkForRefinement(ARefinementRecord& record) {
    if (TestUserFlag(kFullMark) != 0) return;
    // A work list rather than recursion: a long strip of selected triangles
    // would otherwise nest as deep as it is long.  The record keeps its room
    // from walk to walk.
    ARefinementRecord::List<AGraphicElement*>& work = record.markWork;
    work.clear();
    work.push_back(this);
    while (!work.empty()) {
        auto* element = static_cast<AGraphicTriElement*>(work.back());
        work.pop_back();
        element->MarkOnce(record);
    }
}

void AGraphicTriElement::MarkOnce(ARefinementRecord& record) {
    if (TestUserFlag(kFullMark) != 0) return;
    if (IsSelected() == 0 && TestUserFlag(kHalfMark) == 0) {
        SetUserFlag(kHalfMark);
        return;
    }
    SetUserFlag(kHalfMark);
    SetUserFlag(kFullMark);
    AGraphicNode* corner[3] = {GetGraphicNode(0), GetGraphicNode(1), GetGraphicNode(2)};
    const bool plain = corner[0] != nullptr && corner[1] != nullptr && corner[2] != nullptr && corner[0] != corner[1] &&
                       corner[1] != corner[2] && corner[2] != corner[0];
    AGraphicElement* neighbour[3] = {nullptr, nullptr, nullptr};
    for (int i = 2; i >= 0; --i) {
        // The neighbour across the edge is the first other element of the
        // corner's list that holds the next corner, as GetNeighbourHandle
        // finds it; the others are counted.
        AGraphicNode* from = corner[i];
        AGraphicNode* to = corner[(i + 1) % 3];
        int holders = 0;
        if (plain) {
            for (std::int32_t k = 0; k < from->ElementCount(); ++k) {
                AGraphicElement* other = from->GetElementHandle(k);
                if (other == this || !other->HasCorner(to)) continue;
                if (holders++ == 0) neighbour[i] = other;
            }
        } else {
            neighbour[i] = GetNeighbourHandle(static_cast<std::int16_t>(i));
        }
        // Only fully marked triangles record edges, each of its own once.
        // With no other element on the edge, or one that recorded none, the
        // edge is new; a marked neighbour has mostly recorded it already.
        std::size_t place = 0;
        if (plain && (holders == 0 || (holders == 1 && neighbour[i]->TestUserFlag(kFullMark) == 0))) {
            place = record.RecordNewEdge(from, to);
        } else {
            const std::int32_t beside = neighbour[i] != nullptr ? neighbour[i]->MeshSlot() : -1;
            place = record.RecordEdgeBeside(from, to, beside);
        }
        record.KeepEdgeOfSlot(MeshSlot(), i, place);
    }
    // Pushed in reverse, the neighbours are visited in edge order; a fully
    // marked one would be passed over when its turn came.
    for (int i = 2; i >= 0; --i) {
        if (neighbour[i] == nullptr || neighbour[i]->TestUserFlag(kFullMark) != 0) continue;
        if (auto* triangle = dynamic_cast<AGraphicTriElement*>(neighbour[i])) record.markWork.push_back(triangle);
    }
}

void AGraphicTriElement::SplitForRefinement(ARefinementRecord& record) {
    AGraphicNode* corner[3] = {GetGraphicNode(0), GetGraphicNode(1), GetGraphicNode(2)};
    record.reshaped.push_back(this);
    record.oldNodes.insert(record.oldNodes.end(), corner, corner + 3);
    if (TestUserFlag(kFullMark) != 0) {
        // The midpoint of the edge from corner i to the next one.
        const std::int32_t slot = MeshSlot();
        AGraphicNode* const midpoint[3] = {record.MidpointOfSlot(slot, 0, corner[0], corner[1]),
                                           record.MidpointOfSlot(slot, 1, corner[1], corner[2]),
                                           record.MidpointOfSlot(slot, 2, corner[2], corner[0])};
        for (int i = 0; i < 3; ++i) {
            AGraphicNode* a = midpoint[i];
            AGraphicNode* b = midpoint[(i + 2) % 3];
            record.newNodes.push_back(a);
            ++record.newElements;
            record.newElementNodes.insert(record.newElementNodes.end(), {corner[i], a, b});
        }
        return;
    }
    for (int i = 0; i < 3; ++i) {
        AGraphicNode* m = record.Midpoint(corner[i], corner[(i + 1) % 3]);
        if (m == nullptr) continue;
        for (int k = 0; k < 3; ++k) record.newNodes.push_back(k == (i + 1) % 3 ? m : corner[k]);
        ++record.newElements;
        record.newElementNodes.insert(record.newElementNodes.end(), {corner[(i + 1) % 3], corner[(i + 2) % 3], m});
        return;
    }
}

void* AGraphicTriElement::operator new(std::size_t size) { return PooledNew<AGraphicTriElement>(size); }

void AGraphicTriElement::operator delete(void* object, std::size_t size) noexcept { PooledDelete<AGraphicTriElement>(object, size); }

const AObjectPool* AGraphicTriElement::SlotPool() const { return SlotPoolOf(*this); }
