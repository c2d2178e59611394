// The first half of the region pre-processor: the contours become source
// polygons, open contours reach the closed contours around them, every
// polygon is split where it meets another, and the distinct vertices become
// the nodes of the graph.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "geometry/AContourFamily.h"
#include "geometry/ARealSegment.h"
#include "geometry/Predicates.h"
#include "meshgen/ASegmentGrid.h"
#include "meshgen/RegionPreprocessor.h"

namespace regions {

// Every segment has a stable number while the splitting runs; the grid
// knows segments by it, and the record of a segment is found through the
// segment's current polygon and index.
struct ASplitIndex {
    ASplitIndex(const ARealRect& extent, std::int64_t segments) : grid(extent, segments) {}

    // Boxes are only added here and none is taken out, so a segment can still be listed where it
    // used to lie. Candidates therefore checks the current ends of each hit.
    ASegmentGrid grid;
    // Per polygon: the stable number of segment s, and the record of s.
    std::vector<std::vector<std::int32_t>> ids;
    // A record stays with an index and not with a piece of geometry: when a vertex is inserted,
    // the numbers in ids shift, while the record of index s then stands for whatever segment has
    // moved to s.
    std::vector<std::vector<std::int32_t>> recordOf;
    // Per stable number: its polygon and current index.
    std::vector<std::int32_t> polygonOf;
    std::vector<std::int32_t> positionOf;
    // How far beyond a segment's box a contact may still be seen.
    double margin = 0.0;
    std::vector<std::int32_t> found;
};

namespace {

// The bounds are strict, and NaN is near nothing. The relation does not chain: a near b and b near
// c do not make a near c.
bool Near(const ARealPoint& a, const ARealPoint& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return -kNear < dx && dx < kNear && -kNear < dy && dy < kNear;
}

// Whether the closed segments ab and cd have a point in common, decided
// exactly (collinear pairs aside: their lines are compared elsewhere).
bool SegmentsMeetExactly(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c, const ARealPoint& d) {
    const int o1 = geo::OrientationSign(c.x, c.y, d.x, d.y, a.x, a.y);
    const int o2 = geo::OrientationSign(c.x, c.y, d.x, d.y, b.x, b.y);
    const int o3 = geo::OrientationSign(a.x, a.y, b.x, b.y, c.x, c.y);
    const int o4 = geo::OrientationSign(a.x, a.y, b.x, b.y, d.x, d.y);
    // Without this exit two disjoint segments on one line would pass, since all four signs are
    // zero and so are both products.
    if (o1 == 0 && o2 == 0) return false;
    return o1 * o2 <= 0 && o3 * o4 <= 0;
}

void AddSegmentToGrid(ASplitIndex& x, const APolygon& polygon, std::int32_t id, std::int32_t s) {
    const ARealPoint a = polygon.GetVertex(s), b = polygon.GetVertex(s + 1);
    x.grid.Add(id, std::min(a.x, b.x) - x.margin, std::min(a.y, b.y) - x.margin, std::max(a.x, b.x) + x.margin,
               std::max(a.y, b.y) + x.margin);
}

void BuildSplitIndex(RegionWorkspace& w) {
    ARealRect extent;
    double magnitude = 0.0;
    for (const auto& polygon : w.sourcePolygons) {
        for (const ARealPoint& v : polygon->Vertices()) {
            extent.IncludePoint(v);
            magnitude = std::max({magnitude, std::fabs(v.x), std::fabs(v.y)});
        }
    }
    auto x = std::make_unique<ASplitIndex>(extent, static_cast<std::int64_t>(w.segmentTable.size()));
    // The margin grows with the coordinates because the rounding error of a computed crossing
    // does: with coordinates up to 1000 it is about 1e-6. The added 1 keeps it above zero for a
    // domain at the origin.
    x->margin = 1e-9 * (1.0 + magnitude);
    const std::size_t count = w.sourcePolygons.size();
    x->ids.resize(count);
    x->recordOf.resize(count);
    for (std::size_t p = 0; p < count; ++p) {
        // A polygon without vertices would give -1 here, hence the lower bound of 0.
        const std::int32_t segments = std::max(w.sourcePolygons[p]->VertexCount() - 1, 0);
        x->ids[p].resize(static_cast<std::size_t>(segments), -1);
        x->recordOf[p].resize(static_cast<std::size_t>(segments), -1);
    }
    for (std::size_t r = 0; r < w.segmentTable.size(); ++r) {
        const SegmentRecord& record = w.segmentTable[r];
        // Numbers and records start out equal, but an insertion parts them: InsertPoint gives the
        // new number to index k and the new record to the last index.
        const auto id = static_cast<std::int32_t>(x->polygonOf.size());
        x->polygonOf.push_back(record.polygon);
        x->positionOf.push_back(record.segment);
        x->ids[std::size_t(record.polygon)][std::size_t(record.segment)] = id;
        x->recordOf[std::size_t(record.polygon)][std::size_t(record.segment)] = static_cast<std::int32_t>(r);
        AddSegmentToGrid(*x, *w.sourcePolygons[std::size_t(record.polygon)], id, record.segment);
    }
    w.splitIndex = std::move(x);
}

// Inserts p as vertex k of polygon q (splitting its segment k - 1) and
// appends the record of the new last segment.
void InsertPoint(RegionWorkspace& w, std::int32_t q, std::int32_t k, const ARealPoint& p) {
    APolygon& polygon = *w.sourcePolygons[std::size_t(q)];
    // The new vertex goes strictly between the first and the last one, so a closed polygon stays
    // closed.
    assert(k >= 1 && k <= polygon.VertexCount() - 1);
    polygon.InsertVertex(p, k);
    const auto record = static_cast<std::int32_t>(w.segmentTable.size());
    // Four vertices have the segments 0 to 2; a fifth makes segment 3, which is the record
    // appended. The records of 0 to 2 stay valid as indices, though those behind the insertion now
    // cover other pieces.
    w.segmentTable.push_back({q, polygon.VertexCount() - 2});
    if (!w.splitIndex) return;
    ASplitIndex& x = *w.splitIndex;
    std::vector<std::int32_t>& ids = x.ids[std::size_t(q)];
    const auto id = static_cast<std::int32_t>(x.polygonOf.size());
    x.polygonOf.push_back(q);
    x.positionOf.push_back(k);
    ids.insert(ids.begin() + k, id);
    // The segments behind the new one moved up by one index. Their numbers stay, so the grid needs
    // no update for them.
    for (std::size_t s = std::size_t(k) + 1; s < ids.size(); ++s) x.positionOf[std::size_t(ids[s])] = std::int32_t(s);
    x.recordOf[std::size_t(q)].push_back(record);
    // Segment k - 1 only shrank: the cells it is listed in still hold it.
    AddSegmentToGrid(x, polygon, id, k);
}

// Moves vertex t of polygon q; a closed polygon's first and last vertex
// move together, so that it stays closed.  False when it is there already.
bool MoveVertex(RegionWorkspace& w, std::int32_t q, std::int32_t t, const ARealPoint& p) {
    APolygon& polygon = *w.sourcePolygons[std::size_t(q)];
    if (polygon.GetVertex(t) == p) return false;
    const std::int32_t n = polygon.VertexCount();
    std::int32_t twin = -1;
    // This has to be asked before the vertex is set, as the first and last vertex differ in
    // between. With a single vertex there is no twin.
    if (n > 1 && IsClosedExactly(polygon)) {
        if (t == 0) twin = n - 1;
        if (t == n - 1) twin = 0;
    }
    polygon.SetVertex(t, p);
    if (twin >= 0) polygon.SetVertex(twin, p);
    if (!w.splitIndex) return true;
    ASplitIndex& x = *w.splitIndex;
    for (std::int32_t v : {t, twin}) {
        if (v < 0) continue;
        for (std::int32_t s : {v - 1, v}) {
            // Both segments at a moved vertex get a new box, and the bounds drop neighbours that
            // do not exist. In a closed square of 5 vertices, moving vertex 0 also moves vertex 4
            // and lists segments 0 and 3 again.
            if (s >= 0 && s < n - 1) AddSegmentToGrid(x, polygon, x.ids[std::size_t(q)][std::size_t(s)], s);
        }
    }
    return true;
}

// The records from `from` on whose segments may meet the segment a b, in
// record order.
void Candidates(RegionWorkspace& w, const ARealPoint& a, const ARealPoint& b, std::int32_t from,
                std::vector<std::int32_t>& out) {
    ASplitIndex& x = *w.splitIndex;
    const double m = x.margin;
    const double xmin = std::min(a.x, b.x) - m, xmax = std::max(a.x, b.x) + m;
    const double ymin = std::min(a.y, b.y) - m, ymax = std::max(a.y, b.y) + m;
    x.grid.Query(xmin, ymin, xmax, ymax, x.found);
    out.clear();
    for (std::int32_t id : x.found) {
        const std::int32_t q = x.polygonOf[std::size_t(id)];
        const std::int32_t s = x.positionOf[std::size_t(id)];
        const APolygon& polygon = *w.sourcePolygons[std::size_t(q)];
        const ARealPoint c = polygon.GetVertex(s), d = polygon.GetVertex(s + 1);
        // The grid may return segments that are merely in the same cells or have since shrunk or
        // moved, so the boxes are compared with the current ends.
        if (std::max(c.x, d.x) + m < xmin || std::min(c.x, d.x) - m > xmax) continue;
        if (std::max(c.y, d.y) + m < ymin || std::min(c.y, d.y) - m > ymax) continue;
        const std::int32_t record = x.recordOf[std::size_t(q)][std::size_t(s)];
        if (record >= from) out.push_back(record);
    }
    // Record order makes the indexed run split in the same sequence as the full scan, which walks
    // the table from the front.
    std::sort(out.begin(), out.end());
}

// SplitSegmentPair, telling whether any polygon changed.
std::int32_t SplitPair(RegionWorkspace& w, const ARealPoint& sa, const ARealPoint& sb, std::int32_t l,
                       std::int32_t i, bool& changed) {
    // Record i is the segment S (polygon p, index s), record l the segment M (polygon q, index t).
    // A return of 1 means that sa and sb no longer describe record i; changes to M alone are told
    // through `changed`.
    const std::int32_t p = w.segmentTable[std::size_t(i)].polygon;
    std::int32_t s = w.segmentTable[std::size_t(i)].segment;
    const std::int32_t q = w.segmentTable[std::size_t(l)].polygon;
    const std::int32_t t = w.segmentTable[std::size_t(l)].segment;
    const APolygon& mPolygon = *w.sourcePolygons[std::size_t(q)];
    if (t + 1 >= mPolygon.VertexCount()) return 0;
    // The ends are copied because the polygon changes below while they are still compared.
    const ARealPoint ma = mPolygon.GetVertex(t), mb = mPolygon.GetVertex(t + 1);
    const ARealSegment m(ma, mb), seg(sa, sb);
    const int lines = m.CompareLines(seg, kLineTolerance);
    if (lines == 0) return 0;
    if (lines == 1) {
        ARealPoint at = m.LineIntersection(seg);
        // Far from the origin the computed point may miss both segments by
        // more than the tolerance: a crossing the exact test sees counts too.
        const bool onBoth = (m.ContainsPoint(at, kOnSegmentTolerance) != 0 &&
                             seg.ContainsPoint(at, kOnSegmentTolerance) != 0) ||
                            SegmentsMeetExactly(sa, sb, ma, mb);
        if (!onBoth) return 0;
        // Both polygons must end up with the bit-identical point, since CollectGraphNodes compares
        // exactly. An end of S near the crossing takes precedence, then an end of M; if both are
        // near, M's vertex is moved onto S's.
        bool snapped = false;
        if (Near(at, sa)) {
            at = sa;
            snapped = true;
        } else if (Near(at, sb)) {
            at = sb;
            snapped = true;
        }
        bool nearM = false;
        if (Near(at, ma)) {
            nearM = true;
            if (snapped) {
                changed = MoveVertex(w, q, t, at) || changed;
            } else {
                at = ma;
            }
        } else if (Near(at, mb)) {
            nearM = true;
            if (snapped) {
                changed = MoveVertex(w, q, t + 1, at) || changed;
            } else {
                at = mb;
            }
        }
        // Segments that share an end, such as neighbours in one polygon, are joined already; a
        // further vertex there would only cut off a sliver. The ends compared are those from
        // before any move.
        if (Near(sa, ma) || Near(sa, mb) || Near(sb, ma) || Near(sb, mb)) return 0;
        if (!nearM) {
            // M is split first, so s may need correcting before S is split: with t = 1 and s = 5
            // in one polygon, the new vertex 2 pushes S to index 6.
            InsertPoint(w, q, t + 1, at);
            changed = true;
            // A polygon crossing itself: S moved up with the insertion.
            if (q == p && t + 1 <= s) ++s;
        }
        // For S from (0,0) to (4,0) and M from (2,-1) to (2,3) both gain (2,0) and the result is
        // 1. If M begins at (2,0), only S is split. If S ends on M's interior, only M is, and the
        // caller may go on with the same S.
        if (!snapped) {
            InsertPoint(w, p, s + 1, at);
            changed = true;
            return 1;
        }
        return 0;
    }
    // The same line: each segment gains the other's ends that lie within it,
    // in order along it.
    auto insertEnds = [&](std::int32_t polygon, std::int32_t index, const ARealPoint& a, const ARealPoint& b,
                          const ARealPoint& c0, const ARealPoint& c1) {
        ARealPoint found[2];
        int count = 0;
        for (const ARealPoint& c : {c0, c1}) {
            // The box test is enough because the lines have been found equal. Ends near a or b are
            // skipped, so two identical segments add nothing to each other and the splitting can
            // come to rest.
            if (PointInSegmentBox(a, b, c) != 0 && !Near(c, a) && !Near(c, b)) found[count++] = c;
        }
        // The points must go in by distance from a, or the polygon would run back and forth. For a
        // = (0,0), b = (10,0) and the ends (7,0), (3,0) the squared distances 49 and 9 cause a
        // swap, and 3 comes before 7.
        if (count == 2 && !(found[0].SquaredDistance(a) < found[1].SquaredDistance(a))) {
            std::swap(found[0], found[1]);
        }
        for (int k = 0; k < count; ++k) InsertPoint(w, polygon, index + 1 + k, found[k]);
        if (count > 0) changed = true;
        return count;
    };
    const int intoM = insertEnds(q, t, ma, mb, sa, sb);
    // In one polygon, S behind M moves up by as many vertices as M gained, which may be two.
    if (q == p && t + 1 <= s) s += intoM;
    const int intoS = insertEnds(p, s, sa, sb, ma, mb);
    // S is no longer one segment: it is taken again, as after a crossing.
    return intoS > 0 ? 1 : 0;
}

}  // namespace

std::size_t PointHash::operator()(const ARealPoint& p) const {
    // Adding 0.0 turns -0.0 into 0.0. Otherwise two points that compare equal could hash
    // differently, and the sets in CollectGraphNodes would keep both.
    const double x = p.x + 0.0, y = p.y + 0.0;
    std::uint64_t a, b;
    static_assert(sizeof(a) == sizeof(x));
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &y, sizeof b);
    return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ULL ^ (b + 0x632BE59BD9B4E019ULL + (a << 6)));
}

