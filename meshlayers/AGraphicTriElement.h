// A triangle of a drawable mesh.  Stream body "gelt".
#pragma once

#include <vector>

#include "geometry/ATriElement.h"
#include "meshlayers/AGraphicElementOf.h"

class AGraphicTriElement : public AGraphicElementOf<ATriElement, 3> {
public:
    // No nodes: the stream reader fills them.
    AGraphicTriElement() = default;
    // Attaches itself to the nodes and turns counter-clockwise.
    AGraphicTriElement(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c);
    ~AGraphicTriElement() override;
    // Made by the hundred thousand: from a pool of slots.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;
    const AObjectPool* SlotPool() const override;

    void DeleteElement() override { delete this; }

    // Refinement: marks this triangle and, when it is selected or reached a
    // second time, its neighbours; then splits it after its marks.
    void MarkForRefinement(ARefinementRecord& record) override;
    void SplitForRefinement(ARefinementRecord& record) override;

    AStreamTag StreamTag() const override { return AStreamTag("gelt"); }

private:
    // One step of the marking; the neighbours to visit go to the record's
    // work list.
    void MarkOnce(ARefinementRecord& record);
};
