// Building the layer's mesh from the generator's tables: every drawable node
// and element is made first, the nodes go into the layer's mesh in one step
// and the elements after them, then the new nodes are smoothed in the
// generator's uniformly scaled space and mapped back to real coordinates.
//
// Until the run is done the new parts belong to the run: an error (also one
// raised while the layer takes an element) or a break takes each of them
// out of the layer's mesh again and deletes it once, so the layer is left
// as it was.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/layers/APreferences.h"
#include "framework/AProgressDialog.h"
#include "geometry/Predicates.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/GeneratedMeshCheck.h"
#include "meshgen/WorstAnglePass.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AKeptEdges.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// Items made or added between two looks at the bar and the break flag.
constexpr std::int32_t kPollEvery = 4096;
// The user mark that tells the nodes a quadrilateral run found in the mesh
// from those it made.
constexpr int kOldNodeMark = 0;

// Out of the mesh first where they are in it, then deleted: every element
// once, every node once (null entries skipped).  Nothing here raises.
void RemoveAndDelete(AGraphicMesh& mesh, const std::vector<AGraphicElement*>& elements,
                     const std::vector<AGraphicNode*>& nodes) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if ((*it)->InMesh()) mesh.RemoveElement(*it);
    }
    for (AGraphicElement* element : elements) element->DeleteElement();
    // A node the quadrilateral clean-ups added to elements of the mesh
    // before the run stays with them.
    for (AGraphicNode* node : nodes) {
        if (node == nullptr || node->ElementCount() != 0) continue;
        if (node->InMesh()) mesh.RemoveNode(node);
        delete node;
    }
}

// The elements of a quadrilateral run: those whose nodes all lack the mark
// of the nodes the mesh held before (the clean-ups' among them).
std::vector<AGraphicElement*> RunElements(AGraphicMesh& mesh) {
    std::vector<AGraphicElement*> run;
    for (AGraphicElement* handle : mesh.Elements()) {
        const AElement* element = handle->GetElement();
        bool fresh = true;
        for (std::int16_t i = 0; i < element->NodeCount() && fresh; ++i) {
            fresh = static_cast<const AGraphicNode*>(element->GetNode(i))->TestUserFlag(kOldNodeMark) == 0;
        }
        if (fresh) run.push_back(handle);
    }
    return run;
}

// The run's new nodes and elements, and what is needed to take them out of
// the layer's mesh again unless the run keeps them.
class ANewMeshParts {
public:
    ANewMeshParts(AGraphicMesh& mesh, bool markedOldNodes)
        : mesh_(mesh), wasOptimized_(mesh.IsOptimized()), markedOldNodes_(markedOldNodes) {}
    ANewMeshParts(const ANewMeshParts&) = delete;
    ANewMeshParts& operator=(const ANewMeshParts&) = delete;
    ~ANewMeshParts() {
        if (!kept_) Discard();
    }

    // The layer owns the parts from now on.
    void Keep() { kept_ = true; }
    bool Kept() const { return kept_; }

    // Per generator node the new node, null for a node no element uses.
    std::vector<AGraphicNode*> nodes;
    std::vector<AGraphicElement*> elements;

private:
    void Discard() {
        RemoveAndDelete(mesh_, elements, nodes);
        if (markedOldNodes_) {
            for (AGraphicNode* node : mesh_.Nodes()) node->ClearUserFlag(kOldNodeMark);
        }
        mesh_.SetOptimized(wasOptimized_);
    }

    AGraphicMesh& mesh_;
    const bool wasOptimized_;
    const bool markedOldNodes_;
    bool kept_ = false;
};

// The edges of a run of one region that lie along its drawn lines: the
// boundary's ring of nodes as the front began, each node taken as the
// node that joining left at its place (the two sides of a slit or bridge
// became one), as pairs of the layer's nodes.  An edge between fixed nodes
// that is none of them (across a channel narrower than an element, or
// from a well) may then be swapped.
std::vector<std::pair<ANode*, ANode*>> DrawnLines(const AMGState& s, const std::vector<AGraphicNode*>& nodes) {
    std::vector<std::pair<ANode*, ANode*>> lines;
    const std::int32_t ring = s.boundaryNodeCount;
    if (ring < 2 || static_cast<std::size_t>(ring) > nodes.size()) return lines;
    std::map<std::pair<double, double>, AGraphicNode*> kept;
    for (std::int32_t i = 0; i < ring; ++i) {
        AGraphicNode* node = nodes[static_cast<std::size_t>(i)];
        if (node != nullptr) kept.emplace(std::make_pair(s.Node(i).x, s.Node(i).y), node);
    }
    const auto at = [&](std::int32_t i) -> AGraphicNode* {
        AGraphicNode* node = nodes[static_cast<std::size_t>(i)];
        if (node != nullptr) return node;
        const auto found = kept.find(std::make_pair(s.Node(i).x, s.Node(i).y));
        return found == kept.end() ? nullptr : found->second;
    };
    lines.reserve(static_cast<std::size_t>(ring));
    for (std::int32_t i = 0; i < ring; ++i) {
        AGraphicNode* a = at(i);
        AGraphicNode* b = at((i + 1) % ring);
        if (a != nullptr && b != nullptr && a != b) lines.emplace_back(a, b);
    }
    return lines;
}