RegionWorkspace::RegionWorkspace() = default;
// Defined here because destroying the splitIndex pointer needs the complete ASplitIndex, which the
// header only declares.
RegionWorkspace::~RegionWorkspace() = default;

bool IsClosedExactly(const APolygon& p) {
    const int n = p.VertexCount();
    // A single vertex counts as closed and an empty polygon does not, so callers that need a
    // segment also test the vertex count.
    return n > 0 && p.GetVertex(0) == p.GetVertex(n - 1);
}

void LoadSourcePolygons(RegionWorkspace& w, AContour& outline, AContourFamily& scratch) {
    const int count = scratch.ContourCount();
    for (int i = 0; i < count; ++i) {
        AContour* contour = scratch.GetContour(i);
        w.sourcePolygons.push_back(std::make_unique<APolygon>(contour->GetPolygon()));
        // The contours are held by plain pointer and not owned, so they must outlive the
        // workspace.
        w.sourceContours.push_back(contour);
    }
    w.sourcePolygons.push_back(std::make_unique<APolygon>(outline.GetPolygon()));
    w.sourceContours.push_back(&outline);
    const std::size_t n = w.sourcePolygons.size();
    w.openStartPoint.assign(n, ARealPoint());
    w.openEndPoint.assign(n, ARealPoint());
    // -1 marks an end that has not been extended; ExtendOpenContours overwrites it for those it
    // joins.
    w.openStartIndex.assign(n, -1);
    w.openEndIndex.assign(n, -1);
    w.polygonRoles.assign(n, kClosedRole);
}

