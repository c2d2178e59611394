// The second half of the region pre-processor: the graph's edges, the faces
// traced along them, holes cut away through bridges, pinched regions split,
// the contours that hold each region, and the regions emitted as contours.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "geometry/AContourFamily.h"
#include "geometry/ARealSegment.h"
#include "meshgen/ASegmentGrid.h"
#include "meshgen/RegionPreprocessor.h"

namespace regions {

namespace {

// The bound of the searches from a hole's exit.
constexpr double kFarAway = 1e49;

// The index of the edge of exactly this direction; -1 when none has it.
std::int32_t EdgeInDirection(const GraphNode& node, double direction) {
    // The edges are kept sorted by direction, so a binary search finds the place. The exact
    // comparison works because a direction toward the same point is computed by the same function
    // from the same coordinates, which gives the same bits.
    auto it = std::lower_bound(node.edges.begin(), node.edges.end(), direction,
                               [](const GraphEdge& e, double d) { return e.direction < d; });
    if (it == node.edges.end() || it->direction != direction) return -1;
    return static_cast<std::int32_t>(it - node.edges.begin());
}

// Inserts the edge where the sort by direction needs it, since EdgeInDirection searches by halves
// and TraceFaces takes the next index as the next edge counter-clockwise.
void AddEdge(GraphNode& node, std::int32_t target, double direction, std::int32_t flags) {
    // A negative target means that no graph node was found for the other end, and such an edge
    // could not be followed.
    if (target < 0) return;
    auto it = std::lower_bound(node.edges.begin(), node.edges.end(), direction,
                               [](const GraphEdge& e, double d) { return e.direction < d; });
    // Of several contours running along the same edge the first one added stays, with its flags;
    // later ones add nothing.
    if (it != node.edges.end() && it->direction == direction) return;
    GraphEdge edge;
    edge.target = target;
    edge.flags = flags;
    edge.direction = direction;
    node.edges.insert(it, std::move(edge));
}

// Gives the contour to the edges that leave the corner at the node into the
// inside of a clockwise contour: from the edge toward p up to, not
// including, the one toward n, turning counter-clockwise.
void MarkCorner(GraphNode& node, const ARealPoint& p, const ARealPoint& n, AContour* contour) {
    // Both edges must be in the node already, and only the edges present at this call are marked.
    const std::int32_t ip = EdgeInDirection(node, DirectionDegrees(node.point, p));
    const std::int32_t in = EdgeInDirection(node, DirectionDegrees(node.point, n));
    if (ip < 0 || in < 0 || ip == in) return;
    const auto count = static_cast<std::int32_t>(node.edges.size());
    // The walk wraps past 360 degrees. With edges at 0, 90, 180 and 270, p at 180 and n at 0, the
    // edges 180 and 270 get the contour: travelling east, the inside of a clockwise contour lies
    // to the south.
    for (std::int32_t e = ip; e != in; e = (e + 1) % count) node.edges[std::size_t(e)].containers.push_back(contour);
}

// Polygon, containers and edge kinds of a region share one index, so an entry leaves all three
// lists together. The regions behind it move down by one, which callers must allow for in their
// loops.
void EraseRegion(RegionWorkspace& w, ARegionContainers& containers, ARegionEdgeKinds& kinds, std::size_t r) {
    w.regionPolygons.erase(w.regionPolygons.begin() + std::ptrdiff_t(r));
    containers.erase(containers.begin() + std::ptrdiff_t(r));
    kinds.erase(kinds.begin() + std::ptrdiff_t(r));
}

ARealPoint Midpoint(const ARealPoint& a, const ARealPoint& b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

// The edges of a set of polygons in a grid, for visibility tests.
class AEdgeSet {
public:
    // The grid needs its extent and a size before the first edge goes in, so both are worked out
    // from the polygons in the initializer. The vertex count is an upper bound for the number of
    // edges.
    explicit AEdgeSet(const std::vector<const APolygon*>& polygons) : grid_(Extent(polygons), Count(polygons)) {
        for (const APolygon* polygon : polygons) {
            // The polygons repeat their first vertex at the end, so consecutive pairs cover the
            // closing edge too.
            for (int k = 0; k + 1 < polygon->VertexCount(); ++k) Add(polygon->GetVertex(k), polygon->GetVertex(k + 1));
        }
    }
    void Add(const ARealPoint& a, const ARealPoint& b) {
        // The id given to the grid is the index into edges_, which Clear uses to get the segment
        // back.
        const auto id = static_cast<std::int32_t>(edges_.size());
        edges_.emplace_back(a, b);
        grid_.Add(id, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    }
    // No edge crossed or overlapped by the segment a b.
    bool Clear(const ARealPoint& a, const ARealPoint& b) {
        const ARealSegment s(a, b);
        // The query box is widened so that an edge which the segment meets only within the
        // tolerance is still among the candidates.
        const double m = s.DefaultTolerance() * 2.0;
        grid_.Query(std::min(a.x, b.x) - m, std::min(a.y, b.y) - m, std::max(a.x, b.x) + m, std::max(a.y, b.y) + m,
                    found_);
        for (std::int32_t id : found_) {
            const int code = s.Intersect(edges_[std::size_t(id)], ARealSegment::kDefaultTolerance);
            // Mere contact is accepted, because a bridge begins and ends at vertices and so
            // touches the edges that meet there.
            if (code == ARealSegment::kCross || code == ARealSegment::kOverlap) return false;
        }
        return true;
    }

private:
    static ARealRect Extent(const std::vector<const APolygon*>& polygons) {
        ARealRect extent;
        for (const APolygon* polygon : polygons) {
            for (const ARealPoint& v : polygon->Vertices()) extent.IncludePoint(v);
        }
        return extent;
    }
    static std::int64_t Count(const std::vector<const APolygon*>& polygons) {
        std::int64_t count = 0;
        for (const APolygon* polygon : polygons) count += polygon->VertexCount();
        return count;
    }

    ASegmentGrid grid_;
    std::vector<ARealSegment> edges_;
    // Buffer for the ids a query finds, kept between calls to spare an allocation for each test.
    std::vector<std::int32_t> found_;
};

}  // namespace

// The angle of the way from a to b, counter-clockwise from the positive x axis. The arctangent
// covers only -90 to 90 degrees, so the left half gets 180 added and the lower right quarter 360:
// from (0, 0), the point (-1, -1) gives 45 + 180 = 225 and (1, -1) gives -45 + 360 = 315.
double DirectionDegrees(const ARealPoint& a, const ARealPoint& b) {
    double t;
    if (b.x != a.x) {
        t = std::atan((b.y - a.y) / (b.x - a.x));
        if (b.x < a.x) t += std::numbers::pi;
        if (b.x > a.x && b.y < a.y) t += 2.0 * std::numbers::pi;
    } else {
        // Vertical ways have no slope to take. Equal points end up here as well and give 270, a
        // meaningless direction, so BuildGraphEdges skips repeated vertices before asking.
        t = b.y > a.y ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
    }
    return t * kDegreesPerRadian;
}

void BuildGraphEdges(RegionWorkspace& w) {
    const std::size_t count = w.sourcePolygons.size();
    // The roles are taken in turn, open before closed, which settles whose flags an edge shared by
    // both keeps, as AddEdge holds on to the first.
    for (std::int32_t role : {kOpenRole, kClosedRole}) {
        for (std::size_t k = 0; k < count; ++k) {
            if (w.polygonRoles[k] != role) continue;
            const APolygon& polygon = *w.sourcePolygons[k];
            const int n = polygon.VertexCount();
            if (n < 1) continue;
            const bool open = !IsClosedExactly(polygon);
            const std::int32_t start = w.openStartIndex[k], end = w.openEndIndex[k];
            // A closed polygon repeats its first vertex, so its last index is left out; an open
            // one has a true corner there.
            const int last = open ? n - 1 : n - 2;
            for (int u = 0; u <= last; ++u) {
                const ARealPoint v = polygon.GetVertex(u);
                const std::int32_t node = FindGraphNode(w, v);
                if (node < 0) continue;
                const bool hasP = !open || u > 0;
                const bool hasN = !open || u < n - 1;
                // The vertex before corner 0 of a closed polygon is n - 2, because n - 1 is corner
                // 0 again.
                const ARealPoint p = hasP ? polygon.GetVertex(!open && u == 0 ? n - 2 : u - 1) : v;
                const ARealPoint nx = hasN ? polygon.GetVertex(u + 1) : v;
                // A repeated vertex is no edge.
                if (hasP && p != v) {
                    // Only the stretch from start to end belongs to the open contour itself. With
                    // start 1 and end 4 the edges 0-1 and 4-5 are joining pieces without
                    // kOnContour, and 1-2 to 3-4 carry the flag.
                    const bool joining = open && (u - 1 < start || end < u);
                    AddEdge(w.graphNodes[std::size_t(node)], FindGraphNode(w, p), DirectionDegrees(v, p),
                            joining ? 0 : kOnContour);
                }
                if (hasN && nx != v) {
                    const bool joining = open && (u < start || end < u + 1);
                    AddEdge(w.graphNodes[std::size_t(node)], FindGraphNode(w, nx), DirectionDegrees(v, nx),
                            joining ? 0 : kOnContour);
                }
                // This has to follow both AddEdge calls, since MarkCorner does nothing unless it
                // finds both edges of the corner.
                if (!open && p != v && nx != v) MarkCorner(w.graphNodes[std::size_t(node)], p, nx, w.sourceContours[k]);
            }
        }
    }
    // An open contour that touches itself encloses a loop, held by it.
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const APolygon& polygon = *w.sourcePolygons[k];
        if (IsClosedExactly(polygon)) continue;
        // For each point, the indices at which the contour has passed it so far; a second visit
        // closes a loop with every earlier one.
        std::unordered_map<ARealPoint, std::vector<int>, PointHash> seen;
        for (int b = 0; b < polygon.VertexCount(); ++b) {
            std::vector<int>& earlier = seen[polygon.GetVertex(b)];
            for (int a : earlier) {
                // A loop needs three edges at least. Indices 2 and 5 at the same point enclose one
                // through 3 and 4; a smaller gap is a repeated vertex or a way out and back.
                if (b - a < 3) continue;
                // Only the corner at the touching point is marked, so a triangle of that point and
                // its two neighbours on the loop is enough to order them clockwise.
                APolygon loop{polygon.GetVertex(a), polygon.GetVertex(a + 1), polygon.GetVertex(b - 1),
                              polygon.GetVertex(a)};
                if (loop.IsCounterClockwise() != 0) loop.Reverse();
                const std::int32_t node = FindGraphNode(w, polygon.GetVertex(a));
                if (node < 0) continue;
                // In the clockwise triangle vertex 2 comes before the touching point and vertex 1
                // after it, the order MarkCorner expects.
                MarkCorner(w.graphNodes[std::size_t(node)], loop.GetVertex(2), loop.GetVertex(1), w.sourceContours[k]);
            }
            earlier.push_back(b);
        }
    }
}

// Walks each face by leaving a node along the edge next counter-clockwise to the one it came by,
// which keeps the face on the right. The kRegions pass starts at edges that hold a contour, the
// other pass at edges without one. kRegions must run first: the kTraced flags it leaves keep the
// second pass from starting on the same corners.
void TraceFaces(RegionWorkspace& w, ARegionContainers& containers, ARegionEdgeKinds& kinds, FaceKind kind) {
    const bool regionsKind = kind == FaceKind::kRegions;
    std::size_t totalEdges = 0;
    for (const GraphNode& node : w.graphNodes) totalEdges += node.edges.size();
    for (std::size_t i = 0; i < w.graphNodes.size(); ++i) {
        for (std::size_t e = 0; e < w.graphNodes[i].edges.size(); ++e) {
            const GraphEdge& first = w.graphNodes[i].edges[e];
            if ((first.flags & kTraced) != 0 || first.containers.empty() == regionsKind) continue;
            auto polygon = std::make_unique<APolygon>();
            std::vector<AContour*> held;
            std::vector<std::int32_t> edgeKinds;
            // c is the current node and b the index of its edge leading back to the previous node.
            // At the start b is the chosen edge itself, so the first step already leaves along the
            // one after it.
            std::size_t c = i, b = e, steps = 0;
            bool complete = true, touchesClosed = false;
            do {
                GraphNode& node = w.graphNodes[c];
                polygon->AppendVertex(node.point);
                touchesClosed = touchesClosed || node.onClosedContour;
                GraphEdge& back = node.edges[b];
                // Each corner adds its contours, so a contour that claims several corners of the
                // face appears in the list several times.
                held.insert(held.end(), back.containers.begin(), back.containers.end());
                back.flags |= kTraced;
                const GraphEdge& next = node.edges[(b + 1) % node.edges.size()];
                // Taken from the edge being left along, so kind k belongs to the edge from vertex
                // k to k + 1, and a closed region has one kind fewer than vertices.
                edgeKinds.push_back(next.flags & kOnContour);
                const std::size_t p = c;
                c = std::size_t(next.target);
                // The way back along the edge just taken; a graph whose edges
                // do not come in pairs ends the face.
                std::int32_t found = -1;
                const std::vector<GraphEdge>& around = w.graphNodes[c].edges;
                for (std::size_t k = 0; k < around.size(); ++k) {
                    if (std::size_t(around[k].target) == p) found = std::int32_t(k);
                }
                // No face has more steps than the graph has directed edges; a longer walk has
                // fallen into a cycle that misses its start.
                if (found < 0 || ++steps > totalEdges) {
                    complete = false;
                    break;
                }
                // The walk ends at the first return to the start node, by whichever edge, so that
                // node is not repeated within the polygon. Other nodes may be, which
                // SplitPinchedRegions deals with.
                b = std::size_t(found);
            } while (c != i);
            // The unfinished polygon is dropped, but its edges stay marked as traced, so the same
            // walk does not begin again from them.
            if (!complete) continue;
            polygon->AppendVertex(w.graphNodes[i].point);
            // A face with a clockwise boundary is a bounded face.  One that
            // no contour's corner claimed, yet bounded by closed contours,
            // lies between them (three contours crossing pairwise leave one
            // in their middle): it is a region all the same, held by what
            // holds it, found later.  A face enclosed by open contours alone
            // stays outside.
            const bool pocket = !regionsKind && touchesClosed && polygon->ComputeSignedArea() < 0.0;
            if (regionsKind || pocket) {
                w.regionPolygons.push_back(std::move(polygon));
                containers.push_back(std::move(held));
                kinds.push_back(std::move(edgeKinds));
            } else {
                w.outerFacePolygons.push_back(std::move(polygon));
            }
        }
    }
    if (!regionsKind) {
        for (auto& face : w.outerFacePolygons) {
            // The outer boundary of a connected group comes out counter-clockwise.
            // CutRegionThroughHoles steps along holes and region by index and needs both to be
            // clockwise.
            if (face->IsCounterClockwise() != 0) face->Reverse();
        }
    }
}

// Gathers the outer faces lying inside each region and replaces the region by the two parts that
// CutRegionThroughHoles appends.
void AttachHoles(RegionWorkspace& w, ARegionContainers& containers, ARegionEdgeKinds& kinds) {
    std::size_t a = 0;
    while (a < w.regionPolygons.size()) {
        const APolygon& region = *w.regionPolygons[a];
        const ARealRect box = region.Bounds();
        std::vector<const APolygon*> t;
        for (const auto& face : w.outerFacePolygons) {
            if (face->VertexCount() < 1 || !box.Contains(face->Bounds())) continue;
            if (region.ClassifyPoint(face->GetVertex(0)) != APolygon::kInside) continue;
            // The region goes in front as entry 0 and the holes follow from 1, the layout that the
            // bridge search relies on. The pointers outlast growth of the region list, because the
            // polygons are held by pointer.
            if (t.empty()) t.push_back(&region);
            t.push_back(face.get());
        }
        // A hole inside another hole is not this region's.
        for (std::size_t d = 1; d < t.size(); ++d) {
            for (std::size_t h = 1; h < t.size();) {
                if (h != d && t[d]->ClassifyPoint(t[h]->GetVertex(0)) == APolygon::kInside) {
                    t.erase(t.begin() + std::ptrdiff_t(h));
                    // Removing an entry before d moves the hole under test down by one.
                    if (h < d) --d;
                } else {
                    ++h;
                }
            }
        }
        if (t.size() < 2) {
            ++a;
            continue;
        }
        if (!CutRegionThroughHoles(w, t, kinds)) {
            // No bridge reaches the hole: the region cannot be meshed without
            // covering it.
            w.result = kCannotMesh;
            ++a;
            continue;
        }
        // The cut appended two polygons and two lists of kinds; two copies of the containers bring
        // the three lists level again before the old region goes.
        containers.push_back(containers[a]);
        containers.push_back(containers[a]);
        // The index stays, as the next region has moved into this place. The two parts at the end
        // get their own turn, which picks up holes that the bridges did not pass through.
        EraseRegion(w, containers, kinds, a);
    }
}

// Finds the vertex of polygon j nearest to p that the test lets p see, or -1. Both bound and the
// result are squared distances; excluded counts only for the outer polygon, j = 0.
std::int32_t NearestVisibleVertex(const std::vector<const APolygon*>& t, const ARealPoint& p, std::int32_t j,
                                  const AVisibleTest& visible, std::int32_t excluded, double bound,
                                  double& squared) {
    const APolygon& polygon = *t[std::size_t(j)];
    std::int32_t found = -1;
    double best = 0.0;
    for (int n = 0; n <= polygon.VertexCount() - 2; ++n) {
        if (j == 0 && n == excluded) continue;
        const ARealPoint v = polygon.GetVertex(n);
        const double d = p.SquaredDistance(v);
        // The cheap distance test comes first, as visibility costs a grid query. Equal distances
        // pass, so of two equally near vertices the later one wins.
        if (d > bound || (found >= 0 && d > best)) continue;
        if (!visible(p, v)) continue;
        found = n;
        best = d;
    }
    squared = best;
    return found;
}

// Lays a chain of bridges from a corner of the outer polygon through one or more holes to another
// corner of it, then appends the two polygons on either side of the chain. On false neither list
// has been changed.
bool CutRegionThroughHoles(RegionWorkspace& w, const std::vector<const APolygon*>& t, ARegionEdgeKinds& kinds) {
    assert(t.size() >= 2);
    const APolygon& outer = *t[0];
    const auto holes = static_cast<std::int32_t>(t.size());
    const int outerCorners = outer.VertexCount() - 1;
    if (outerCorners < 2) return false;
    AEdgeSet edges(t);
    std::vector<std::pair<ARealPoint, ARealPoint>> bridges;
    // A bridge crosses no edge and no earlier bridge, and runs inside the
    // region.
    const AVisibleTest visible = [&](const ARealPoint& a, const ARealPoint& b) {
        if (!edges.Clear(a, b)) return false;
        const ARealSegment s(a, b);
        for (const auto& bridge : bridges) {
            const int code = s.Intersect(ARealSegment(bridge.first, bridge.second), ARealSegment::kDefaultTolerance);
            if (code == ARealSegment::kCross || code == ARealSegment::kOverlap) return false;
        }
        const ARealPoint m = Midpoint(a, b);
        if (outer.ClassifyPoint(m) != APolygon::kInside) return false;
        for (std::int32_t h = 1; h < holes; ++h) {
            if (t[std::size_t(h)]->ClassifyPoint(m) != APolygon::kOutside) return false;
        }
        return true;
    };
    // Outer corners whose chain did not get back to the outer polygon. Each failure rules one out,
    // so the attempts come to an end.
    std::vector<bool> failed(std::size_t(outerCorners), false);
    double bound = outer.GetVertex(0).SquaredDistance(t[1]->GetVertex(0));
    bool firstSearch = true;
    for (;;) {
        // The start: the shortest bridge from the outer polygon to a hole.
        std::int32_t start = -1, hole = -1, entry = -1;
        for (int i = 0; i < outerCorners; ++i) {
            if (failed[std::size_t(i)]) continue;
            for (std::int32_t j = 1; j < holes; ++j) {
                double d = 0.0;
                const std::int32_t v = NearestVisibleVertex(t, outer.GetVertex(i), j, visible, -1, bound, d);
                if (v < 0) continue;
                // The bound shrinks with each bridge found, so later corners have to be at least
                // as near.
                bound = d;
                start = i;
                hole = j;
                entry = v;
            }
        }
        if (start < 0) {
            // The first bound is only the distance between the first
            // vertices; without a bridge that short, any bridge will do.
            if (!firstSearch) return false;
            firstSearch = false;
            bound = kFarAway;
            continue;
        }
        firstSearch = false;
        bridges.assign(1, {outer.GetVertex(start), t[std::size_t(hole)]->GetVertex(entry)});
        std::vector<std::int32_t> chain, entries, exits;
        std::int32_t back = -1;
        for (;;) {
            const APolygon& h = *t[std::size_t(hole)];
            const int corners = h.VertexCount() - 1;
            chain.push_back(hole);
            if (entry == corners) entry = 0;
            entries.push_back(entry);
            // The way out is the corner farthest from the way in, which leaves a stretch of the
            // hole's boundary for each of the two parts.
            std::int32_t exit = entry;
            double far = -1.0;
            for (int v = 0; v < corners; ++v) {
                const double d = h.GetVertex(v).SquaredDistance(h.GetVertex(entry));
                if (d > far) {
                    far = d;
                    exit = v;
                }
            }
            exits.push_back(exit);
            const ARealPoint from = h.GetVertex(exit);
            double best = kFarAway;
            std::int32_t to = -1, vertex = -1;
            for (std::int32_t g = 0; g < holes; ++g) {
                if (std::find(chain.begin(), chain.end(), g) != chain.end()) continue;
                double d = 0.0;
                // The start corner is barred on the outer polygon: returning to it would leave no
                // outer edges for one part to follow.
                const std::int32_t v = NearestVisibleVertex(t, from, g, visible, g == 0 ? start : -1, kFarAway, d);
                // On a tie the higher index wins, so a hole is preferred to the outer polygon at
                // the same distance.
                if (v >= 0 && d <= best) {
                    best = d;
                    to = g;
                    vertex = v;
                }
            }
            if (to < 0) break;
            bridges.emplace_back(from, t[std::size_t(to)]->GetVertex(vertex));
            if (to == 0) {
                back = vertex;
                break;
            }
            hole = to;
            entry = vertex;
        }
        if (back < 0) {
            failed[std::size_t(start)] = true;
            bound = kFarAway;
            continue;
        }
        // Polygon A follows the holes forward and the outer polygon back;
        // polygon B the other way round.
        for (int side = 0; side < 2; ++side) {
            const bool forwardOnHoles = side == 0;
            auto polygon = std::make_unique<APolygon>();
            std::vector<std::int32_t> edgeKinds;
            polygon->AppendVertex(outer.GetVertex(start));
            // With square outer O and hole H, start 0, entry 0, exit 2 and back 2, side 1 gives O0
            // H0 H3 H2 O2 O3 O0 with kinds 0 1 1 0 1 1. Side 0 gives O0 H0 H1 H2 O2 O1 O0 before
            // it is reversed.
            for (std::size_t c = 0; c < chain.size(); ++c) {
                const APolygon& h = *t[std::size_t(chain[c])];
                const int corners = h.VertexCount() - 1;
                int v = entries[c];
                edgeKinds.push_back(0);
                polygon->AppendVertex(h.GetVertex(v));
                while (v != exits[c]) {
                    v = forwardOnHoles ? (v + 1) % corners : (v - 1 + corners) % corners;
                    edgeKinds.push_back(1);
                    polygon->AppendVertex(h.GetVertex(v));
                }
            }
            edgeKinds.push_back(0);
            int v = back;
            polygon->AppendVertex(outer.GetVertex(v));
            while (v != start) {
                v = forwardOnHoles ? (v - 1 + outerCorners) % outerCorners : (v + 1) % outerCorners;
                edgeKinds.push_back(1);
                polygon->AppendVertex(outer.GetVertex(v));
            }
            if (forwardOnHoles) {
                // This side runs against the clockwise outer polygon, so it is turned round. The
                // kinds belong to edges, and reversing their list keeps each with its own edge.
                polygon->Reverse();
                std::reverse(edgeKinds.begin(), edgeKinds.end());
            }
            w.regionPolygons.push_back(std::move(polygon));
            kinds.push_back(std::move(edgeKinds));
        }
        return true;
    }
}

// Adds the outline to the regions inside it that touch it nowhere at their first vertex; a vertex
// on the outline does not count as inside.
void AddOutlineContainer(RegionWorkspace& w, AContour& outline, ARegionContainers& containers) {
    ARealRect bounds;
    outline.Bounds(bounds);
    for (std::size_t r = 0; r < w.regionPolygons.size(); ++r) {
        const APolygon& region = *w.regionPolygons[r];
        if (region.VertexCount() < 1 || !bounds.Contains(region.Bounds())) continue;
        if (outline.ClassifyPoint(region.GetVertex(0)) != AContour::kPointInside) continue;
        containers[r].push_back(&outline);
    }
}

void RemoveOuterRegions(RegionWorkspace& w, const AContour& outline, ARegionContainers& containers,
                        ARegionEdgeKinds& kinds) {
    ARealRect bounds;
    outline.Bounds(bounds);
    const APolygon& outlinePolygon = outline.GetPolygon();
    // Going from the back, an erased entry moves only regions already looked at.
    for (std::size_t r = w.regionPolygons.size(); r-- > 0;) {
        const std::vector<AContour*>& held = containers[r];
        if (std::find(held.begin(), held.end(), &outline) != held.end()) continue;
        const APolygon& region = *w.regionPolygons[r];
        // A region that surrounds the outline stays even though the outline does not hold it.
        if (outlinePolygon.VertexCount() > 0 && region.Bounds().Contains(bounds) &&
            region.ClassifyPoint(outlinePolygon.GetVertex(0)) == APolygon::kInside) {
            continue;
        }
        EraseRegion(w, containers, kinds, r);
    }
}

void SplitPinchedRegions(RegionWorkspace& w, ARegionContainers& containers, ARegionEdgeKinds& kinds) {
    // Every split leaves two smaller polygons, so the splitting ends; the
    // limit only guards against a polygon the tests above cannot shrink.
    std::size_t budget = 16;
    for (const auto& polygon : w.regionPolygons) budget += 2 * std::size_t(polygon->VertexCount());
    std::size_t j = 0;
    while (j < w.regionPolygons.size() && budget-- > 0) {
        const APolygon& region = *w.regionPolygons[j];
        const int corners = region.VertexCount() - 1;
        // The last pair (r, i) of equal vertices in the order of r, then i.
        int r = -1, i = -1;
        std::unordered_map<ARealPoint, int, PointHash> later;
        for (int k = corners - 1; k >= 0; --k) {
            // Going down from the last corner, the map holds the later index of each point. For
            // corners A B C B D the repeat shows at k = 1, giving r = 1 and i = 3, and s = 2
            // starts the cut at C, within the loop between them.
            auto [it, fresh] = later.emplace(region.GetVertex(k), k);
            if (!fresh) {
                r = k;
                i = it->second;
                break;
            }
        }
        if (r < 0) {
            ++j;
            continue;
        }
        const int s = (r + i) / 2;
        const ARealPoint vs = region.GetVertex(s);
        // The shortest diagonal that runs inside the region: its midpoint
        // inside, and no edge crossed.
        std::vector<int> order;
        for (int k = 0; k < corners; ++k) order.push_back(k);
        // The stable sort keeps equally distant corners in index order, so the choice of diagonal
        // is repeatable.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return region.GetVertex(a).SquaredDistance(vs) < region.GetVertex(b).SquaredDistance(vs);
        });
        int diagonal = -1;
        for (int k : order) {
            const ARealPoint vk = region.GetVertex(k);
            if (k == s || region.ClassifyPoint(Midpoint(vs, vk)) != APolygon::kInside) continue;
            const ARealSegment cut(vs, vk);
            bool clear = true;
            for (int e = 0; e < corners && clear; ++e) {
                const int code = cut.Intersect(ARealSegment(region.GetVertex(e), region.GetVertex(e + 1)),
                                               ARealSegment::kDefaultTolerance);
                clear = code != ARealSegment::kCross && code != ARealSegment::kOverlap;
            }
            if (!clear) continue;
            diagonal = k;
            break;
        }
        // Without a usable diagonal the region stays as it is and the next one is taken.
        if (diagonal < 0) {
            ++j;
            continue;
        }
        // A copy, because appending the parts' kinds may move the list that a reference would
        // point into.
        const std::vector<std::int32_t> regionKinds = kinds[j];
        // Follows the boundary from one end of the diagonal to the other and closes along it with
        // kind 0. With six corners, s = 2 and diagonal = 5, the parts are 2 3 4 5 2 and 5 0 1 2 5.
        auto part = [&](int from, int to) {
            auto polygon = std::make_unique<APolygon>();
            std::vector<std::int32_t> partKinds;
            int v = from;
            polygon->AppendVertex(region.GetVertex(v));
            while (v != to) {
                partKinds.push_back(std::size_t(v) < regionKinds.size() ? regionKinds[std::size_t(v)] : 1);
                v = (v + 1) % corners;
                polygon->AppendVertex(region.GetVertex(v));
            }
            partKinds.push_back(0);
            polygon->AppendVertex(region.GetVertex(from));
            w.regionPolygons.push_back(std::move(polygon));
            kinds.push_back(std::move(partKinds));
            containers.push_back(containers[j]);
        };
        part(s, diagonal);
        part(diagonal, s);
        // The old region can go only now, since both parts read its vertices and containers. The
        // parts wait at the end of the list and are tested for further pinches.
        EraseRegion(w, containers, kinds, j);
    }
}

