/*
 * Answers questions about a mesh by plain scans over its nodes and elements, and computes new node
 * numberings that bring the numbers of neighbouring nodes closer together. Parameters and loops
 * address nodes and elements by index, while the number stored in a node or element is a separate
 * value that renumbering changes. The numbering methods build an adjacency, walk it breadth first
 * and write the result to the caller's array, not into the nodes. A mesh that such a walk cannot
 * cover raises an error.
 */
#include "geometry/AMesh.h"

#include <algorithm>
#include <vector>

#include "framework/base/XProgress.h"
#include "geometry/ARealSegment.h"
#include "geometry/MeshRenumbering.h"
#include "geometry/Predicates.h"
#include "kit/core/err.h"

namespace {

// The error of a mesh whose nodes do not all hang together.
[[noreturn]] void RaiseNotConnected() { kit::Raise(3, 2005, 2020); }
// The user broke the work off: a silent cancel.
[[noreturn]] void RaiseBreak() { kit::Raise(0, -998, 0); }

}  // namespace

// Works on squared offsets, so the starting limits admit |ex| < dx / sqrt(2), and likewise for y.
// With dx = dy = 2 both limits start at 2: a node at offset (1, 1) is taken and lowers both to 1.
// From then on a node must be strictly closer along x and along y to replace it, so of two equal
// nodes the earlier stays. Null when no node passes.
ANode* AMesh::NearestNode(const ARealPoint& p, double dx, double dy) const {
    double tx = 0.5 * dx * dx;
    double ty = 0.5 * dy * dy;
    ANode* found = nullptr;
    for (std::int32_t i = 0; i < NodeCount(); ++i) {
        ANode* node = GetNode(i);
        const double ex = node->Position().x - p.x;
        const double ey = node->Position().y - p.y;
        if (ex * ex < tx && ey * ey < ty) {
            tx = ex * ex;
            ty = ey * ey;
            found = node;
        }
    }
    return found;
}

// Answers an index, not an element number. Where elements share the point, the lowest index wins.
std::int32_t AMesh::ElementContaining(const ARealPoint& p) const {
    for (std::int32_t i = 0; i < ElementCount(); ++i) {
        if (GetElement(i)->ContainsPoint(p)) return i;
    }
    return -1;
}

bool AMesh::OverlapsAnyElement(const AElement& element) const {
    for (std::int32_t i = 0; i < ElementCount(); ++i) {
        if (GetElement(i)->Overlaps(element)) return true;
    }
    return false;
}

bool AMesh::SegmentCrossesElements(const ARealSegment& segment) const {
    for (std::int32_t i = 0; i < ElementCount(); ++i) {
        if (GetElement(i)->CrossedBySegment(segment)) return true;
    }
    return false;
}

// A point that hits a node does not count as interior, even when an element contains it.
bool AMesh::IsInteriorPoint(const ARealPoint& p) const {
    if (NearestNode(p, geo::kNodeHitDistance, geo::kNodeHitDistance) != nullptr) return false;
    return ElementContaining(p) != -1;
}

// Tests b against a and c, then c against a and against itself. Overlaps within a or within b are
// not looked for, so the caller must know those blocks already. Empty blocks give true.
bool AMesh::NoElementOverlaps(const AElementPtrBlock& a, const AElementPtrBlock& b,
                              const AElementPtrBlock& c) const {
    for (const AElement* element : b) {
        for (const AElement* other : a) {
            if (element->Overlaps(*other)) return false;
        }
        for (const AElement* other : c) {
            if (element->Overlaps(*other)) return false;
        }
    }
    for (int i = 0; i < c.Count(); ++i) {
        for (const AElement* other : a) {
            if (c[i]->Overlaps(*other)) return false;
        }
        for (int j = 0; j < c.Count(); ++j) {
            // An element is not compared with itself; other pairs are asked in both directions.
            if (j != i && c[i]->Overlaps(*c[j])) return false;
        }
    }
    return true;
}

// The number of the element in last position, which is the highest one only while numbers ascend
// with the index.
std::int32_t AMesh::LastElementNumber() const {
    const std::int32_t n = ElementCount();
    return n == 0 ? 0 : GetElement(n - 1)->GetNumber();
}

std::int32_t AMesh::LastNodeNumber() const {
    const std::int32_t n = NodeCount();
    return n == 0 ? 0 : GetNode(n - 1)->GetNumber();
}

void AMesh::SmoothAll() {
    for (std::int32_t i = 0; i < NodeCount(); ++i) GetNode(i)->Smooth();
}

// Answers how many elements were visited, including those skipped for not having three nodes, not
// how many swaps took place.
std::int32_t AMesh::ImproveTriangles() {
    const std::int32_t n = ElementCount();
    for (std::int32_t i = 0; i < n; ++i) {
        AElement* element = GetElement(i);
        if (element->NodeCount() == 3) element->ImproveBySwap();
    }
    return n;
}