void ExtendOpenContours(RegionWorkspace& w) {
    const std::size_t count = w.sourcePolygons.size();
    for (std::size_t j = 0; j < count; ++j) {
        APolygon& open = *w.sourcePolygons[j];
        if (open.VertexCount() < 1 || IsClosedExactly(open)) continue;
        for (int end = 0; end < 2; ++end) {
            // The count is read for each end anew, because extending the start has added a vertex.
            const int n = open.VertexCount();
            const ARealPoint e = open.GetVertex(end == 0 ? 0 : n - 1);
            const ARealPoint f = open.GetVertex(end == 0 ? n - 1 : 0);
            bool found = false;
            ARealPoint nearest;
            double best = 0.0;
            for (std::size_t k = 0; k < count; ++k) {
                const APolygon& closed = *w.sourcePolygons[k];
                if (closed.VertexCount() < 2 || !IsClosedExactly(closed)) continue;
                if (closed.ClassifyPoint(e) != APolygon::kInside) continue;
                for (int l = 0; l <= closed.VertexCount() - 2; ++l) {
                    const ARealPoint v = closed.GetVertex(l);
                    // Joining an end to the polygon's own other end would close it. For the second
                    // end, f is the vertex the start may just have been joined to, so the two ends
                    // never pick the same point.
                    if (v == f) continue;
                    const double d = v.SquaredDistance(e);
                    // Vertices of all closed contours around the end compete, not just those of
                    // the innermost; on a tie the first one found stays.
                    if (!found || d < best) {
                        found = true;
                        best = d;
                        nearest = v;
                    }
                }
            }
            if (!found) continue;
            if (end == 0) {
                w.openStartPoint[j] = e;
                // The 0 only says that this end was extended. RelocateOpenEnds looks up the real
                // index by the saved point once the splitting has shifted the vertices.
                w.openStartIndex[j] = 0;
                open.InsertVertex(nearest, 0);
            } else {
                w.openEndPoint[j] = e;
                w.openEndIndex[j] = 0;
                open.AppendVertex(nearest);
            }
        }
    }
}

