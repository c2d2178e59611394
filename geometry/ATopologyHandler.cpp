/*
 * Keeps a triangle mesh as node places, optional node values and corner triples, and derives from
 * the corners the links that let callers walk around a node or across an edge. Adding a triangle
 * stores only its corners; the first query or write that needs links runs LinkPending, which
 * threads the new triangles into per-node lists and pairs up neighbours. Corners sit in a shared
 * array that is copied before an edit while somebody else holds it. A polyline query cuts the mesh
 * into crossings, from which distances and interpolated values are then computed.
 */
#include "geometry/ATopologyHandler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "framework/base/AStream.h"
#include "geometry/APolygon.h"
#include "geometry/APolygonIntersectionInformation.h"
#include "geometry/ARealSegment.h"
#include "geometry/AXformMatrix.h"

namespace {

// The initializer exists for its side effect: it registers the factory during static
// initialization. The tag has to stay equal to the one StreamTag returns, since that is how a
// stored handler names its type.
const bool gRegistered = [] {
    RegisterStreamFactory(
        []() -> XSaveable* { return static_cast<XTopologyHandler*>(new ATopologyHandler()); },
        AStreamTag("TopH"));
    return true;
}();

bool IsCorner(std::int32_t k) { return k >= 0 && k <= 2; }

// Widens [min, max] by a finite sample; the first finite sample seeds it.
// A value that is no number or infinite is kept in the arrays, never in
// the range, so that an extent made of the range stays a rectangle.
void IncludeInRange(double v, bool& seeded, double& min, double& max) {
    // When no sample is finite, min and max keep what the caller put there; both callers here
    // preset them to 0.
    if (!std::isfinite(v)) return;
    if (!seeded || v < min) min = v;
    if (!seeded || v > max) max = v;
    seeded = true;
}

// -1 or a triangle of the record.
bool IsTriangleOrNone(std::int32_t t, std::int32_t count) { return t >= -1 && t < count; }

// Whether a record read from a stream describes a topology that the walks
// can follow: every index in range, and every node's list passing only
// through corners that hold that node, each corner at most once (so that
// no walk runs in a circle).
bool IsSound(std::int32_t nodeCount, const std::vector<ATopologyListHead>& heads,
             const std::vector<ATopologyCorners>& corners, const std::vector<ATopologyLinks>& links) {
    // The two sizes are the caller's duty. Ranges of all indices are checked before the lists are
    // followed, because the walk below indexes the arrays with them unchecked. A head's corner has
    // to be 0 to 2 even when its list is empty.
    assert(heads.size() == static_cast<std::size_t>(nodeCount) && links.size() == corners.size());
    const auto triangleCount = static_cast<std::int32_t>(corners.size());
    for (const ATopologyListHead& head : heads) {
        if (!IsTriangleOrNone(head.firstTriangle, triangleCount) || !IsCorner(head.firstCorner)) {
            return false;
        }
    }
    for (std::size_t t = 0; t < corners.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            if (corners[t].nodes[k] < 0 || corners[t].nodes[k] >= nodeCount) return false;
            if (!IsTriangleOrNone(links[t].neighbours[k], triangleCount)) return false;
            if (!IsTriangleOrNone(links[t].nextTriangles[k], triangleCount)) return false;
            if (!IsCorner(links[t].nextCorners[k])) return false;
        }
    }
    // One flag for each corner of each triangle, so corner 2 of triangle 4 is slot 14. The flags
    // are shared by all the nodes' walks and a second visit refuses the record, which bounds the
    // total work at three steps a triangle.
    std::vector<bool> reached(static_cast<std::size_t>(triangleCount) * 3, false);
    for (std::int32_t i = 0; i < nodeCount; ++i) {
        std::int32_t t = heads[static_cast<std::size_t>(i)].firstTriangle;
        std::int32_t k = heads[static_cast<std::size_t>(i)].firstCorner;
        while (t >= 0) {
            const auto at = static_cast<std::size_t>(t);
            const std::size_t slot = at * 3 + static_cast<std::size_t>(k);
            if (reached[slot] || corners[at].nodes[k] != i) return false;
            reached[slot] = true;
            // Both links are read at the old corner k before k is overwritten; the next triangle
            // and the next corner belong together as one step of the list.
            const std::int32_t next = links[at].nextTriangles[k];
            k = links[at].nextCorners[k];
            t = next;
        }
    }
    return true;
}