// The last pass over the run's elements, after smoothing: moves and swaps
// that raise the worst angles (worstangle::Raise).  A node that an element
// beyond the run also uses stays where it is.  With `lines` (the edges
// along the drawn lines), an edge between fixed nodes that is none of them
// may be swapped; without, every such edge stays.
void RaiseWorstAngles(const std::vector<AGraphicElement*>& elements,
                      const std::vector<std::pair<ANode*, ANode*>>* lines = nullptr) {
    worstangle::Mesh light;
    std::unordered_map<ANode*, std::int32_t> index;
    std::vector<ANode*> nodes;
    std::vector<std::int32_t> uses;
    light.elements.reserve(elements.size());
    for (AGraphicElement* handle : elements) {
        const AElement* element = handle->GetElement();
        std::array<std::int32_t, 4> corners{-1, -1, -1, -1};
        for (std::int16_t i = 0; i < element->NodeCount() && i < 4; ++i) {
            ANode* node = element->GetNode(i);
            const auto [at, fresh] = index.emplace(node, static_cast<std::int32_t>(nodes.size()));
            if (fresh) {
                nodes.push_back(node);
                light.nodes.push_back(node->Position());
                uses.push_back(0);
            }
            corners[static_cast<std::size_t>(i)] = at->second;
            ++uses[static_cast<std::size_t>(at->second)];
        }
        light.elements.push_back(corners);
    }
    light.fixed.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        light.fixed[i] = nodes[i]->IsFixed() != 0 || nodes[i]->ElementCount() != uses[i] ? 1 : 0;
    }
    if (lines != nullptr) {
        light.linesKnown = true;
        for (const auto& [a, b] : *lines) {
            const auto u = index.find(a);
            const auto v = index.find(b);
            if (u != index.end() && v != index.end()) light.lines.push_back({u->second, v->second});
        }
    }
    const std::vector<std::array<std::int32_t, 4>> before = light.elements;
    const std::int32_t changes = worstangle::Raise(light);
    if (changes == 0) return;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ARealPoint& p = light.nodes[i];
        if (p.x != nodes[i]->Position().x || p.y != nodes[i]->Position().y) nodes[i]->SetPosition(p, 0);
    }
    for (std::size_t e = 0; e < elements.size(); ++e) {
        if (light.elements[e] == before[e]) continue;
        AElement* element = elements[e]->GetElement();
        element->DetachFromNodes();
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
            element->SetNode(i, nodes[static_cast<std::size_t>(light.elements[e][static_cast<std::size_t>(i)])]);
        }
        element->AttachToNodes();
    }
}

// Every quadrilateral of the list that is no valid element
// (geo::IsValidQuadrilateral: a corner straight or nearly so, or an edge
// nearly gone) becomes the two triangles on either side of a diagonal that
// gives two valid ones, the one whose smaller triangle is the better
// shaped; one that neither diagonal divides so stays.
void SplitInvalidQuadrilaterals(AMeshLayer& layer, AGraphicMesh& mesh, const std::vector<AGraphicElement*>& elements) {
    for (AGraphicElement* handle : elements) {
        const AElement* element = handle->GetElement();
        if (element->NodeCount() != 4) continue;
        AGraphicNode* corner[4];
        std::array<ARealPoint, 4> p;
        for (std::int16_t i = 0; i < 4; ++i) {
            corner[i] = handle->GetGraphicNode(i);
            p[static_cast<std::size_t>(i)] = corner[i]->Position();
        }
        if (geo::IsValidQuadrilateral(p, 1)) continue;
        int chosen = -1;
        double best = 0.0;
        for (int a = 0; a < 2; ++a) {
            const int b = a + 1;
            const int c = a + 2;
            const int d = (a + 3) % 4;
            const std::array<ARealPoint, 3> first{p[a], p[b], p[c]};
            const std::array<ARealPoint, 3> second{p[a], p[c], p[d]};
            if (!geo::TurnsStrictly(first, 1) || !geo::TurnsStrictly(second, 1)) continue;
            const double smallest =
                std::min(frontgeometry::SmallestAngle(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y),
                         frontgeometry::SmallestAngle(p[a].x, p[a].y, p[c].x, p[c].y, p[d].x, p[d].y));
            if (chosen < 0 || smallest > best) {
                chosen = a;
                best = smallest;
            }
        }
        if (chosen < 0) continue;
        const int a = chosen;
        // The triangles first, so that no node leaves the mesh between.
        layer.AddElement(new AGraphicTriElement(corner[a], corner[a + 1], corner[a + 2]));
        layer.AddElement(new AGraphicTriElement(corner[a], corner[a + 2], corner[(a + 3) % 4]));
        mesh.RemoveElement(handle);
        handle->DeleteElement();
    }
}

}  // namespace