void AddInnermostContainer(RegionWorkspace& w, AContour& outline, ARegionContainers& containers) {
    // The last source polygon is not a candidate. The list must not be empty, or the subtraction
    // would wrap.
    const std::size_t last = w.sourcePolygons.size() - 1;
    for (std::size_t r = 0; r < w.regionPolygons.size(); ++r) {
        std::vector<AContour*>& held = containers[r];
        // Only regions held by nothing but the outline, or by nothing at all, need the search.
        if (std::any_of(held.begin(), held.end(), [&](AContour* c) { return c != &outline; })) continue;
        if (w.regionPolygons[r]->VertexCount() < 1) continue;
        const ARealPoint first = w.regionPolygons[r]->GetVertex(0);
        std::int32_t candidate = -1;
        for (std::size_t k = 0; k < last; ++k) {
            const APolygon& source = *w.sourcePolygons[k];
            if (source.ClassifyPoint(first) != APolygon::kInside) continue;
            // A later source replaces the candidate if it starts inside it. With B inside A, A
            // gives way to B; if B comes first, A does not start inside B and B stays.
            if (candidate < 0 ||
                (source.VertexCount() > 0 && w.sourceContours[std::size_t(candidate)]->ClassifyPoint(
                                                 source.GetVertex(0)) == AContour::kPointInside)) {
                candidate = std::int32_t(k);
            }
        }
        if (candidate >= 0) held.push_back(w.sourceContours[std::size_t(candidate)]);
    }
}