// A start of -1 leaves that kind of number alone. With firstNode = 10, three nodes become 10, 11
// and 12.
void AMesh::Renumber(std::int32_t firstElement, std::int32_t firstNode) {
    if (firstElement != -1) {
        for (std::int32_t i = 0; i < ElementCount(); ++i) GetElement(i)->SetNumber(firstElement + i);
    }
    if (firstNode != -1) {
        for (std::int32_t i = 0; i < NodeCount(); ++i) GetNode(i)->SetNumber(firstNode + i);
    }
}

// The array only grows here: one longer than the node count keeps its length, so the caller must
// not take its count for the number of nodes.
void AMesh::RenumberFrom(std::int32_t start, std::int32_t& bandwidth, AMeshNumbering& numbering,
                         bool diagonals) const {
    const std::int32_t n = NodeCount();
    if (numbering.Count() < n) numbering.SetCount(n);
    AMeshAdjacency adjacency;
    BuildMeshAdjacency(*this, diagonals, adjacency);
    if (!NumberBreadthFirst(adjacency, start, bandwidth, numbering.Data())) RaiseNotConnected();
}

void AMesh::OptimizeBandwidth(AMeshNumbering& numbering, bool diagonals) {
    const std::int32_t n = NodeCount();
    numbering.SetCount(0);
    // Without nodes there is no first number to read below, so the empty mesh ends here with an
    // empty numbering.
    if (n == 0) {
        changed_ = 0;
        return;
    }
    const std::int32_t limit = 2 * Bandwidth(diagonals);
    const std::int32_t base = GetNode(0)->GetNumber();
    // The search may be long: the user may break it off.
    XProgress* progress = OpenProgress("Optimization in progress...", 1, 0);
    try {
        if (progress != nullptr) progress->SetRange(0.0, n - 1, 100.0);
        if (numbering.Capacity() <= n) numbering.Grow(n);
        numbering.SetCount(n);
        const int threads = RenumberingThreads(n);
        AMeshAdjacency adjacency;
        BuildMeshAdjacency(*this, diagonals, adjacency, threads);
        // The walk from the first node shows whether the mesh is connected
        // before any start is compared (the first start would fail alike).
        std::int32_t bandwidth = 0;
        if (!NumberBreadthFirst(adjacency, 0, bandwidth, numbering.Data())) RaiseNotConnected();
        const std::int32_t best = FindBestStart(
            adjacency, limit, threads, [progress](std::int32_t start) {
                if (progress == nullptr) return;
                progress->SetValue(start, 0);
                if (progress->AbortRequested()) RaiseBreak();
            });
        // The array still holds the walk from node 0, so the winning start is walked again. Its
        // entries are then shifted by the old number of node 0, so that the mesh keeps its number
        // base.
        if (best >= 0) {
            NumberBreadthFirst(adjacency, best, bandwidth, numbering.Data());
            for (std::int32_t& entry : numbering) entry += base;
        } else {
            // No start was chosen: the present numbers replace the trial walk.
            for (std::int32_t i = 0; i < n; ++i) numbering[i] = GetNode(i)->GetNumber();
        }
    } catch (...) {
        // An error or a user's break must close the progress display too. changed_ keeps its value
        // then, and the numbering may hold a trial walk.
        if (progress != nullptr) progress->Close(0);
        throw;
    }
    if (progress != nullptr) progress->Close(0);
    changed_ = 0;
}

// The largest difference between the numbers of two neighbouring nodes: neighbours numbered 3 and
// 10 give 7. It depends on the stored numbers, so renumbering changes it.
std::int32_t AMesh::Bandwidth(bool diagonals) const {
    std::int32_t bandwidth = 0;
    ANodePtrBlock neighbours;
    for (std::int32_t i = NodeCount() - 1; i >= 0; --i) {
        const ANode* node = GetNode(i);
        const std::int32_t number = node->GetNumber();
        node->GatherNeighbours(neighbours, diagonals);
        for (const ANode* neighbour : neighbours) {
            const std::int32_t difference = neighbour->GetNumber() - number;
            bandwidth = std::max(bandwidth, difference < 0 ? -difference : difference);
        }
    }
    return bandwidth;
}

std::int32_t AMesh::NeighbourCount(std::int32_t node) const {
    ANodePtrBlock neighbours;
    GetNode(node)->GatherNeighbours(neighbours, false);
    return neighbours.Count();
}

std::int32_t AMesh::NodeElementCount(std::int32_t node) const {
    return GetNode(node)->ElementCount();
}

bool AMesh::IsBoundaryNode(std::int32_t node) const { return GetNode(node)->IsOnBoundary(); }

bool AMesh::IsBoundaryElement(std::int32_t element) const {
    return GetElement(element)->HasBoundaryNode();
}

// A plain sum, so ground covered by two overlapping elements counts twice.
double AMesh::Area() const {
    double area = 0.0;
    for (std::int32_t i = 0; i < ElementCount(); ++i) area += GetElement(i)->Area();
    return area;
}