// Moves a stored triangle index past the triangles already held.
std::int32_t Shifted(std::int32_t index, std::int32_t base) { return index >= 0 ? index + base : index; }

// A triangle edge that may cross the polygon.
struct Candidate {
    // The edge runs from corner number edge to the following one, modulo 3. The four bounds serve
    // only as sort keys that bring equal segments together.
    std::int32_t triangle;
    std::int32_t edge;
    ARealSegment segment;
    double xLow;
    double xHigh;
    double yLow;
    double yHigh;
};

// Where p lies along the segment, from 0 at its start to 1 at its end,
// measured on the axis along which the segment runs farther.
double ParameterOn(const ARealSegment& s, const ARealPoint& p) {
    // Dividing by the longer extent keeps the quotient well conditioned and avoids a zero divisor:
    // the second return is reached only when Dx is larger in size than Dy, hence not 0. A segment
    // of no length gives 0. From (0, 0) to (10, 2), the point (5, 1) gives 5 / 10 = 0.5. The
    // result is not clamped, so a point beyond an end falls outside 0 to 1.
    if (std::fabs(s.Dy()) >= std::fabs(s.Dx())) return s.Dy() != 0.0 ? (p.y - s.Y1()) / s.Dy() : 0.0;
    return (p.x - s.X1()) / s.Dx();
}

// The crossings of a section edge that runs along the triangle edge s (on
// one line within the tolerance): the ends of the stretch they share, in
// the order of the section, one where they only touch.
void AppendCommonStretch(APolygonIntersectionInformation& information, std::int32_t triangle, std::int32_t edgeIndex,
                         const ARealSegment& edge, const ARealSegment& s, double tolerance, double travelled) {
    // A section of no length has no direction to project on, so it yields one crossing at its
    // start. The negated test also sends a length that is no number this way.
    const double squared = edge.SquaredLength();
    if (!(squared > 0.0)) {
        information.Append(triangle, edgeIndex, std::clamp(ParameterOn(s, edge.P1()), 0.0, 1.0), travelled);
        return;
    }
    const ARealPoint a = edge.P1();
    auto along = [&](const ARealPoint& p) { return ((p.x - a.x) * edge.Dx() + (p.y - a.y) * edge.Dy()) / squared; };
    // The ends of s are projected on the section and cut to its span. With the section from (0, 0)
    // to (10, 0) and s from (12, 0) to (4, 0), u1 = 1.2 and u2 = 0.4, so the stretch is 0.4 to 1.
    // The crossings lie at travelled + 4 with parameter 1 on s, and at travelled + 10 with
    // parameter 0.25.
    const double u1 = along(s.P1());
    const double u2 = along(s.P2());
    double from = std::max(0.0, std::min(u1, u2));
    double to = std::min(1.0, std::max(u1, u2));
    const double length = std::sqrt(squared);
    // Ends within the tolerance of each other are one touching point.
    if ((to - from) * length < tolerance) from = to = std::clamp((from + to) / 2.0, 0.0, 1.0);
    // Clamping takes off rounding, so that the parameter stays on the triangle edge. A stretch
    // reduced to one point leaves after the first pass and is recorded once.
    for (const double u : {from, to}) {
        const ARealPoint p(a.x + u * edge.Dx(), a.y + u * edge.Dy());
        information.Append(triangle, edgeIndex, std::clamp(ParameterOn(s, p), 0.0, 1.0), travelled + u * length);
        if (to == from) break;
    }
}

// Replaces a shared array of corners with a copy of one's own.
[[gnu::noinline]] void TakeOwnCopy(std::shared_ptr<LargeVector<ATopologyCorners>>& corners) {
    corners = std::make_shared<LargeVector<ATopologyCorners>>(*corners);
}

// Compares the ends in both directions, because two neighbours with the same winding run along
// their common edge in opposite ways. The coordinates have to match exactly.
bool SameSegment(const ARealSegment& a, const ARealSegment& b) {
    return (a.P1() == b.P1() && a.P2() == b.P2()) || (a.P1() == b.P2() && a.P2() == b.P1());
}

}  // namespace

