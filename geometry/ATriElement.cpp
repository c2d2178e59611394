#include "geometry/ATriElement.h"

#include <algorithm>

#include "geometry/ANode.h"

namespace {

// Triangles whose smallest angle is at most 30 degrees are worth a swap.
constexpr double kSwapCosine = 0.8660254037844385;

}  // namespace

void ATriElement::NodesMoved(bool fixOrientation) {
    if (fixOrientation) FixOrientation();
}

void ATriElement::FixOrientation() { TurnCounterClockwise(0, 1); }

void ATriElement::SetNodes(ANode* a, ANode* b, ANode* c) {
    ANode* corners[3] = {a, b, c};
    for (std::int16_t i = 0; i < 3; ++i) SetNode(i, corners[i]);
    for (ANode* node : corners) {
        if (node != nullptr) node->AttachElement(this);
    }
    FixOrientation();
}

void ATriElement::ImproveBySwap() {
    if (MaxCornerCosine() < kSwapCosine) return;
    for (std::int16_t edge = 0; edge < 3; ++edge) {
        AElement* other = NeighbourAcrossEdge(edge);
        if (other == nullptr || other->NodeCount() != 3) continue;
        // r and s shared (in this triangle's corner order), q only here, p
        // only in the other triangle.
        ANode* shared[3] = {nullptr, nullptr, nullptr};
        int sharedCount = 0;
        ANode* q = nullptr;
        for (std::int16_t i = 0; i < 3; ++i) {
            ANode* node = GetNode(i);
            if (other->HasNode(node)) {
                shared[sharedCount++] = node;
            } else {
                q = node;
            }
        }
        ANode* p = nullptr;
        for (std::int16_t i = 0; i < 3; ++i) {
            if (!HasNode(other->GetNode(i))) p = other->GetNode(i);
        }
        // A neighbour across a corner only, or a triangle twice over.
        if (sharedCount != 2 || p == nullptr || q == nullptr) continue;
        ANode* r = shared[0];
        ANode* s = shared[1];
        if (r->IsFixed() != 0 && s->IsFixed() != 0) continue;

        const double old = std::max(MaxCornerCosine(), other->MaxCornerCosine());
        ReplaceNode(r, p);
        FixOrientation();
        other->ReplaceNode(s, q);
        other->FixOrientation();
        if (!Overlaps(*other) && std::max(MaxCornerCosine(), other->MaxCornerCosine()) <= old) {
            return;
        }
        ReplaceNode(p, r);
        FixOrientation();
        other->ReplaceNode(q, s);
        other->FixOrientation();
    }
}