void EmitRegions(RegionWorkspace& w, AContourFamily& regionFamily) {
    // The contours are added in region order, the order by which the caller's containers and edge
    // kinds are matched to them.
    for (auto& polygon : w.regionPolygons) regionFamily.AddContour(new AContour(*polygon), false);
    w.regionPolygons.clear();
}

// Leaves w.result alone, which PrepareRegions still returns after an early end.
void FreeRegionWorkspace(RegionWorkspace& w) {
    w.sourcePolygons.clear();
    w.sourceContours.clear();
    w.outerFacePolygons.clear();
    w.regionPolygons.clear();
    w.segmentTable.clear();
    w.graphNodes.clear();
    w.polygonRoles.clear();
    w.openStartPoint.clear();
    w.openEndPoint.clear();
    w.openStartIndex.clear();
    w.openEndIndex.clear();
}

// Runs the stages in their fixed order. Both output lists must arrive empty, because the stages
// append to them and use one index for them and for the workspace's regions. When only a hole
// could not be reached, the regions are still emitted along with kCannotMesh.
std::int32_t PrepareRegions(AContour& outline, AContourFamily& scratch, AContourFamily& regionFamily,
                            ARegionContainers& regionContainers, ARegionEdgeKinds& regionEdgeKinds) {
    RegionWorkspace w;
    LoadSourcePolygons(w, outline, scratch);
    // The ordering of points and every test below need numbers.
    for (const auto& polygon : w.sourcePolygons) {
        for (const ARealPoint& v : polygon->Vertices()) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) return kCannotMesh;
        }
    }
    ExtendOpenContours(w);
    BuildSegmentTable(w);
    SplitAtIntersections(w);
    if (w.result != kDone) {
        FreeRegionWorkspace(w);
        return w.result;
    }
    RelocateOpenEnds(w);
    CollectGraphNodes(w);
    BuildGraphEdges(w);
    TraceFaces(w, regionContainers, regionEdgeKinds, FaceKind::kRegions);
    TraceFaces(w, regionContainers, regionEdgeKinds, FaceKind::kOuterFaces);
    AttachHoles(w, regionContainers, regionEdgeKinds);
    // The outline has to be entered before RemoveOuterRegions, which drops regions by its absence
    // from their containers.
    AddOutlineContainer(w, outline, regionContainers);
    RemoveOuterRegions(w, outline, regionContainers, regionEdgeKinds);
    SplitPinchedRegions(w, regionContainers, regionEdgeKinds);
    // Comes after the removal and the splitting, so each final part is judged by its own first
    // vertex.
    AddInnermostContainer(w, outline, regionContainers);
    EmitRegions(w, regionFamily);
    const std::int32_t result = w.result;
    FreeRegionWorkspace(w);
    return result;
}

}  // namespace regions