// --- stream ---------------------------------------------------------------------

AStreamTag ATopologyHandler::StreamTag() const { return AStreamTag("TopH"); }

// The links go into the record along with the corners, so pending triangles are linked first. Each
// node is its place, value, first triangle and first corner; each triangle is three nodes, three
// neighbours, then three pairs of next triangle and next corner. Read takes the fields in this
// same order. A node without a value is written as 0.0 and reads back as a node whose value is
// 0.0.
void ATopologyHandler::Write(AStream& stream) {
    LinkPending();
    stream.WriteInt(VertexCount());
    for (std::size_t i = 0; i < places_.size(); ++i) {
        WriteRealPoint(stream, places_[i]);
        stream.WriteDouble(hasValue_[i] != 0 ? values_[i] : 0.0);
        stream.WriteInt(heads_[i].firstTriangle);
        stream.WriteInt(heads_[i].firstCorner);
    }
    stream.WriteInt(TriangleCount());
    for (std::size_t t = 0; t < corners_->size(); ++t) {
        const ATopologyLinks& links = links_[t];
        for (std::int32_t node : (*corners_)[t].nodes) stream.WriteInt(node);
        for (std::int32_t neighbour : links.neighbours) stream.WriteInt(neighbour);
        for (int k = 0; k < 3; ++k) {
            stream.WriteInt(links.nextTriangles[k]);
            stream.WriteInt(links.nextCorners[k]);
        }
    }
}

// Appends the record to what the handler already holds instead of replacing it. Indices in the
// record count from 0, so they are moved past the nodes and triangles present before.
void ATopologyHandler::Read(AStream& stream) {
    ++structure_;
    // The triangles held are linked first: those read come with their links.
    LinkPending();
    const std::int32_t nodeBase = VertexCount();
    const std::int32_t triangleBase = TriangleCount();
    constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

    // The record is read aside, so that a refused one leaves nothing behind.
    std::vector<ARealPoint> places;
    std::vector<double> values;
    std::vector<ATopologyListHead> heads;
    std::int32_t nodeCount = 0;
    stream.ReadCount(nodeCount);
    // Written as a subtraction because nodeCount + nodeBase could overflow. The vectors grow as
    // the elements arrive, so a large count by itself reserves no memory.
    if (nodeCount > kMaxCount - nodeBase) AStream::FailBadFormat();
    for (std::int32_t i = 0; i < nodeCount; ++i) {
        ATopologyListHead head;
        ARealPoint point;
        double value = 0.0;
        ReadRealPoint(stream, point);
        stream.ReadDouble(value);
        stream.ReadInt(head.firstTriangle);
        stream.ReadInt(head.firstCorner);
        places.push_back(point);
        values.push_back(value);
        heads.push_back(head);
    }

    std::vector<ATopologyCorners> corners;
    std::vector<ATopologyLinks> links;
    std::int32_t triangleCount = 0;
    stream.ReadCount(triangleCount);
    if (triangleCount > kMaxCount - triangleBase) AStream::FailBadFormat();
    for (std::int32_t i = 0; i < triangleCount; ++i) {
        ATopologyCorners triangle;
        ATopologyLinks link;
        for (std::int32_t& node : triangle.nodes) stream.ReadInt(node);
        for (std::int32_t& neighbour : link.neighbours) stream.ReadInt(neighbour);
        for (int k = 0; k < 3; ++k) {
            stream.ReadInt(link.nextTriangles[k]);
            stream.ReadInt(link.nextCorners[k]);
        }
        corners.push_back(triangle);
        links.push_back(link);
    }

    // Last point at which the record can be refused for its contents; the handler's own arrays are
    // extended only below.
    if (!IsSound(nodeCount, heads, corners, links)) AStream::FailBadFormat();

    // Every node read has its value.
    if (nodeCount > 0) values_.resize(places_.size(), 0.0);
    places_.insert(places_.end(), places.begin(), places.end());
    values_.insert(values_.end(), values.begin(), values.end());
    hasValue_.resize(places_.size(), 1);
    for (ATopologyListHead& head : heads) {
        head.firstTriangle = Shifted(head.firstTriangle, triangleBase);
        heads_.push_back(head);
    }
    LargeVector<ATopologyCorners>& held = EditableCorners();
    held.reserve(held.size() + corners.size());
    links_.reserve(links_.size() + links.size());
    for (std::size_t t = 0; t < corners.size(); ++t) {
        // With 10 triangles held, a stored link to triangle 3 becomes 13, while -1 stays -1 and
        // still ends a list. Node numbers have no such marker and are always shifted. Corner
        // numbers are relative to their triangle and stay as they are.
        for (int k = 0; k < 3; ++k) {
            corners[t].nodes[k] += nodeBase;
            links[t].neighbours[k] = Shifted(links[t].neighbours[k], triangleBase);
            links[t].nextTriangles[k] = Shifted(links[t].nextTriangles[k], triangleBase);
        }
        held.push_back(corners[t]);
        links_.push_back(links[t]);
    }
    assert(IsLinked());
}

