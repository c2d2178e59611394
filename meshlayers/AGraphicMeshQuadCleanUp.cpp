// The quadrilateral clean-up of the drawable mesh: large corners re-meshed
// with a neighbour.  The geometry is in QuadCleanUp; here the chosen
// template is built.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AKeptEdges.h"
#include "meshlayers/QuadCleanUp.h"

namespace {

using namespace quadclean;

// User mark 1 of an element handle: made or changed by a clean-up step.
constexpr int kCleanUpMark = 1;
// A boundary corner is large below this cosine (about 140 degrees).
constexpr double kLargeBoundaryCosine = -0.766;

AGraphicNode* GraphicNode(ANode* node) { return static_cast<AGraphicNode*>(node); }

// Whether the edge of the element from corner `edge` to the next is one
// the clean-ups keep: an inner edge between two fixed nodes may be a drawn
// line (a slit, also one that runs from the outline, or an inner outline)
// the mesh has to keep.  Those `kept` holds are; without it, every one.
bool KeptEdge(const AElement& element, int edge, const AKeptEdges* kept) {
    const ANode* from = element.GetNode(static_cast<std::int16_t>(edge % 4));
    const ANode* to = element.GetNode(static_cast<std::int16_t>((edge + 1) % 4));
    if (from->IsFixed() == 0 || to->IsFixed() == 0) return false;
    return kept == nullptr || kept->Holds(from, to);
}

// The neighbour across an edge of the quadrilateral, when the clean-up may
// use it: never across a kept edge, even when an earlier step made the
// neighbour.
AGraphicElement* Candidate(AGraphicElement* handle, int edge, const AKeptEdges* kept) {
    AGraphicElement* neighbour = handle->GetNeighbourHandle(static_cast<std::int16_t>(edge % 4));
    if (neighbour == nullptr || neighbour->GetElement()->NodeCount() != 4) return nullptr;
    if (KeptEdge(*handle->GetElement(), edge, kept)) return nullptr;
    return neighbour;
}

AGraphicQuadElement* NewQuad(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c, AGraphicNode* d) {
    return new AGraphicQuadElement(a, b, c, d);
}

// A boundary candidate: the neighbour, its ring and its three-quadrilateral
// score.
struct BoundaryCandidate {
    AGraphicElement* handle = nullptr;
    std::vector<ANode*> ring;
    int corner = 0;  // the ring position of the corner node
    int worst = kNotSimple;
};

}  // namespace

std::int32_t AGraphicMesh::CleanUpQuads(std::int32_t straightCorners, const AKeptEdges* kept) {
    const std::int32_t count = ElementCount();
    const double largeCosine = std::cos(kLargeAngle);
    for (std::int32_t index = 0; index < count; ++index) {
        AGraphicElement* handle = GetElementHandle(index);
        AElement* q = handle->GetElement();
        if (q->NodeCount() != 4) continue;
        const double largest = LargestAngle(*q);
        if (!(largest > kLargeAngle) || handle->TestUserFlag(kCleanUpMark) != 0) continue;
        int corner = 0;
        for (int i = 0; i < 4; ++i) {
            bool reflex = false;
            const double cosine = q->CornerCosine(static_cast<std::int16_t>(i), reflex);
            if (reflex || cosine < largeCosine) {
                corner = i;
                break;
            }
        }
        AGraphicElement* candidates[2] = {Candidate(handle, corner + 1, kept), Candidate(handle, corner + 2, kept)};
        double three[2] = {kNoCandidate, kNoCandidate};
        double four[2] = {kNoCandidate, kNoCandidate};
        for (int k = 0; k < 2; ++k) {
            if (candidates[k] == nullptr) continue;
            const AElement& n = *candidates[k]->GetElement();
            three[k] = ScoreThreeQuads(*q, n, corner, corner + 1 + k);
            four[k] = ScoreFourQuads(*q, n, corner, corner + 1 + k);
        }
        // On a tie the neighbour across the second edge.
        const int best1 = three[1] <= three[0] ? 1 : 0;
        const int best2 = four[1] <= four[0] ? 1 : 0;
        const bool straight = straightCorners != 0 && largest > kStraightLow && largest < kStraightHigh;
        if (three[best1] < four[best2] && three[best1] < largest) {
            handle->SetUserFlag(kCleanUpMark);
            candidates[best1]->SetUserFlag(kCleanUpMark);
            ApplyThreeQuads(handle, candidates[best1], corner, corner + 1 + best1);
        } else if (four[best2] < largest || (straight && four[best2] < 2.0 * std::numbers::pi)) {
            handle->SetUserFlag(kCleanUpMark);
            candidates[best2]->SetUserFlag(kCleanUpMark);
            ApplyFourQuads(handle, candidates[best2], corner, corner + 1 + best2);
        }
    }
    return 1;
}

