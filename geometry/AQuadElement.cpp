/*
 * Stores a quadrilateral's corners, attaches the element to the non-null ones, and orients last,
 * once all slots are filled; swapping corners 1 and 3 reverses the ring.
 */
#include "geometry/AQuadElement.h"

#include "geometry/ANode.h"

void AQuadElement::NodesMoved(bool fixOrientation) {
    if (fixOrientation) FixOrientation();
}

void AQuadElement::FixOrientation() { TurnCounterClockwise(1, 3); }

void AQuadElement::SetNodes(ANode* a, ANode* b, ANode* c, ANode* d) {
    ANode* corners[4] = {a, b, c, d};
    for (std::int16_t i = 0; i < 4; ++i) SetNode(i, corners[i]);
    for (ANode* node : corners) {
        if (node != nullptr) node->AttachElement(this);
    }
    FixOrientation();
}
