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
    // A work list rather than recursion: a long strip of selected triangles
    // would otherwise nest as deep as it is long.
    std::vector<AGraphicTriElement*> work{this};
    while (!work.empty()) {
        AGraphicTriElement* element = work.back();
        work.pop_back();
        element->MarkOnce(record, work);
    }
}

void AGraphicTriElement::MarkOnce(ARefinementRecord& record, std::vector<AGraphicTriElement*>& work) {
    if (TestUserFlag(kFullMark) != 0) return;
    if (IsSelected() == 0 && TestUserFlag(kHalfMark) == 0) {
        SetUserFlag(kHalfMark);
        return;
    }
    SetUserFlag(kHalfMark);
    SetUserFlag(kFullMark);
    // Pushed in reverse, the neighbours are visited in edge order.
    for (std::int16_t i = 2; i >= 0; --i) {
        record.RecordEdge(GetGraphicNode(i), GetGraphicNode(static_cast<std::int16_t>((i + 1) % 3)));
    }
    for (std::int16_t i = 2; i >= 0; --i) {
        if (auto* neighbour = dynamic_cast<AGraphicTriElement*>(GetNeighbourHandle(i))) work.push_back(neighbour);
    }
}

void AGraphicTriElement::SplitForRefinement(ARefinementRecord& record) {
    AGraphicNode* corner[3] = {GetGraphicNode(0), GetGraphicNode(1), GetGraphicNode(2)};
    record.reshaped.push_back(this);
    record.oldNodes.insert(record.oldNodes.end(), corner, corner + 3);
    if (TestUserFlag(kFullMark) != 0) {
        // The midpoint of the edge from corner i to the next one.
        AGraphicNode* const midpoint[3] = {record.Midpoint(corner[0], corner[1]), record.Midpoint(corner[1], corner[2]),
                                           record.Midpoint(corner[2], corner[0])};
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