void BuildSegmentTable(RegionWorkspace& w) {
    for (auto& polygon : w.sourcePolygons) {
        // Closed polygons that run counter-clockwise are turned, so that closed ones share one
        // orientation; open ones keep theirs.
        if (IsClosedExactly(*polygon) && polygon->VertexCount() > 1 && polygon->IsCounterClockwise() != 0) {
            polygon->Reverse();
        }
    }
    for (std::size_t p = 0; p < w.sourcePolygons.size(); ++p) {
        const int n = w.sourcePolygons[p]->VertexCount();
        for (int s = 0; s <= n - 2; ++s) w.segmentTable.push_back({static_cast<std::int32_t>(p), s});
    }
}

std::int32_t PointInSegmentBox(const ARealPoint& a, const ARealPoint& b, const ARealPoint& p) {
    // An axis with equal ends passes whatever p is, so a point that rounding has put slightly off
    // a horizontal or vertical segment is not refused. insertEnds asks only after the lines were
    // matched.
    const bool inX = a.x == b.x || (std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x));
    const bool inY = a.y == b.y || (std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y));
    return inX && inY ? 1 : 0;
}

std::int32_t SplitSegmentPair(RegionWorkspace& w, const ARealPoint& sa, const ARealPoint& sb, std::int32_t l,
                              std::int32_t i) {
    bool changed = false;
    return SplitPair(w, sa, sb, l, i, changed);
}

