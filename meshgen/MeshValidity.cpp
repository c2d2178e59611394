/*
 * Measures a mesh of index lists against a drawn domain and reports what is wrong as text.
 * FromMesh makes the lists from an AMesh; StructuralFaults passes them through an IndexView to the
 * shared structural check, while Faults runs its own steps on them. In Faults the order matters:
 * elements that fail the first step are left out of the edge, overlap and slit steps, and the
 * edges found without a partner become the mesh's boundary, against which the drawn vertices and
 * contours are then measured. The angle functions at the end stand apart and only read the mesh.
 */
#include "meshgen/MeshValidity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "geometry/AMesh.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/StructuralFaults.h"

namespace meshvalidity {

namespace {

using detail::Box;
using detail::BoxOf;
using detail::Distance;
using detail::FaultList;
using detail::kInfinity;
using detail::PackedGrid;
using detail::SegmentIndex;
using detail::SegmentsOf;
using detail::Where;

// Two elements overlap when they share more than this share of an edge's
// length along every axis that could part them.
constexpr double kOverlapShare = 1e-9;

// A mesh of index lists as the structural check reads it, with the
// elements at each node packed in one list.
class IndexView {
public:
    using Element = std::int32_t;
    using Node = std::int32_t;

    // Builds the node-to-element lists in two passes: count the uses of each node, then fill.
    // Indices outside the node list are skipped in both, so the counts and the filled places
    // agree.
    explicit IndexView(const Mesh& mesh) : mesh_(mesh), first_(mesh.nodes.size() + 1, 0) {
        for (const auto& element : mesh.elements) {
            for (const std::int32_t node : element) {
                if (Valid(node)) ++first_[static_cast<std::size_t>(node) + 1];
            }
        }
        // The running sum turns counts into starts: uses of 2, 1 and 3 become 0, 2, 3, 6, so the
        // elements at node 1 fill the single place 2. The extra last entry gives the final node an
        // end too.
        for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
        at_.assign(static_cast<std::size_t>(first_.back()), 0);
        // The next free place of each node moves on in a copy, because first_ must keep the
        // starts.
        std::vector<std::int32_t> filled(first_.begin(), first_.end() - 1);
        // Elements are entered in rising order, which puts repeats of one element at a node side
        // by side; ForElementsAt relies on that to drop them.
        for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
            for (const std::int32_t node : mesh.elements[e]) {
                if (Valid(node)) at_[static_cast<std::size_t>(filled[static_cast<std::size_t>(node)]++)] = static_cast<std::int32_t>(e);
            }
        }
    }
    template <class F>
    void ForEachElement(F&& f) const {
        for (std::size_t e = 0; e < mesh_.elements.size(); ++e) f(static_cast<Element>(e));
    }
    int CornerCount(Element e) const { return static_cast<int>(mesh_.elements[static_cast<std::size_t>(e)].size()); }
    // The index comes back as stored, even when it names no node, so Valid has to be asked before
    // At.
    Node Corner(Element e, int k) const { return mesh_.elements[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)]; }
    bool Valid(Node n) const { return n >= 0 && static_cast<std::size_t>(n) < mesh_.nodes.size(); }
    const ARealPoint& At(Node n) const { return mesh_.nodes[static_cast<std::size_t>(n)]; }
    template <class F>
    void ForElementsAt(Node n, F&& f) const {
        for (std::int32_t i = first_[static_cast<std::size_t>(n)]; i < first_[static_cast<std::size_t>(n) + 1]; ++i) {
            // An element that holds the node twice is met once.
            const std::int32_t e = at_[static_cast<std::size_t>(i)];
            if (i == first_[static_cast<std::size_t>(n)] || at_[static_cast<std::size_t>(i) - 1] != e) f(e);
        }
    }
    template <class F>
    void ForEachNode(F&& f) const {
        for (std::size_t i = 0; i < mesh_.nodes.size(); ++i) f(static_cast<Node>(i));
    }

private:
    // Only referenced: the mesh must outlive the view, and changing its elements would leave the
    // packed lists stale.
    const Mesh& mesh_;
    std::vector<std::int32_t> first_;
    std::vector<std::int32_t> at_;
};