// --- filling --------------------------------------------------------------------

void ATopologyHandler::Clear() {
    // This counter moves when nodes, places or triangles change. Setting or clearing values alone
    // leaves it as it is.
    ++structure_;
    places_.clear();
    values_.clear();
    hasValue_.clear();
    // An array that somebody shares stays as it is for them.
    if (corners_.use_count() > 1) {
        corners_ = std::make_shared<LargeVector<ATopologyCorners>>();
    } else {
        corners_->clear();
    }
    links_.clear();
    heads_.clear();
}

// Returns the index of the new node. Earlier nodes that had no value get a 0.0 as filler, but
// their flags stay 0, so VertexValue still answers null for them.
std::int32_t ATopologyHandler::AddNode(const ARealPoint& point, double value) {
    ++structure_;
    // The values are held for every node from now on.
    values_.resize(places_.size(), 0.0);
    places_.push_back(point);
    values_.push_back(value);
    hasValue_.push_back(1);
    return VertexCount() - 1;
}

// Adds nodes without values and returns the new total, not the index of the first one added. The
// block ys needs at least as many entries as xs. While no node has a value, the value array stays
// empty and costs nothing.
std::int32_t ATopologyHandler::AddNodes(const ARealBlock& xs, const ARealBlock& ys) {
    ++structure_;
    const std::int32_t count = xs.Count();
    places_.reserve(places_.size() + static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) places_.emplace_back(xs[i], ys[i]);
    hasValue_.resize(places_.size(), 0);
    if (!values_.empty()) values_.resize(places_.size(), 0.0);
    return VertexCount();
}