void SplitAtIntersections(RegionWorkspace& w) {
    if (w.indexedSplitting) BuildSplitIndex(w);
    // Every split adds a vertex; an arrangement of n segments has fewer
    // than n * n meeting points, so more splits than this cannot settle.
    const auto initial = static_cast<std::int64_t>(w.segmentTable.size());
    // For 4 initial segments the limit is 16 + 64 + 64 = 144 splits.
    const std::int64_t limit = initial * initial + 16 * initial + 64;
    std::int64_t splits = 0;
    std::vector<std::int32_t> candidates;
    std::int32_t i = 0;
    // The table grows during the walk, and appended records are visited in turn. After a split i
    // stays: its record now names the shortened first piece, which is compared with everything
    // again.
    while (static_cast<std::size_t>(i) < w.segmentTable.size()) {
        // A copy, as appending to the table may move its storage and leave a reference dangling.
        const SegmentRecord record = w.segmentTable[std::size_t(i)];
        const APolygon& polygon = *w.sourcePolygons[std::size_t(record.polygon)];
        if (record.segment + 1 >= polygon.VertexCount()) {
            ++i;
            continue;
        }
        const ARealPoint sa = polygon.GetVertex(record.segment), sb = polygon.GetVertex(record.segment + 1);
        bool split = false;
        if (!w.splitIndex) {
            for (std::int32_t l = 0; static_cast<std::size_t>(l) < w.segmentTable.size(); ++l) {
                if (SplitSegmentPair(w, sa, sb, l, i) == 1) {
                    split = true;
                    break;
                }
            }
        } else {
            // The records visited are those the full scan would visit with
            // an effect, in the same order; after a change the list is
            // gathered again from the next record on.
            Candidates(w, sa, sb, 0, candidates);
            std::size_t k = 0;
            while (k < candidates.size()) {
                const std::int32_t l = candidates[k];
                bool changed = false;
                if (SplitPair(w, sa, sb, l, i, changed) == 1) {
                    split = true;
                    break;
                }
                if (changed) {
                    // An insertion renumbers segments and a moved vertex shifts boxes, so the rest
                    // of the list may be stale. Starting at l + 1 avoids visiting a record twice
                    // for the same S.
                    Candidates(w, sa, sb, l + 1, candidates);
                    k = 0;
                } else {
                    ++k;
                }
            }
        }
        if (!split) {
            ++i;
        } else if (++splits > limit) {
            w.result = kCannotMesh;
            break;
        }
    }
    w.splitIndex.reset();
}