// The corners of an element (at most four), without an allocation.
class CornerList {
public:
    std::size_t size() const { return count_; }
    const ARealPoint& operator[](std::size_t i) const { return corners_[i]; }
    // There is no bound check here; Corners keeps the count to four.
    void push_back(const ARealPoint& p) { corners_[count_++] = p; }
    const ARealPoint* begin() const { return corners_; }
    const ARealPoint* end() const { return corners_ + count_; }

private:
    ARealPoint corners_[4];
    std::size_t count_ = 0;
};

CornerList Corners(const Mesh& mesh, const std::vector<std::int32_t>& element) {
    CornerList corners;
    for (std::size_t k = 0; k < element.size() && k < 4; ++k) {
        // Indices are read unchecked, so each of them must name a node. Corners past the fourth
        // are ignored.
        corners.push_back(mesh.nodes[static_cast<std::size_t>(element[k])]);
    }
    return corners;
}

// Whether two convex counter-clockwise polygons share inner points: no
// edge of either parts them.
bool Overlap(const CornerList& a, const CornerList& b) {
    // For two convex polygons that do not overlap, the line along some edge of one of them parts
    // them, so trying the edges of both is enough.
    for (const CornerList* polygon : {&a, &b}) {
        const std::size_t n = polygon->size();
        for (std::size_t i = 0; i < n; ++i) {
            const ARealPoint& p = (*polygon)[i];
            const ARealPoint& q = (*polygon)[(i + 1) % n];
            const double length = Distance(p, q);
            // An edge without length has no direction to measure along; the negated test skips a
            // NaN length too.
            if (!(length > 0.0)) continue;
            // Signed distances to the left of the edge: a's and b's ranges.
            const auto range = [&](const CornerList& points) {
                double lo = kInfinity;
                double hi = -kInfinity;
                for (const ARealPoint& r : points) {
                    const double d = detail::Cross(p, q, r) / length;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                return std::make_pair(lo, hi);
            };
            const auto [alo, ahi] = range(a);
            const auto [blo, bhi] = range(b);
            // Two unit squares side by side, x from 0 to 1 and from 1 to 2, measured from the
            // first one's edge at x = 1, give ranges 0 to 1 and -1 to 0. They share 0, which is
            // within the tolerance, so neighbours with a common edge do not overlap.
            if (std::min(ahi, bhi) - std::max(alo, blo) <= kOverlapShare * length) return false;
        }
    }
    return true;
}

// Items by place in a packed grid: those of the list that have a box.
PackedGrid GridOf(const Box& extent, const std::vector<Box>& boxes) {
    PackedGrid grid(extent, boxes.size());
    // Every box is counted before Seal and placed after it, the same boxes both times. An item's
    // number in the grid is its position in the list.
    for (const Box& box : boxes) grid.Count(box);
    grid.Seal();
    for (std::size_t i = 0; i < boxes.size(); ++i) grid.Place(static_cast<std::int32_t>(i), boxes[i]);
    return grid;
}

}  // namespace

Mesh FromMesh(const AMesh& source) {
    Mesh mesh;
    std::unordered_map<const ANode*, std::int32_t> index;
    mesh.nodes.reserve(static_cast<std::size_t>(source.NodeCount()));
    for (std::int32_t i = 0; i < source.NodeCount(); ++i) {
        const ANode* node = source.GetNode(i);
        // Corners are looked up by node address, so each address gets the position its node is
        // about to take in mesh.nodes.
        index.emplace(node, static_cast<std::int32_t>(mesh.nodes.size()));
        mesh.nodes.push_back(node->Position());
    }
    mesh.elements.reserve(static_cast<std::size_t>(source.ElementCount()));
    for (std::int32_t e = 0; e < source.ElementCount(); ++e) {
        const AElement* element = source.GetElement(e);
        std::vector<std::int32_t> corners;
        for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
            const auto it = index.find(element->GetNode(k));
            // A corner that is not among the mesh's own nodes becomes -1, which IndexView::Valid
            // refuses, so it shows up as a fault of the element instead of a bad read.
            corners.push_back(it != index.end() ? it->second : -1);
        }
        mesh.elements.push_back(std::move(corners));
    }
    return mesh;
}