void AGraphicMesh::ApplyThreeQuads(AGraphicElement* qHandle, AGraphicElement* nHandle, int corner, int edge) {
    AElement* q = qHandle->GetElement();
    AElement* n = nHandle->GetElement();
    const APairNodes pair = PairNodes(*q, *n, corner, edge);
    auto* x = new AGraphicNode(AreaWeightedPoint(*q, *n));
    AGraphicNode* c = GraphicNode(q->GetNode(static_cast<std::int16_t>(corner % 4)));
    q->ReplaceNode(pair.s, x);
    n->ReplaceNode(pair.s, x);
    AddNode(x);
    AGraphicQuadElement* added = (edge - corner) % 4 == 1 ? NewQuad(c, GraphicNode(pair.s), GraphicNode(pair.gs), x)
                                                          : NewQuad(c, x, GraphicNode(pair.gs), GraphicNode(pair.s));
    AddElement(added);
    added->SetUserFlag(kCleanUpMark);
}

void AGraphicMesh::ApplyFourQuads(AGraphicElement* qHandle, AGraphicElement* nHandle, int corner, int edge) {
    AElement* q = qHandle->GetElement();
    AElement* n = nHandle->GetElement();
    const APairNodes pair = PairNodes(*q, *n, corner, edge);
    const ATemplateLayout layout = LayOutFourQuads(*q, *n, corner, edge);
    auto* x1 = new AGraphicNode(layout.newNodes[0]);
    auto* x2 = new AGraphicNode(layout.newNodes[1]);
    AGraphicNode* c = GraphicNode(q->GetNode(static_cast<std::int16_t>(corner % 4)));
    AGraphicNode* s = GraphicNode(pair.s);
    AGraphicNode* t = GraphicNode(pair.t);
    AGraphicNode* gt = GraphicNode(pair.gt);
    q->ReplaceNode(s, x1);
    n->ReplaceNode(t, x2);
    AddNode(x1);
    AddNode(x2);
    const bool first = (edge - corner) % 4 == 1;
    AGraphicQuadElement* cornerQuad = first ? NewQuad(c, s, x2, x1) : NewQuad(c, x1, x2, s);
    AGraphicQuadElement* other = first ? NewQuad(x1, x2, gt, t) : NewQuad(x1, t, gt, x2);
    AddElement(cornerQuad);
    AddElement(other);
    cornerQuad->SetUserFlag(kCleanUpMark);
}

