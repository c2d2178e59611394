// A triangular element: three corner slots, null until SetNodes.
#pragma once

#include "geometry/AElement.h"

class ATriElement : public AElement {
public:
    ATriElement() = default;

    std::int16_t NodeCount() const override { return 3; }
    ANode* GetNode(std::int16_t i) const override { return nodes_[i]; }
    void SetNode(std::int16_t i, ANode* node) override { nodes_[i] = node; }
    void NodesMoved(bool fixOrientation) override;
    // Exchanges corners 0 and 1 when the area is negative.
    void FixOrientation() override;
    // Swaps one edge with the neighbouring triangle when this triangle has an
    // angle of at most 30 degrees and the swap does not make the worse of
    // the two triangles worse.
    void ImproveBySwap() override;
    // Stores the corners, attaches this element to each, then orients it.
    virtual void SetNodes(ANode* a, ANode* b, ANode* c);

private:
    ANode* nodes_[3] = {nullptr, nullptr, nullptr};
};