std::vector<std::string> StructuralFaults(const Mesh& mesh, const Domain& domain, double outsideSlack,
                                          std::size_t most) {
    // The temporary view lives until the call returns, which is as long as it is needed.
    return detail::FindStructuralFaults(IndexView(mesh), domain, outsideSlack, most);
}

std::vector<std::string> Faults(const Mesh& mesh, const Domain& domain, const Limits& limits, std::size_t most) {
    FaultList faults(most);
    // Without a size function the local size is 1, so every share below turns into a plain length.
    const auto size = [&limits](const ARealPoint& p, int contour) { return limits.size ? limits.size(p, contour) : 1.0; };
    const auto nodeCount = static_cast<std::int32_t>(mesh.nodes.size());

    // Elements: corners, area, convexity.
    Box extent = BoxOf(domain.outline);
    // Nodes outside the outline widen the extent as well, so it holds every box put into the grids
    // below.
    for (const ARealPoint& p : mesh.nodes) extent.Widen(p);
    const IndexView view(mesh);
    // Set only for elements without a fault of their own. The later steps index nodes through such
    // elements without asking Valid again.
    std::vector<bool> usable(mesh.elements.size(), false);
    for (std::size_t e = 0; e < mesh.elements.size() && !faults.Full(); ++e) {
        const std::string fault = detail::ElementFault(view, static_cast<std::int32_t>(e));
        if (fault.empty()) {
            usable[e] = true;
        } else {
            faults.Add(fault);
        }
    }

    // Edges: each in at most two elements, from its two sides.  Each
    // directed edge is a key, the keys sorted: equal keys run the same way.
    const auto key = [](std::int32_t a, std::int32_t b) {
        // The first node takes the upper 32 bits: key(1, 2) is 4294967298 and key(2, 1) is
        // 8589934593, so the two directions of an edge stay distinct. The casts to unsigned keep a
        // sign bit from spreading into the upper half.
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
    };
    std::vector<std::uint64_t> directed;
    directed.reserve(4 * mesh.elements.size());
    for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
        const std::vector<std::int32_t>& element = mesh.elements[e];
        if (!usable[e]) continue;
        for (std::size_t i = 0; i < element.size(); ++i) {
            // The modulo closes the ring: corners 5, 6, 7 give 5-6, 6-7 and 7-5.
            directed.push_back(key(element[i], element[(i + 1) % element.size()]));
        }
    }
    std::sort(directed.begin(), directed.end());
    std::vector<SegmentIndex::Segment> boundary;
    std::vector<SegmentIndex::Segment> edges;
    for (std::size_t i = 0; i < directed.size();) {
        std::size_t j = i;
        while (j < directed.size() && directed[j] == directed[i]) ++j;
        // Places i to j hold one directed edge, and its length is the number of elements that run
        // it this way.
        const std::size_t count = j - i;
        const auto first = static_cast<std::int32_t>(directed[i] >> 32);
        const auto second = static_cast<std::int32_t>(directed[i] & 0xFFFFFFFFU);
        i = j;
        const ARealPoint& a = mesh.nodes[static_cast<std::size_t>(first)];
        const ARealPoint& b = mesh.nodes[static_cast<std::size_t>(second)];
        // Counter-clockwise elements on opposite sides of an edge run it in opposite directions,
        // so a second run the same way means two elements on the same side.
        if (count > 1) {
            faults.Add("the edge " + Where(a) + " - " + Where(b) + " runs the same way in " + std::to_string(count) +
                       " elements");
        }
        // Triangles 0-1-2 and 2-1-3 share an edge, run as 1-2 by one and 2-1 by the other, so each
        // finds its partner. An edge without one has an element on one side only and belongs to
        // the boundary.
        const bool paired = std::binary_search(directed.begin(), directed.end(), key(second, first));
        if (!paired) {
            boundary.emplace_back(a, b);
            edges.emplace_back(a, b);
        } else if (first < second) {
            // A paired edge turns up twice, once in each direction; the copy with the smaller
            // index first is the one kept.
            edges.emplace_back(a, b);
        }
        if (limits.shape && (first < second || !paired)) {
            // An edge across a step of the sizes is measured against the
            // larger side.
            const ARealPoint middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
            const double local = std::max({size(middle, kNoContour), size(a, kNoContour), size(b, kNoContour)});
            // With sizes 1 and 4 at the ends, 2 in the middle and the default limit of 2, the
            // local size is 4: a length of 8 passes, and 9 is reported as 2.25 times the size.
            if (Distance(a, b) > limits.longestEdge * local) {
                faults.Add("the edge " + Where(a) + " - " + Where(b) + " is " + std::to_string(Distance(a, b) / local) +
                           " times the size there");
            }
        }
    }

    // Overlaps between elements that touch each other's boxes.
    {
        std::vector<Box> boxes(mesh.elements.size());
        for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
            // Elements with a fault keep an empty box and so stay out of the grid.
            if (!usable[e]) continue;
            for (const std::int32_t i : mesh.elements[e]) boxes[e].Widen(mesh.nodes[static_cast<std::size_t>(i)]);
        }
        const PackedGrid elements = GridOf(extent, boxes);
        for (std::size_t e = 0; e < mesh.elements.size() && !faults.Full(); ++e) {
            if (!usable[e]) continue;
            const CornerList corners = Corners(mesh, mesh.elements[e]);
            std::int32_t found = -1;
            elements.ForItems(boxes[e], [&](std::int32_t f) {
                // Only later elements are tried, so a pair is tested once and no element against
                // itself. After the first hit the rest are passed over, which limits each element
                // to one report here.
                if (found >= 0 || static_cast<std::size_t>(f) <= e) return;
                const Box& b = boxes[static_cast<std::size_t>(f)];
                // Boxes that merely touch share no inner points, so they are dropped before the
                // costlier edge test.
                if (b.x0 >= boxes[e].x1 || b.x1 <= boxes[e].x0 || b.y0 >= boxes[e].y1 || b.y1 <= boxes[e].y0) return;
                if (Overlap(corners, Corners(mesh, mesh.elements[static_cast<std::size_t>(f)]))) found = f;
            });
            if (found >= 0) {
                faults.Add("the elements at " + Where(detail::Centre(view, static_cast<std::int32_t>(e))) + " and " +
                           Where(detail::Centre(view, found)) + " overlap");
            }
        }
    }

    // Wells and drawn vertices against the nodes and the mesh's boundary.
    std::vector<Box> nodeBoxes(mesh.nodes.size());
    // Each node's box is a single point, so the grid can answer searches for nearby nodes.
    for (std::size_t i = 0; i < mesh.nodes.size(); ++i) nodeBoxes[i].Widen(mesh.nodes[i]);
    const PackedGrid nodes = GridOf(extent, nodeBoxes);
    // Smallest distance among the nodes the grid offers, or infinity when there are none. The
    // searched box reaches farther at its corners than at its sides, so callers compare the result
    // with their reach again.
    const auto nearestNode = [&](const ARealPoint& p, double reach) {
        double best = kInfinity;
        Box box;
        box.Widen(p);
        nodes.ForItems(box.Grown(reach), [&](std::int32_t i) {
            best = std::min(best, Distance(p, mesh.nodes[static_cast<std::size_t>(i)]));
        });
        return best;
    };
    for (const ARealPoint& well : domain.wells) {
        if (faults.Full()) break;
        const double local = size(well, kNoContour);
        // The negated test reports the well when no node was found and also when the distance is
        // NaN.
        if (!(nearestNode(well, detail::kWellShare * local) <= detail::kWellShare * local)) {
            faults.Add("the well at " + Where(well) + " is no node");
        }
    }
    const SegmentIndex onBoundary(boundary);
    const SegmentIndex onEdges(edges);
    // The order of outline, islands, slits gives the contour numbers that limits.size expects, so
    // c below can be passed straight on.
    std::vector<const std::vector<ARealPoint>*> contours{&domain.outline};
    for (const auto& island : domain.islands) contours.push_back(&island);
    // Taken before the slits are added: numbers below it are closed rings, the rest open lines.
    const std::size_t closedContours = contours.size();
    for (const auto& slit : domain.slits) contours.push_back(&slit);
    for (std::size_t c = 0; c < contours.size() && limits.shape && !faults.Full(); ++c) {
        const std::vector<ARealPoint>& points = *contours[c];
        const bool slit = c >= closedContours;
        for (std::size_t k = 0; k < points.size() && !faults.Full(); ++k) {
            const ARealPoint& v = points[k];
            const double local = size(v, static_cast<int>(c));
            const double reach = limits.boundaryShare * local;
            // A vertex that is a node, up to rounding, needs no search for edges.
            if (nearestNode(v, 1e-9 * local) <= 1e-9 * local) continue;
            // A slit runs through the inside of the mesh, so any edge may carry it, while the
            // outline and islands must be met by the boundary. At size 10 and the default share of
            // 0.05 the vertex may lie 0.5 away.
            const double away = (slit ? onEdges : onBoundary).Nearest(v, reach);
            if (away <= reach) continue;
            faults.Add(std::string(c == 0 ? "outline" : slit ? "slit" : "island") + " vertex " + std::to_string(k) +
                       " at " + Where(v) + " lies more than " + std::to_string(limits.boundaryShare) +
                       " of the size from the mesh's " + (slit ? "edges" : "boundary"));
        }
    }

    // Nodes outside the outline or inside an island.
    std::vector<SegmentIndex> rings;
    // One index per closed contour, because the inside test further down needs each ring on its
    // own.
    for (std::size_t c = 0; c < closedContours; ++c) rings.emplace_back(SegmentsOf(*contours[c]));

    // The mesh's boundary runs along the outline and the islands: no hole,
    // no gap, no part cut off.
    if (limits.shape) {
        std::vector<SegmentIndex::Segment> drawn;
        for (std::size_t c = 0; c < closedContours; ++c) {
            const auto segments = SegmentsOf(*contours[c]);
            drawn.insert(drawn.end(), segments.begin(), segments.end());
        }
        // All closed contours share one index here, as a boundary edge may follow whichever of
        // them is nearest.
        const SegmentIndex along(drawn);
        for (const auto& [a, b] : boundary) {
            if (faults.Full()) break;
            const ARealPoint middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
            bool off = false;
            // The ends alone would not do: an edge from (0, 5) to (5, 0) that cuts the corner of a
            // square at the origin has both ends on the outline, but its middle (2.5, 2.5) lies
            // 2.5 from it.
            for (const ARealPoint& p : {a, middle, b}) {
                const double local = size(p, static_cast<int>(kNoContour));
                const double reach = limits.boundaryShare * local;
                off = off || !(along.Nearest(p, reach) <= reach);
            }
            if (off) faults.Add("the boundary edge " + Where(a) + " - " + Where(b) + " lies along no outline or island");
        }
    }
    for (std::int32_t i = 0; i < nodeCount && !faults.Full(); ++i) {
        const ARealPoint& p = mesh.nodes[static_cast<std::size_t>(i)];
        for (std::size_t c = 0; c < closedContours; ++c) {
            // A closed triangle already has four points, since its first is repeated at the end.
            if (contours[c]->size() < 4) continue;  // no ring: nothing lies inside or outside it
            const bool inside = rings[c].Holds(p);
            if (inside == (c == 0)) continue;  // inside the outline, outside an island
            const double local = size(p, static_cast<int>(c));
            // The larger of the two allowances counts, so a node is at fault only when it breaks
            // both.
            const double reach = std::max(limits.boundaryShare * local, limits.outsideSlack);
            // The search goes well beyond the reach, as the text below states the distance itself:
            // at size 1 with a reach of 0.05 it covers 1000.
            const double away = rings[c].Nearest(p, std::max(1e3 * local, 2.0 * reach));
            if (away <= reach) continue;
            faults.Add("the node at " + Where(p) + (c == 0 ? " lies outside the outline" : " lies inside island " + std::to_string(c)) +
                       ", " + std::to_string(away / local) + " of the size from it");
            // One report per node is enough, even if another contour would object too.
            break;
        }
    }

    // Slits cross no element.
    if (!domain.slits.empty()) {
        // Built again because the boxes of the overlap step ended with its block.
        std::vector<Box> boxes(mesh.elements.size());
        for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
            if (!usable[e]) continue;
            for (const std::int32_t i : mesh.elements[e]) boxes[e].Widen(mesh.nodes[static_cast<std::size_t>(i)]);
        }
        const PackedGrid elements = GridOf(extent, boxes);
        for (const auto& slit : domain.slits) {
            // Comparing k + 1 with the size keeps an empty slit from wrapping around, as size() -
            // 1 would.
            for (std::size_t k = 0; k + 1 < slit.size() && !faults.Full(); ++k) {
                const ARealPoint& a = slit[k];
                const ARealPoint& b = slit[k + 1];
                std::int32_t crossed = -1;
                elements.ForItems(BoxOf(a, b), [&](std::int32_t e) {
                    // The first element found settles the segment, so each segment adds at most
                    // one fault.
                    if (crossed >= 0) return;
                    const CornerList corners = Corners(mesh, mesh.elements[static_cast<std::size_t>(e)]);
                    ARealPoint middle;
                    const double inside =
                        detail::PieceInside(corners.begin(), static_cast<int>(corners.size()), a, b, middle);
                    // The size is taken at the middle that PieceInside was handed to fill, so that
                    // call has to come first.
                    if (inside > detail::kCrossingShare * size(middle, kNoContour)) crossed = e;
                });
                if (crossed >= 0) {
                    faults.Add("a slit crosses the element at " +
                               Where(detail::Centre(view, static_cast<std::int32_t>(crossed))));
                }
            }
        }
    }
    return faults.Take();
}

