// Point, side and element questions over a large mesh through the bucket
// grid of element boxes: only the elements whose boxes meet the question's
// box (widened a little, so that touching counts as meeting) are asked.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/ARealSegment.h"
#include "meshlayers/AGraphicMesh.h"

namespace {

// Below this many elements the plain scan is as quick.
constexpr std::int32_t kIndexedFrom = 256;

// The box widened by a margin that covers the predicates' tolerances.
void Widen(double& left, double& bottom, double& right, double& top) {
    const double scale = std::max({std::fabs(left), std::fabs(right), std::fabs(bottom), std::fabs(top), 1.0});
    const double margin = 1e-7 * scale + 1e-8;
    left -= margin;
    bottom -= margin;
    right += margin;
    top += margin;
}

}  // namespace

const AElementBoundsIndex* AGraphicMesh::NearIndex() const {
    // Counting settles the order, so that slots are positions.
    if (ElementCount() < kIndexedFrom) return nullptr;
    const AElementBoundsIndex::Stamp stamp{elements_.Version(), nodes_.Version(), AGraphicNode::GeometryGeneration()};
    if (!nearIndex_.IsCurrent(stamp)) nearIndex_.Build(elements_.Items(), stamp);
    return &nearIndex_;
}

std::int32_t AGraphicMesh::ElementContaining(const ARealPoint& p) const {
    const AElementBoundsIndex* index = NearIndex();
    if (index == nullptr) return AMesh::ElementContaining(p);
    double left = p.x, bottom = p.y, right = p.x, top = p.y;
    Widen(left, bottom, right, top);
    std::vector<std::int32_t> near;
    index->Query(left, bottom, right, top, near);
    // The first in the mesh's order, as the plain scan answers.
    std::int32_t first = -1;
    for (std::int32_t i : near) {
        AGraphicElement* handle = index->Handle(i);
        if (handle->GetElement()->ContainsPoint(p) && (first < 0 || handle->MeshSlot() < first)) {
            first = handle->MeshSlot();
        }
    }
    return first;
}

bool AGraphicMesh::OverlapsAnyElement(const AElement& element) const {
    const AElementBoundsIndex* index = NearIndex();
    if (index == nullptr) return AMesh::OverlapsAnyElement(element);
    double left = HUGE_VAL, bottom = HUGE_VAL, right = -HUGE_VAL, top = -HUGE_VAL;
    for (std::int16_t k = 0; k < element.NodeCount(); ++k) {
        const ARealPoint& p = element.GetNode(k)->Position();
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    Widen(left, bottom, right, top);
    std::vector<std::int32_t> near;
    index->Query(left, bottom, right, top, near);
    for (std::int32_t i : near) {
        if (index->Handle(i)->GetElement()->Overlaps(element)) return true;
    }
    return false;
}

bool AGraphicMesh::SegmentCrossesElements(const ARealSegment& segment) const {
    const AElementBoundsIndex* index = NearIndex();
    if (index == nullptr) return AMesh::SegmentCrossesElements(segment);
    const ARealPoint a = segment.P1(), b = segment.P2();
    double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    double bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    Widen(left, bottom, right, top);
    std::vector<std::int32_t> near;
    index->Query(left, bottom, right, top, near);
    for (std::int32_t i : near) {
        if (index->Handle(i)->GetElement()->CrossedBySegment(segment)) return true;
    }
    return false;
}