std::int32_t AQuendAMG::BuildTriMesh(AMGState& s) { return BuildLayerMesh(s, false); }

std::int32_t AQuendAMG::BuildQuadMesh(AMGState& s) { return BuildLayerMesh(s, true); }

std::int32_t AQuendAMG::BuildLayerMesh(AMGState& s, bool quads) {
    const std::int32_t n = s.nodeCount;
    const std::int32_t t = quads ? s.quadCount : s.triangleCount;
    const std::int32_t passes = s.input.prefs != nullptr ? s.input.prefs->numSmoothIterations : 0;
    BeginBuildPhase(s, n, t);
    AMeshLayer* layer = s.input.meshLayer;
    if (layer == nullptr) {
        // Nothing to build into: the bar still goes through its phases.
        for (std::int32_t pass = 0; pass < passes; ++pass) {
            BeginSmoothingPass(s, n, t, passes);
            EndSmoothingPass(s);
        }
        return kDone;
    }
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    ANewMeshParts parts(mesh, quads);

    // The nodes elements use, at their scaled positions; boundary and well
    // nodes stay where they are while smoothing.
    parts.nodes.reserve(static_cast<std::size_t>(n));
    const bool flagged = s.nodeFlags.IsAllocated();
    for (std::int32_t i = 0; i < n; ++i) {
        if (i % kPollEvery == 0 && StepMeshProgress(s, i) != 0) return kCancelled;
        const std::int32_t flags = flagged ? s.nodeFlags.At<std::int32_t>(i) : 0;
        if ((flags & AMGState::kUsedNode) == 0) {
            parts.nodes.push_back(nullptr);
            continue;
        }
        const MeshPoint& p = s.Node(i);
        auto* node = new AGraphicNode(ARealPoint{p.x + s.originX, p.y + s.originY});
        if ((flags & AMGState::kInteriorNode) == 0) node->SetFixed(1);
        parts.nodes.push_back(node);
    }

    // The elements on those nodes, in the generator's corner order.
    parts.elements.reserve(static_cast<std::size_t>(t));
    const auto nodeAt = [&parts, n](std::int32_t index) -> AGraphicNode* {
        return index >= 0 && index < n ? parts.nodes[static_cast<std::size_t>(index)] : nullptr;
    };
    for (std::int32_t j = 0; j < t; ++j) {
        if (j % kPollEvery == 0 && StepMeshProgress(s, n + j) != 0) return kCancelled;
        if (quads) {
            const QuadNodes& q = s.quads.At<QuadNodes>(j);
            AGraphicNode* corners[4] = {nodeAt(q.node[0]), nodeAt(q.node[1]), nodeAt(q.node[2]), nodeAt(q.node[3])};
            for (AGraphicNode* corner : corners) {
                if (corner == nullptr) return kCannotMesh;
            }
            parts.elements.push_back(new AGraphicQuadElement(corners[0], corners[1], corners[2], corners[3]));
        } else {
            const TriangleNodes& tri = s.triangles.At<TriangleNodes>(j);
            AGraphicNode* corners[3] = {nodeAt(tri.node[0]), nodeAt(tri.node[1]), nodeAt(tri.node[2])};
            for (AGraphicNode* corner : corners) {
                if (corner == nullptr) return kCannotMesh;
            }
            parts.elements.push_back(new AGraphicTriElement(corners[0], corners[1], corners[2]));
        }
    }

    // The whole set into the layer, in place of what it replaces (drawn
    // until now): the nodes in one step, numbered after the mesh's last in
    // the generator's order, then the elements.
    if (s.input.makeRoom) s.input.makeRoom();
    if (quads) {
        for (AGraphicNode* node : mesh.Nodes()) node->SetUserFlag(kOldNodeMark);
    }
    for (AGraphicNode* node : parts.nodes) {
        if (node != nullptr) mesh.AddNode(node);
    }
    for (std::int32_t j = 0; j < t; ++j) {
        if (j % kPollEvery == 0 && StepMeshProgress(s, n + t + j) != 0) return kCancelled;
        layer->AddElement(parts.elements[static_cast<std::size_t>(j)]);
    }
    if (s.progress != nullptr) s.progress->Refresh();

    // Smoothing, in the scaled space.  A quadrilateral clean-up replaces
    // elements of the whole mesh: from the first one on, the run can no
    // longer be taken back and the layer keeps what it holds.
    ANodePtrBlock smoothed;
    for (AGraphicNode* node : parts.nodes) smoothed.InsertAt(node);
    const bool enhanced = s.input.prefs != nullptr && s.input.prefs->enhancedCleanup != 0;
    // The drawn lines the clean-ups merge nothing across, when the pairing
    // found them.
    AKeptEdges kept;
    for (const auto& [a, b] : s.keptEdges) {
        const AGraphicNode* from = nodeAt(a);
        const AGraphicNode* to = nodeAt(b);
        if (from != nullptr && to != nullptr) kept.Add(from, to);
    }
    const AKeptEdges* keptEdges = s.keptEdgesKnown ? &kept : nullptr;
    const auto broken = [&] { return !parts.Kept() && StepMeshProgress(s, n) != 0; };
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        if (broken()) return kCancelled;
        BeginSmoothingPass(s, n, t, passes);
        mesh.SmoothNodes(smoothed, s.progress);
        if (!quads) {
            mesh.RecomputeTriangles(parts.elements);
        } else if (pass == 0) {
            if (enhanced) {
                parts.Keep();
                mesh.CleanUpBoundaryQuads(keptEdges);
            }
        } else {
            parts.Keep();
            mesh.CleanUpQuads(s.quadriClear, keptEdges);
        }
        EndSmoothingPass(s);
    }
    // The worst angles raised last, when the mesh is smoothed at all: on a
    // quadrilateral run over every element the run made, the clean-ups'
    // too.
    const std::vector<AGraphicElement*> made = quads ? RunElements(mesh) : std::vector<AGraphicElement*>();
    if (passes == 0) {
        // The nodes stay where the front put them.
    } else if (quads) {
        RaiseWorstAngles(made);
    } else if (s.joinedMesh == nullptr && flagged) {
        // One region's run: its drawn lines are the boundary's ring.
        const std::vector<std::pair<ANode*, ANode*>> lines = DrawnLines(s, parts.nodes);
        RaiseWorstAngles(parts.elements, &lines);
    } else {
        RaiseWorstAngles(parts.elements);
    }
    if (broken()) return kCancelled;

    // Back to real coordinates: every node the run made, on a
    // quadrilateral run also those of the clean-ups.
    if (s.progress != nullptr) s.progress->Refresh();
    std::vector<AGraphicNode*> runNodes;
    if (quads) {
        for (AGraphicNode* node : mesh.Nodes()) {
            if (node->TestUserFlag(kOldNodeMark) == 0) runNodes.push_back(node);
        }
    } else {
        for (AGraphicNode* node : parts.nodes) {
            if (node != nullptr) runNodes.push_back(node);
        }
    }
    for (AGraphicNode* node : runNodes) node->SetPosition(s.toReal.MapPoint(node->Position()));
    std::vector<AGraphicElement*> run = parts.elements;
    if (quads) {
        parts.Keep();
        // Where no moving of nodes made a quadrilateral a valid element,
        // its pair of triangles stays instead.
        SplitInvalidQuadrilaterals(*layer, mesh, made);
        run = RunElements(mesh);
    }
    // Only a valid mesh of the domain is handed over.
    std::vector<const AElement*> elements;
    elements.reserve(run.size());
    for (const AGraphicElement* handle : run) elements.push_back(handle->GetElement());
    s.invalidMesh = generatedmesh::FirstFault(elements, s.input);
    if (!s.invalidMesh.empty()) {
        if (parts.Kept()) {
            RemoveAndDelete(mesh, run, runNodes);
            for (AGraphicNode* node : mesh.Nodes()) node->ClearUserFlag(kOldNodeMark);
        }
        return kInvalidMesh;
    }
    parts.Keep();
    for (AGraphicNode* node : runNodes) node->SetFixed(0);
    if (quads) {
        for (AGraphicNode* node : mesh.Nodes()) node->ClearUserFlag(kOldNodeMark);
    }
    layer->SetSelectionShown(1);
    mesh.InvalidateBounds(layer);
    return kDone;
}