void RelocateOpenEnds(RegionWorkspace& w) {
    for (std::size_t p = 0; p < w.sourcePolygons.size(); ++p) {
        const APolygon& polygon = *w.sourcePolygons[p];
        auto relocate = [&](std::int32_t& index, const ARealPoint& point) {
            if (index == -1) return;
            for (int v = 0; v < polygon.VertexCount(); ++v) {
                if (polygon.GetVertex(v) == point) {
                    index = v;
                    return;
                }
            }
        };
        relocate(w.openStartIndex[p], w.openStartPoint[p]);
        relocate(w.openEndIndex[p], w.openEndPoint[p]);
    }
}

void CollectGraphNodes(RegionWorkspace& w) {
    std::size_t total = 0;
    for (const auto& polygon : w.sourcePolygons) total += std::size_t(polygon->VertexCount());
    std::unordered_set<ARealPoint, PointHash> present;
    present.reserve(total);
    std::vector<ARealPoint> points;
    points.reserve(total);
    std::unordered_set<ARealPoint, PointHash> closedVertices;
    // `present` filters duplicates and `points` holds each distinct vertex once, ready for
    // sorting.
    auto add = [&](const ARealPoint& v) {
        if (present.insert(v).second) points.push_back(v);
    };
    for (const auto& polygon : w.sourcePolygons) {
        if (!IsClosedExactly(*polygon)) continue;
        for (int v = 0; v <= polygon->VertexCount() - 2; ++v) add(polygon->GetVertex(v));
    }
    // The copy is taken before open polygons add their vertices, since onClosedContour is read
    // from it. `present` keeps growing, so a later open polygon can also be anchored at an earlier
    // one.
    closedVertices = present;
    for (std::size_t p = 0; p < w.sourcePolygons.size(); ++p) {
        if (!IsClosedExactly(*w.sourcePolygons[p])) w.polygonRoles[p] = kOpenRole;
    }
    for (std::size_t p = 0; p < w.sourcePolygons.size(); ++p) {
        if (w.polygonRoles[p] != kOpenRole) continue;
        APolygon& polygon = *w.sourcePolygons[p];
        const int n = polygon.VertexCount();
        // These starting values cover a polygon that meets no node: a and b are then swapped below
        // and the whole of it is kept. Otherwise the tails before the first and after the last
        // shared vertex are cut: of vertices 0 to 6 with 2 and 5 shared, 2 to 5 remain.
        int a = n - 1, b = 0;
        for (int v = 0; v < n; ++v) {
            if (present.count(polygon.GetVertex(v)) != 0) {
                a = v;
                break;
            }
        }
        for (int v = n - 1; v >= 0; --v) {
            if (present.count(polygon.GetVertex(v)) != 0) {
                b = v;
                break;
            }
        }
        if (b < a) std::swap(a, b);
        APolygon trimmed(b - a + 1);
        for (int v = a; v <= b; ++v) {
            trimmed.AppendVertex(polygon.GetVertex(v));
            add(polygon.GetVertex(v));
        }
        polygon = trimmed;
        // An end that was not extended gets an index beyond the last vertex. Otherwise the index
        // drops by the a vertices cut in front: 5 becomes 3 for a = 2.
        if (w.openEndIndex[p] == -1) {
            w.openEndIndex[p] = polygon.VertexCount() + 1;
        } else {
            w.openEndIndex[p] -= a;
        }
    }
    // FindGraphNode does a binary search with this same order, so the two comparisons must be
    // changed together.
    std::sort(points.begin(), points.end(),
              [](const ARealPoint& l, const ARealPoint& r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    w.graphNodes.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        w.graphNodes[i].point = points[i];
        w.graphNodes[i].onClosedContour = closedVertices.count(points[i]) != 0;
        w.graphNodes[i].edges.reserve(5);
    }
}

std::int32_t FindGraphNode(const RegionWorkspace& w, const ARealPoint& p) {
    auto it = std::lower_bound(w.graphNodes.begin(), w.graphNodes.end(), p, [](const GraphNode& n, const ARealPoint& q) {
        return n.point.x < q.x || (n.point.x == q.x && n.point.y < q.y);
    });
    // lower_bound gives the first node not ordered before p, which may be a different point or the
    // end.
    if (it == w.graphNodes.end() || it->point != p) return -1;
    return static_cast<std::int32_t>(it - w.graphNodes.begin());
}

}  // namespace regions