void AGraphicMesh::CleanUpBoundaryQuads(const AKeptEdges* kept) {
    const std::int32_t count = ElementCount();
    // The second strategy re-meshes whatever the corner's angle, so a pass
    // could meet its own quadrilaterals again and again: it stops after a
    // bounded number of replacements.
    std::int64_t replacementsLeft = 2 * std::int64_t{count} + 8;
    for (std::int32_t index = 0; index < count && index < ElementCount() && replacementsLeft > 0; ++index) {
        AGraphicElement* handle = GetElementHandle(index);
        AElement* element = handle->GetElement();
        if (element->NodeCount() != 4) continue;
        for (int j = 0; j < 4; ++j) {
            ANode* cornerNode = element->GetNode(static_cast<std::int16_t>(j));
            bool reflex = false;
            const double cosine = element->CornerCosine(static_cast<std::int16_t>(j), reflex);
            if (!cornerNode->IsOnBoundary() || !(cosine < kLargeBoundaryCosine || reflex)) continue;
            const int whole = WholeDegrees(std::acos(cosine));
            const int angle = reflex ? 360 - whole : whole;

            std::vector<BoundaryCandidate> candidates;
            int eligible = -1;
            int excluded = -1;
            for (int edge : {j + 2, j + 1}) {
                AGraphicElement* neighbour = Candidate(handle, edge, kept);
                if (neighbour == nullptr) continue;
                if (CountCommonNodes(*element, *neighbour->GetElement()) != 2) continue;
                BoundaryCandidate candidate;
                candidate.handle = neighbour;
                candidate.ring = HexagonRing(*element, *neighbour->GetElement());
                if (candidate.ring.empty()) continue;
                candidate.corner = static_cast<int>(
                    std::find(candidate.ring.begin(), candidate.ring.begin() + 6, cornerNode) - candidate.ring.begin());
                const int r = candidate.corner;
                candidate.worst = WorstWholeDegrees(ThreeAroundCentre(candidate.ring, r, RingMean(candidate.ring)));
                const int at = static_cast<int>(candidates.size());
                for (int k : {1, 2, 4, 5}) {
                    if (!StraightRingNode(candidate.ring, r + k)) continue;
                    if (k == 1 || k == 5) eligible = at;
                    if ((k == 2 || k == 4) && candidate.ring[(r + k) % 6]->ElementCount() == 1) excluded = at;
                }
                candidates.push_back(std::move(candidate));
            }

            // First strategy: three quadrilaterals around the ring's centre.
            int chosen = -1;
            for (int k = 0; k < static_cast<int>(candidates.size()); ++k) {
                const BoundaryCandidate& candidate = candidates[k];
                if (k == excluded || candidate.worst >= angle || candidate.worst >= kNotSimple) continue;
                if (chosen < 0 || candidate.worst < candidates[chosen].worst) chosen = k;
            }
            bool replaced = false;
            if (chosen >= 0) {
                const BoundaryCandidate& candidate = candidates[chosen];
                auto* centre = new AGraphicNode(RingMean(candidate.ring));
                AddNode(centre);
                auto h = [&candidate](int k) { return GraphicNode(candidate.ring[(candidate.corner + k) % 6]); };
                for (AGraphicQuadElement* quad :
                     {NewQuad(h(0), centre, h(4), h(5)), NewQuad(h(0), h(1), h(2), centre), NewQuad(h(2), h(3), h(4), centre)}) {
                    AddElement(quad);
                }
                ReplacePair(handle, candidate.handle);
                replaced = true;
            } else if (eligible >= 0) {
                // Second strategy: four quadrilaterals with two new nodes, the
                // best of three rotations of the ring; none when no rotation
                // gives four simple outlines.
                const std::vector<ANode*>& ring = candidates[eligible].ring;
                int bestScore = kNotSimple;
                int bestRotation = -1;
                ARealPoint bestK;
                ARealPoint bestL;
                for (int m = 0; m < 3; ++m) {
                    const ATemplateLayout layout = LayOutTwoNodeRotation(ring, m);
                    const int score = WorstWholeDegrees(layout.quads);
                    if (score < bestScore) {
                        bestScore = score;
                        bestRotation = m;
                        bestK = layout.newNodes[0];
                        bestL = layout.newNodes[1];
                    }
                }
                if (bestRotation >= 0) {
                    auto h = [&ring, bestRotation](int i) { return GraphicNode(ring[(bestRotation + i) % 6]); };
                    auto* kNode = new AGraphicNode(bestK);
                    auto* lNode = new AGraphicNode(bestL);
                    AddNode(kNode);
                    AddNode(lNode);
                    for (AGraphicQuadElement* quad : {NewQuad(h(0), h(1), lNode, kNode), NewQuad(h(1), h(2), h(3), lNode),
                                                      NewQuad(h(3), h(4), kNode, lNode), NewQuad(h(4), h(5), h(0), kNode)}) {
                        AddElement(quad);
                    }
                    ReplacePair(handle, candidates[eligible].handle);
                    replaced = true;
                }
            }
            if (replaced) {
                --replacementsLeft;
                // Back off so that the elements before this one are seen again.
                index = index <= 2 ? -1 : index - 3;
                break;
            }
        }
    }
}

void AGraphicMesh::ReplacePair(AGraphicElement* element, AGraphicElement* neighbour) {
    RemoveElement(element);
    RemoveElement(neighbour);
    element->DeleteElement();
    neighbour->DeleteElement();
}
