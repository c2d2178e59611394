// A quadrilateral element: four corner slots, null until SetNodes.
#pragma once

#include "geometry/AElement.h"

class AQuadElement : public AElement {
public:
    AQuadElement() = default;

    std::int16_t NodeCount() const override { return 4; }
    ANode* GetNode(std::int16_t i) const override { return nodes_[i]; }
    void SetNode(std::int16_t i, ANode* node) override { nodes_[i] = node; }
    void NodesMoved(bool fixOrientation) override;
    // Exchanges corners 1 and 3 when the area is negative.
    void FixOrientation() override;
    // Stores the corners, attaches this element to each, then orients it.
    virtual void SetNodes(ANode* a, ANode* b, ANode* c, ANode* d);

private:
    ANode* nodes_[4] = {nullptr, nullptr, nullptr, nullptr};
};