// A corner given as -1 is looked up by exact coordinates, and the first node at that place wins.
// This scans the nodes once for each such corner, so its cost grows with the mesh. A node that is
// found keeps its own value, and the value passed for that corner is ignored.
void ATopologyHandler::AddTriangleByPoints(ATrianglePoints corners) {
    for (int k = 0; k < 3; ++k) {
        if (corners.nodes[k] != -1) continue;
        const std::int32_t count = VertexCount();
        for (std::int32_t i = 0; i < count; ++i) {
            const ARealPoint& place = places_[static_cast<std::size_t>(i)];
            if (place.x == corners.points[k].x && place.y == corners.points[k].y) {
                corners.nodes[k] = i;
                break;
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        // Reached with -1 only when the search found nothing. An index beyond the nodes held is
        // also answered with a new node, made from the point and value of that corner.
        if (corners.nodes[k] == -1 || corners.nodes[k] >= VertexCount()) {
            corners.nodes[k] = AddNode(corners.points[k], corners.values[k]);
        }
    }
    AddTriangle(corners.nodes[0], corners.nodes[1], corners.nodes[2]);
}

// Only the corners are stored here; lists and neighbours wait for LinkPending. Each node number
// must name an existing node by then, since linking uses it as an index into the list heads.
void ATopologyHandler::AddTriangle(std::int32_t node0, std::int32_t node1, std::int32_t node2) {
    ++structure_;
    ATopologyCorners triangle;
    triangle.nodes[0] = node0;
    triangle.nodes[1] = node1;
    triangle.nodes[2] = node2;
    EditableCorners().push_back(triangle);
}

// Hands out the new slots for the caller to fill directly. They must be filled before anything
// asks for links, because linking reads the corners once and does not return to linked triangles.
// The span is good until the array grows, is cleared or is replaced by a copy of its own. The
// counter advances as it would for count calls of AddTriangle.
std::span<ATopologyCorners> ATopologyHandler::AppendTriangleRoom(std::size_t count) {
    structure_ += count;
    LargeVector<ATopologyCorners>& held = EditableCorners();
    const std::size_t first = held.size();
    held.resize(first + count);
    return {held.data() + first, count};
}

// The first block sets the count; the other two must have at least that many entries. Room is
// reserved once up front, so the additions do not reallocate.
std::int32_t ATopologyHandler::AddTriangles(const ASortedBlock& corners0,
                                            const ASortedBlock& corners1,
                                            const ASortedBlock& corners2) {
    const std::int32_t count = corners0.Count();
    ReserveTriangles(count);
    for (std::int32_t i = 0; i < count; ++i) AddTriangle(corners0[i], corners1[i], corners2[i]);
    return count;
}

LargeVector<ATopologyCorners>& ATopologyHandler::EditableCorners() {
    // Whoever shares the array keeps it as it is: the handler goes on with
    // a copy of its own.  Each triangle added pays only for the test; the
    // copy is made out of line.
    if (corners_.use_count() > 1) [[unlikely]] TakeOwnCopy(corners_);
    return *corners_;
}

// Holding the returned pointer is what makes the handler copy before its next edit, so the holder
// keeps seeing the corners as they were. No links come with it.
std::shared_ptr<const LargeVector<ATopologyCorners>> ATopologyHandler::SharedCorners() const { return corners_; }

// Goes through EditableCorners so that the room is reserved in the array that later additions will
// use, not in one about to be left to its other holders.
void ATopologyHandler::ReserveTriangles(std::int32_t n) {
    assert(n >= 0);
    LargeVector<ATopologyCorners>& held = EditableCorners();
    held.reserve(held.size() + static_cast<std::size_t>(n));
}

// Values beyond the last node are ignored, and nodes beyond the last value keep their value or
// lack of one. The result is the number of nodes, not of values set.
std::int32_t ATopologyHandler::SetValues(const ARealBlock& values) {
    const std::int32_t count = std::min(VertexCount(), values.Count());
    if (count > 0) values_.resize(places_.size(), 0.0);
    for (std::int32_t i = 0; i < count; ++i) {
        values_[static_cast<std::size_t>(i)] = values[i];
        hasValue_[static_cast<std::size_t>(i)] = 1;
    }
    return VertexCount();
}

// An array with at least one value for each node is taken over by swapping, without copying the
// numbers. The caller's array then has the handler's former storage, emptied, and can be filled
// again for the next round.
std::int32_t ATopologyHandler::SetValues(AValueArray&& values) {
    if (values.size() < places_.size()) {
        // Some nodes keep what they had: the values are copied.
        if (!values.empty()) values_.resize(places_.size(), 0.0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            values_[i] = values[i];
            hasValue_[i] = 1;
        }
        return VertexCount();
    }
    values.resize(places_.size());
    values_.swap(values);
    values.clear();
    std::fill(hasValue_.begin(), hasValue_.end(), 1);
    return VertexCount();
}

// The counterpart of the moving SetValues: gives out the value storage, emptied, to be filled and
// handed back. Until then no node has a value, and the cleared flags keep VertexValue from
// indexing the empty array.
AValueArray ATopologyHandler::TakeValueArray() {
    AValueArray room;
    room.swap(values_);
    room.clear();
    std::fill(hasValue_.begin(), hasValue_.end(), 0);
    return room;
}

// Clears the flags only; the numbers and their memory remain for the next SetValues.
void ATopologyHandler::ClearValues() { std::fill(hasValue_.begin(), hasValue_.end(), 0); }

// The links depend on node numbers and not on places, so moving a node needs no new linking.
void ATopologyHandler::SetVertexPoint(std::int32_t node, const ARealPoint& point) {
    ++structure_;
    places_[static_cast<std::size_t>(node)] = point;
}

// Links only the triangles added since the last call, in order of their index. It is const yet
// changes the link arrays, so threads that read one handler together need the linking done
// beforehand. References from Links and Head can go stale when a later call makes these arrays
// grow.
void ATopologyHandler::LinkPending() const {
    if (IsLinked()) return;
    heads_.resize(places_.size());
    const auto from = static_cast<std::int32_t>(links_.size());
    links_.resize(corners_->size());
    for (std::int32_t t = from; t < TriangleCount(); ++t) LinkTriangle(t);
}

void ATopologyHandler::LinkTriangle(std::int32_t t) const {
    const ATopologyCorners& triangle = (*corners_)[static_cast<std::size_t>(t)];
    ATopologyLinks& links = links_[static_cast<std::size_t>(t)];
    // Puts each corner at the front of its node's list, so the newest triangle comes first. All
    // three go in before neighbours are sought, which is why the search below meets t itself and
    // has to step over it.
    for (int k = 0; k < 3; ++k) {
        ATopologyListHead& head = heads_[static_cast<std::size_t>(triangle.nodes[k])];
        links.nextTriangles[k] = head.firstTriangle;
        links.nextCorners[k] = head.firstCorner;
        head.firstTriangle = t;
        head.firstCorner = k;
    }
    // For the edge from corner k to the next, searches the list of the first node for another
    // triangle that also holds the second node d. The newest such triangle becomes the neighbour,
    // and the cost is the number of triangles around the node.
    for (int k = 0; k < 3; ++k) {
        const std::int32_t d = triangle.nodes[(k + 1) % 3];
        const ATopologyListHead& head = heads_[static_cast<std::size_t>(triangle.nodes[k])];
        std::int32_t f = head.firstTriangle;
        std::int32_t g = head.firstCorner;
        while (f != -1) {
            const auto at = static_cast<std::size_t>(f);
            ATopologyLinks& other = links_[at];
            if (f != t) {
                const ATopologyCorners& corners = (*corners_)[at];
                int j = 0;
                while (j < 3 && corners.nodes[j] != d) ++j;
                if (j < 3) {
                    // A neighbour is stored under the corner opposite the shared edge. The slot in
                    // the other triangle assumes that both have the same winding, so that its edge
                    // starts at d. With triangle 0 = (0, 1, 2) and triangle 1 = (2, 1, 3), the
                    // edge 2 to 1 has k = 0 and j = 1: neighbours[2] of triangle 1 becomes 0, and
                    // neighbours[0] of triangle 0 becomes 1.
                    links.neighbours[(k + 2) % 3] = f;
                    other.neighbours[(j + 2) % 3] = t;
                    break;
                }
            }
            const std::int32_t next = other.nextTriangles[g];
            g = other.nextCorners[g];
            f = next;
        }
    }
}

const ATopologyLinks& ATopologyHandler::Links(std::int32_t t) const {
    LinkPending();
    return links_[static_cast<std::size_t>(t)];
}

const ATopologyListHead& ATopologyHandler::Head(std::int32_t node) const {
    LinkPending();
    return heads_[static_cast<std::size_t>(node)];
}

// Maps the places in their own storage and replaces bounds with the box around the moved points,
// whatever it held before. The unnamed arguments have no effect, and the result is always 1.
std::int32_t ATopologyHandler::TransformVertices(void*, const AXformMatrix& matrix, std::int32_t,
                                                 ARealRect& bounds) {
    ++structure_;
    ARealRect rect;
    const std::int32_t count = VertexCount();
    for (std::int32_t i = 0; i < count; ++i) {
        ARealPoint moved = matrix.MapPoint(VertexPoint(i));
        SetVertexPoint(i, moved);
        rect.IncludePoint(moved);
    }
    bounds = rect;
    return 1;
}

// --- reading --------------------------------------------------------------------

std::int32_t ATopologyHandler::VertexCount() const { return static_cast<std::int32_t>(places_.size()); }

std::int32_t ATopologyHandler::TriangleCount() const { return static_cast<std::int32_t>(corners_->size()); }

// Null means that the node has no value, which differs from a value of 0.0. The pointer leads into
// the value array and lasts only until that array is resized or swapped.
double* ATopologyHandler::VertexValue(std::int32_t node, std::int32_t) const {
    const auto at = static_cast<std::size_t>(node);
    return hasValue_[at] != 0 ? const_cast<double*>(&values_[at]) : nullptr;
}

ARealPoint ATopologyHandler::VertexPoint(std::int32_t node) const { return places_[static_cast<std::size_t>(node)]; }

// Counts the triangles at corner k of t, with t among them. Head links whatever is pending, so the
// loop can read links_ directly.
std::int32_t ATopologyHandler::TrianglesAroundVertex(std::int32_t t, std::int32_t k) const {
    const ATopologyListHead& head = Head(TriangleVertex(t, k));
    std::int32_t count = 0;
    std::int32_t f = head.firstTriangle;
    std::int32_t g = head.firstCorner;
    while (f >= 0) {
        ++count;
        const ATopologyLinks& links = links_[static_cast<std::size_t>(f)];
        f = links.nextTriangles[g];
        g = links.nextCorners[g];
    }
    return count;
}

// Here n counts from 0 in list order, which says nothing about the order around the node
// geometrically. A negative n, or one past the end of the list, gives -1.
std::int32_t ATopologyHandler::NthTriangleAroundVertex(std::int32_t t, std::int32_t k,
                                                       std::int32_t n) const {
    const ATopologyListHead& head = Head(TriangleVertex(t, k));
    std::int32_t f = head.firstTriangle;
    std::int32_t g = head.firstCorner;
    for (std::int32_t i = 0; f >= 0; ++i) {
        if (i == n) return f;
        const ATopologyLinks& links = links_[static_cast<std::size_t>(f)];
        f = links.nextTriangles[g];
        g = links.nextCorners[g];
    }
    return -1;
}

// Gives the triangle across the edge opposite corner k, not across the edge that starts there.
std::int32_t ATopologyHandler::TriangleNeighbour(std::int32_t t, std::int32_t k) const {
    return Links(t).neighbours[k];
}

std::int32_t ATopologyHandler::TriangleVertex(std::int32_t t, std::int32_t k) const {
    return (*corners_)[static_cast<std::size_t>(t)].nodes[k];
}

std::int32_t ATopologyHandler::VertexFirstTriangle(std::int32_t node) const { return Head(node).firstTriangle; }

std::int32_t ATopologyHandler::VertexFirstCorner(std::int32_t node) const { return Head(node).firstCorner; }

// One step of a node's list needs this and NextCornerAroundVertex, both asked with the same t and
// k before either is replaced. The list begins at VertexFirstTriangle and VertexFirstCorner.
std::int32_t ATopologyHandler::NextTriangleAroundVertex(std::int32_t t, std::int32_t k) const {
    return Links(t).nextTriangles[k];
}

std::int32_t ATopologyHandler::NextCornerAroundVertex(std::int32_t t, std::int32_t k) const {
    return Links(t).nextCorners[k];
}

// --- polylines across the triangles ---------------------------------------------

APolygonIntersectionInformation* ATopologyHandler::IntersectPolygon(
    const APolygon& polygon) const {
    // The caller owns the result, and a polygon with fewer than two vertices gets an empty one.
    // Until release, the unique_ptr frees it if something throws.
    auto information = std::make_unique<APolygonIntersectionInformation>();
    const int vertexCount = polygon.VertexCount();
    if (vertexCount < 2) return information.release();

    std::vector<Candidate> candidates;
    const std::int32_t triangleCount = TriangleCount();
    // Triangles and edges are sifted against the whole polyline first, so that the nested loop
    // over sections below runs on fewer edges.
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        ARealPoint corners[3];
        for (int k = 0; k < 3; ++k) corners[k] = VertexPoint(TriangleVertex(t, k));
        const APolygon outline{corners[0], corners[1], corners[2], corners[0]};
        if (outline.RelationTo(polygon) == 0) continue;
        for (int e = 0; e < 3; ++e) {
            const ARealPoint& a = corners[e];
            const ARealPoint& b = corners[(e + 1) % 3];
            ARealSegment segment(a, b);
            if (polygon.ClassifySegment(segment) == 1) continue;
            candidates.push_back({t, e, segment, std::min(a.x, b.x), std::max(a.x, b.x),
                                  std::min(a.y, b.y), std::max(a.y, b.y)});
        }
    }

    // By the smaller x, then the larger; the y range only brings equal
    // segments next to each other, and equal keys keep the triangle order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.xLow != b.xLow) return a.xLow < b.xLow;
                         if (a.xHigh != b.xHigh) return a.xHigh < b.xHigh;
                         if (a.yLow != b.yLow) return a.yLow < b.yLow;
                         return a.yHigh < b.yHigh;
                     });
    // An edge shared by two triangles stays once, with the one sorted first.
    std::vector<Candidate> unique;
    unique.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Comparing with the previous entry is enough for an edge and its reverse, which share all
        // four keys: (1, 2) to (3, 0) and back both sort as 1, 3, 0, 2. Since the sort is stable,
        // the crossing is credited to the triangle with the lower index.
        if (i > 0 && SameSegment(candidates[i].segment, candidates[i - 1].segment)) continue;
        unique.push_back(candidates[i]);
    }

    // Length of the sections already passed. For (0, 0), (3, 4), (3, 10) the second section starts
    // at 5, and a crossing halfway along it gets the distance 5 + 0.5 * 6 = 8.
    double travelled = 0.0;
    for (int g = 1; g < vertexCount; ++g) {
        const ARealPoint a = polygon.GetVertex(g - 1);
        const ARealPoint b = polygon.GetVertex(g);
        const ARealSegment edge(a, b);
        const double length = std::sqrt(edge.SquaredLength());
        const double tolerance = edge.DefaultTolerance();
        for (const Candidate& candidate : unique) {
            if (edge.Intersect(candidate.segment) == ARealSegment::kNoContact) continue;
            const ARealSegment& s = candidate.segment;
            if (edge.CompareLines(s, tolerance) == 2) {
                // Along the triangle edge: the lines have no one crossing,
                // the section meets the edge where their common stretch
                // begins and ends.
                AppendCommonStretch(*information, candidate.triangle, candidate.edge, edge, s, tolerance,
                                    travelled);
                continue;
            }
            const ARealPoint p = edge.LineIntersection(s);
            // The position along the section is measured on its longer axis, as in ParameterOn. A
            // section of no length matches neither branch and keeps 0, which avoids a division by
            // zero.
            double u = 0.0;
            if (std::fabs(b.y - a.y) < std::fabs(b.x - a.x)) {
                u = (p.x - a.x) / (b.x - a.x);
            } else if (b.y != a.y) {
                u = (p.y - a.y) / (b.y - a.y);
            }
            information->Append(candidate.triangle, candidate.edge, ParameterOn(s, p), travelled + u * length);
        }
        travelled += length;
    }
    return information.release();
}

