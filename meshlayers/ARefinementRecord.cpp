#include "meshlayers/ARefinementRecord.h"

void ARefinementRecord::RecordEdge(AGraphicNode* a, AGraphicNode* b) {
    if (midpoints_.emplace(KeyOf(a, b), nullptr).second) edges_.emplace_back(a, b);
}

void ARefinementRecord::SetMidpoint(AGraphicNode* a, AGraphicNode* b, AGraphicNode* midpoint) {
    midpoints_[KeyOf(a, b)] = midpoint;
}

AGraphicNode* ARefinementRecord::Midpoint(AGraphicNode* a, AGraphicNode* b) const {
    const auto found = midpoints_.find(KeyOf(a, b));
    return found == midpoints_.end() ? nullptr : found->second;
}