double SmallestTriangleAngle(const Mesh& mesh) {
    // The smallest angle of a triangle is at most 60 degrees, so a result of 180 means there were
    // no triangles.
    double smallest = 180.0;
    for (const std::vector<std::int32_t>& element : mesh.elements) {
        if (element.size() != 3) continue;
        const CornerList c = Corners(mesh, element);
        smallest = std::min(smallest, frontgeometry::SmallestAngle(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y));
    }
    return smallest;
}

namespace {

// Calls f with each inner corner angle of the quadrilaterals (degrees) and
// its corner.
template <class F>
void ForQuadrilateralCorners(const Mesh& mesh, F&& f) {
    for (const std::vector<std::int32_t>& element : mesh.elements) {
        if (element.size() != 4) continue;
        const CornerList c = Corners(mesh, element);
        for (std::size_t k = 0; k < 4; ++k) {
            const ARealPoint& p = c[k];
            const ARealPoint& next = c[(k + 1) % 4];
            // Adding 3 modulo 4 steps back by one without going negative: corner 0 has corner 3
            // before it.
            const ARealPoint& previous = c[(k + 3) % 4];
            // In a counter-clockwise element the turn from the next corner to the previous one
            // passes through the inside. At (0, 0) of a unit square it runs from (1, 0) to (0, 1),
            // a right angle.
            f(frontgeometry::SweepAngle(p.x, p.y, next.x, next.y, previous.x, previous.y), p);
        }
    }
}

}  // namespace

double LargestQuadrilateralAngle(const Mesh& mesh, ARealPoint* where) {
    double largest = 0.0;
    ForQuadrilateralCorners(mesh, [&](double angle, const ARealPoint& p) {
        // The strict test keeps the first of several equal corners. Without quadrilaterals nothing
        // is written to where.
        if (angle > largest) {
            largest = angle;
            if (where != nullptr) *where = p;
        }
    });
    return largest;
}

double SmallestQuadrilateralAngle(const Mesh& mesh) {
    // The inner angles of a quadrilateral add up to 360 degrees, so its smallest is at most 90 and
    // the start value survives only when there is none.
    double smallest = 360.0;
    ForQuadrilateralCorners(mesh, [&](double angle, const ARealPoint&) { smallest = std::min(smallest, angle); });
    return smallest;
}

}  // namespace meshvalidity