// Distances run along the polyline from its first vertex. The block is emptied first and can be
// reused; min and max are both 0 when no distance is finite.
void ATopologyHandler::IntersectionDistances(const APolygonIntersectionInformation& information,
                                             ARealBlock& distances, double& min,
                                             double& max) const {
    distances.SetCount(0);
    min = 0.0;
    max = 0.0;
    bool seeded = false;
    const std::int32_t count = information.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const double d = information.Distance(i);
        distances.InsertAt(d, -1);
        IncludeInRange(d, seeded, min, max);
    }
}

// The caller owns the block returned. The information has to come from this handler with its
// triangles unchanged, because the triangle numbers in it are used as indices without a check.
ARealBlock* ATopologyHandler::IntersectionValues(const APolygonIntersectionInformation& information,
                                                 double& min, double& max) const {
    auto values = std::make_unique<ARealBlock>();
    min = 0.0;
    max = 0.0;
    bool seeded = false;
    const std::int32_t count = information.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        const ATopologyCorners& triangle = (*corners_)[static_cast<std::size_t>(information.Triangle(i))];
        // Edge numbers follow IntersectPolygon: edge e starts at corner e, so edge 0 is the one
        // whose neighbour is stored under corner 2.
        const std::int32_t edge = information.Edge(i);
        const double* va = VertexValue(triangle.nodes[edge], 0);
        const double* vb = VertexValue(triangle.nodes[(edge + 1) % 3], 0);
        // A node without a value counts as 0 in the interpolation. With 10 and 20 at the ends and
        // a parameter of 0.25, the value is 10 + 0.25 * 10 = 12.5.
        const double a = va != nullptr ? *va : 0.0;
        const double b = vb != nullptr ? *vb : 0.0;
        const double v = a + information.Parameter(i) * (b - a);
        values->InsertAt(v, -1);
        IncludeInRange(v, seeded, min, max);
    }
    return values.release();
}
