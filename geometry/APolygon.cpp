#include "geometry/APolygon.h"
#include "geometry/Predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"

namespace {

double SquaredLength(const ARealPoint& v) { return v.x * v.x + v.y * v.y; }

// The projection parameter of p on the segment a -> b, not clamped; 0 when p
// is a or the segment has no length.
double ProjectionParameter(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    ARealPoint ab = b - a;
    ARealPoint ap = p - a;
    double lab = SquaredLength(ab);
    if (SquaredLength(ap) == 0.0 || lab == 0.0) return 0.0;
    return (ap.x * ab.x + ap.y * ab.y) / lab;
}

// Steps of the distance search shared by the plain and the scaled forms.
double NearestEdgeDistance(const ARealPointBlock& v, const ARealPoint& p, int* edge,
                           double* fraction) {
    int n = v.Count();
    double best = v[0].SquaredDistance(p);
    if (edge != nullptr) *edge = 0;
    if (fraction != nullptr) *fraction = n > 1 ? ProjectionParameter(p, v[0], v[1]) : 0.0;
    if (n <= 1) return best;
    for (int i = 1; i < n; ++i) {
        double d = ARealSegment(v[i - 1], v[i]).SquaredDistanceTo(p);
        if (d < best) {
            best = d;
            if (edge != nullptr) *edge = i;
            if (fraction != nullptr) *fraction = ProjectionParameter(p, v[i - 1], v[i]);
        }
    }
    return best;
}

// The vertices moved by -p with their y differences stretched by the scale.
ARealPointBlock Stretched(const ARealPointBlock& v, const ARealPoint& p, const ARealPoint& scale) {
    double k = scale.x / scale.y;
    ARealPointBlock out(v.Count());
    for (const ARealPoint& q : v) out.InsertAt({q.x - p.x, (q.y - p.y) * k}, -1);
    return out;
}

// Fills the cover ranges of one sorted edge cache: for every position, the
// first position of a -id record and the last position of a +id record among
// the edges whose two records enclose it.
void ComputeCovers(ASortedRecordBlock& cache, int edges) {
    int m = cache.Count();
    // Where each edge's +id record lies.
    std::vector<int> endOf(static_cast<std::size_t>(edges) + 1, -1);
    for (int i = 0; i < m; ++i) {
        if (cache[i].tag > 0) endOf[static_cast<std::size_t>(cache[i].tag)] = i;
    }
    // Spans in order of their start; an edge whose +id record sorts before
    // its -id record (a coordinate that is not a number) spans itself.
    std::vector<int> starts;
    std::vector<int> ends;
    starts.reserve(static_cast<std::size_t>(edges));
    ends.reserve(static_cast<std::size_t>(edges));
    for (int i = 0; i < m; ++i) {
        if (cache[i].tag < 0) {
            int e = endOf[static_cast<std::size_t>(-cache[i].tag)];
            starts.push_back(i);
            ends.push_back(e > i ? e : i);
        }
    }
    // cover first: the smallest start of a span still open at the position;
    // cover last: the largest end among the spans started by then.
    std::size_t oldest = 0;
    std::size_t started = 0;
    int furthest = -1;
    for (int k = 0; k < m; ++k) {
        while (started < starts.size() && starts[started] <= k) {
            furthest = std::max(furthest, ends[started]);
            ++started;
        }
        while (oldest < started && ends[oldest] < k) ++oldest;
        if (oldest < started && furthest >= k) {
            cache[k].first = starts[oldest];
            cache[k].last = furthest;
        } else {
            cache[k].first = k;
            cache[k].last = k;
        }
    }
}

}  // namespace

APolygon::APolygon(std::initializer_list<ARealPoint> vertices)
    : vertices_(static_cast<int>(vertices.size())) {
    for (const ARealPoint& p : vertices) vertices_.InsertAt(p, -1);
}

APolygon& APolygon::operator=(const APolygon& other) {
    if (this != &other) {
        vertices_ = other.vertices_;
        InvalidateCaches();
    }
    return *this;
}

// --- Caches ---

void APolygon::EnsureCaches(std::uint32_t bits) const {
    if ((bits & kAreaCache) != 0) bits |= kClosedCache;
    std::uint32_t missing = bits & ~cacheFlags_;
    if (missing == 0) return;
    if ((missing & kEdgeCaches) != 0) {
        BuildEdgeCaches();
        cacheFlags_ |= kEdgeCaches;
    }
    if ((missing & kClosedCache) != 0) {
        closed_ = ComputeIsClosed();
        cacheFlags_ |= kClosedCache;
    }
    if ((missing & kAreaCache) != 0) {
        area_ = ComputeSignedArea();
        cacheFlags_ |= kAreaCache;
    }
}

void APolygon::BuildEdgeCaches() const {
    int n = vertices_.Count();
    int m = n > 1 ? 2 * (n - 1) : 0;
    xCache_.Clear();
    yCache_.Clear();
    xCache_.SetCapacity(std::max(m, n));
    yCache_.SetCapacity(std::max(m, n));
    for (int i = 1; i < n; ++i) {
        const ARealPoint& a = vertices_[i - 1];
        const ARealPoint& b = vertices_[i];
        if (a.x <= b.x) {
            xCache_.InsertAt({a.x, -i}, -1);
            xCache_.InsertAt({b.x, i}, -1);
        } else {
            xCache_.InsertAt({b.x, -i}, -1);
            xCache_.InsertAt({a.x, i}, -1);
        }
        if (a.y <= b.y) {
            yCache_.InsertAt({a.y, -i}, -1);
            yCache_.InsertAt({b.y, i}, -1);
        } else {
            yCache_.InsertAt({b.y, -i}, -1);
            yCache_.InsertAt({a.y, i}, -1);
        }
    }
    xCache_.Sort();
    yCache_.Sort();
    xStart_.assign(static_cast<std::size_t>(std::max(n, 1)), -1);
    yStart_.assign(static_cast<std::size_t>(std::max(n, 1)), -1);
    for (int i = 0; i < m; ++i) {
        if (xCache_[i].tag < 0) xStart_[static_cast<std::size_t>(-xCache_[i].tag)] = i;
        if (yCache_[i].tag < 0) yStart_[static_cast<std::size_t>(-yCache_[i].tag)] = i;
    }
    ComputeCovers(xCache_, n - 1);
    ComputeCovers(yCache_, n - 1);
}

void APolygon::BoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) const {
    int n = vertices_.Count();
    if (n >= 6) {
        EnsureCaches(kEdgeCaches);
        xmin = xCache_[0].key;
        xmax = xCache_.Last().key;
        ymin = yCache_[0].key;
        ymax = yCache_.Last().key;
        return;
    }
    xmin = xmax = vertices_[0].x;
    ymin = ymax = vertices_[0].y;
    for (int i = 1; i < n; ++i) {
        xmin = std::min(xmin, vertices_[i].x);
        xmax = std::max(xmax, vertices_[i].x);
        ymin = std::min(ymin, vertices_[i].y);
        ymax = std::max(ymax, vertices_[i].y);
    }
}

ARealRect APolygon::Bounds() const {
    if (vertices_.Count() == 0) return ARealRect(0, 0, 0, 0);
    double xmin, ymin, xmax, ymax;
    BoundingBox(xmin, ymin, xmax, ymax);
    return ARealRect::ARealRectCorners({xmin, ymin}, {xmax, ymax});
}

int APolygon::NearBounds(const ARealPoint& p) const {
    if (vertices_.Count() == 0) return 0;
    double xmin, ymin, xmax, ymax;
    BoundingBox(xmin, ymin, xmax, ymax);
    double c = ((xmax - xmin) + (ymax - ymin)) * 1e-5;
    return (p.x + c > xmin && p.y + c > ymin && p.x - c < xmax && p.y - c < ymax) ? 1 : 0;
}

double APolygon::BoundsGap(const ARealPoint& p) const {
    if (vertices_.Count() == 0) return 0.0;
    double xmin, ymin, xmax, ymax;
    BoundingBox(xmin, ymin, xmax, ymax);
    double gx = p.x < xmin ? xmin - p.x : (p.x > xmax ? p.x - xmax : 0.0);
    double gy = p.y < ymin ? ymin - p.y : (p.y > ymax ? p.y - ymax : 0.0);
    return std::max(gx, gy);
}

// --- Storage ---

void APolygon::Clear() {
    vertices_.Clear();
    InvalidateCaches();
}

int APolygon::AppendVertex(const ARealPoint& p) {
    InvalidateCaches();
    return vertices_.InsertAt(p, -1);
}

int APolygon::RemoveVertex(int i) {
    InvalidateCaches();
    return vertices_.RemoveAt(i);
}

int APolygon::RemoveLastVertex() { return RemoveVertex(-1); }

int APolygon::InsertVertex(const ARealPoint& p, int i) {
    InvalidateCaches();
    return vertices_.InsertAt(p, i);
}

int APolygon::VertexCount() const { return vertices_.Count(); }

ARealPoint APolygon::GetVertex(int i) const { return vertices_[i]; }

void APolygon::SetVertex(int i, const ARealPoint& p) {
    vertices_[i] = p;
    InvalidateCaches();
}

// --- Distances ---

double APolygon::SquaredDistanceToPoint(const ARealPoint& p, double limit, int* edge,
                                        double* fraction) const {
    if (vertices_.Count() == 0) return std::numeric_limits<double>::infinity();
    if (limit > 0.0) {
        double gap = BoundsGap(p);
        if (limit < gap * gap) return 2.0 * limit;
    }
    return NearestEdgeDistance(vertices_, p, edge, fraction);
}

double APolygon::DistanceToPoint(const ARealPoint& p, int* edge, double* fraction) const {
    return std::sqrt(SquaredDistanceToPoint(p, 0.0, edge, fraction));
}

double APolygon::SquaredDistanceToPointScaled(const ARealPoint& p, const ARealPoint& scale,
                                              int* edge, double* fraction) const {
    if (vertices_.Count() == 0) return std::numeric_limits<double>::infinity();
    return NearestEdgeDistance(Stretched(vertices_, p, scale), ARealPoint(0, 0), edge, fraction);
}

double APolygon::DistanceToPointScaled(const ARealPoint& p, const ARealPoint& scale, int* edge,
                                       double* fraction) const {
    return std::sqrt(SquaredDistanceToPointScaled(p, scale, edge, fraction));
}

int APolygon::NearestVertex(const ARealPoint& p) const {
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < vertices_.Count(); ++i) {
        double d = vertices_[i].SquaredDistance(p);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int APolygon::NearestVertexScaled(const ARealPoint& p, const ARealPoint& scale) const {
    double k = scale.x / scale.y;
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < vertices_.Count(); ++i) {
        double dx = vertices_[i].x - p.x;
        double dy = (vertices_[i].y - p.y) * k;
        double d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// --- Measures ---

int APolygon::IsClosed() const {
    EnsureCaches(kClosedCache);
    return closed_;
}

int APolygon::ComputeIsClosed() const {
    int n = vertices_.Count();
    if (n <= 3) return 0;
    ARealRect box = Bounds();
    double tol = geo::RelativeTolerance(box.width + box.height);
    const ARealPoint& first = vertices_[0];
    const ARealPoint& last = vertices_[n - 1];
    return (std::fabs(last.x - first.x) < tol && std::fabs(last.y - first.y) < tol) ? 1 : 0;
}

double APolygon::Area() const {
    EnsureCaches(kAreaCache);
    return area_;
}

double APolygon::ComputeSignedArea() const {
    if (IsClosed() == 0) return 0.0;
    double sum = 0.0;
    for (int i = 1; i < vertices_.Count(); ++i) {
        const ARealPoint& a = vertices_[i - 1];
        const ARealPoint& b = vertices_[i];
        sum += (b.y - a.y) * a.x - (b.x - a.x) * a.y;
    }
    return sum / 2.0;
}

ARealPoint APolygon::InteriorPoint() const {
    if (IsClosed() == 0) return {0, 0};
    int n = vertices_.Count();
    if (n == 5) {
        // The diagonal from a reflex corner lies inside.  The flag marks the
        // reflex corners of a counter-clockwise polygon; in a clockwise one
        // they are the corners left unflagged.
        int firstFlagged = -1;
        int firstUnflagged = -1;
        for (int i = 0; i < 4; ++i) {
            int flag = 0;
            CosAngleAt(i, flag);
            if (flag != 0 && firstFlagged < 0) firstFlagged = i;
            if (flag == 0 && firstUnflagged < 0) firstUnflagged = i;
        }
        int corner = firstFlagged;
        if (Area() < 0.0 && firstUnflagged >= 0) corner = firstUnflagged;
        if (corner >= 0) {
            const ARealPoint& a = vertices_[corner];
            const ARealPoint& b = vertices_[(corner + 2) % 4];
            return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
        }
    }
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    for (int i = 0; i < n - 1; ++i) {
        const ARealPoint& c = vertices_[i];
        const ARealPoint& p = vertices_[i == 0 ? n - 2 : i - 1];
        s1 += (c.x + p.x) * (c.y - p.y);
        s2 += (c.y - p.y) * (c.x * c.x + c.x * p.x + p.x * p.x);
        s3 += (c.x - p.x) * (c.y * c.y + c.y * p.y + p.y * p.y);
    }
    if (s1 != 0.0) return {s2 / (3.0 * s1), -s3 / (3.0 * s1)};
    return Bounds().Center();
}

double APolygon::Length() const {
    double sum = 0.0;
    for (int i = 1; i < vertices_.Count(); ++i) {
        sum += std::sqrt(vertices_[i].SquaredDistance(vertices_[i - 1]));
    }
    return sum;
}

int APolygon::IsCounterClockwise() const {
    int n = vertices_.Count();
    if (n < 3) return 0;
    int k = 0;
    for (int i = 1; i < n; ++i) {
        if (vertices_[i].x < vertices_[k].x) k = i;
    }
    int p = k == 0 ? n - 2 : k - 1;
    int q = k + 1 > n - 2 ? 0 : k + 1;
    const ARealPoint& vk = vertices_[k];
    const ARealPoint& vp = vertices_[p];
    const ARealPoint& vq = vertices_[q];
    double turn = (vp.x - vk.x) * (vq.y - vk.y) - (vq.x - vk.x) * (vp.y - vk.y);
    return turn < 0.0 ? 1 : 0;
}

void APolygon::Reverse() {
    int n = vertices_.Count();
    for (int i = 0; i < n / 2; ++i) std::swap(vertices_[i], vertices_[n - 1 - i]);
    InvalidateCaches();
}

int APolygon::MakeCounterClockwise() {
    if (IsClosed() != 0 && IsCounterClockwise() == 0) {
        Reverse();
        return 1;
    }
    return 0;
}

ARealRect APolygon::Transform(const AXformMatrix& matrix) {
    ARealRect bounds;
    for (ARealPoint& v : vertices_) {
        AHomogeneousPoint mapped = AHomogeneousPoint::AHomogeneousPointXY(v.x, v.y).Transformed(matrix);
        v = ARealPoint(mapped.x, mapped.y);
        bounds.IncludePoint(v);
    }
    InvalidateCaches();
    return bounds;
}

// --- Candidate searches ---

void APolygon::CandidateRanges(const ARealSegment& s, int& xFirst, int& xLast, int& yFirst,
                               int& yLast) const {
    int m = 2 * (vertices_.Count() - 1);
    EnsureCaches(kEdgeCaches);
    auto range = [m](const ASortedRecordBlock& cache, double a, double b, int& first, int& last) {
        double lo = std::min(a, b);
        double hi = std::max(a, b);
        lo -= 0.01 * std::fabs(lo);
        hi += 0.01 * std::fabs(hi);
        first = cache.UpperBound({lo, 0});
        if (first > 0) first -= 1;
        last = cache.UpperBound({hi, 0}) + 1;
        if (first < 0 || first > m - 1) first = m - 1;
        if (last < 0 || last > m - 1) last = m - 1;
        if (m <= 0) {
            first = 0;
            last = -1;
            return;
        }
        first = cache[first].first;
        last = cache[last].last;
    };
    range(xCache_, s.X1(), s.X2(), xFirst, xLast);
    range(yCache_, s.Y1(), s.Y2(), yFirst, yLast);
}

int APolygon::EdgeIndicesNear(const ARealSegment& s, ASortedBlock& indices) const {
    if (vertices_.Count() < 2) return indices.Count() > 0 ? 1 : 0;
    int xFirst, xLast, yFirst, yLast;
    CandidateRanges(s, xFirst, xLast, yFirst, yLast);
    // Edges listed in both ranges, each by the record of its lower end: walk
    // the shorter range and look the other position up.
    bool walkX = xLast - xFirst <= yLast - yFirst;
    const ASortedRecordBlock& walked = walkX ? xCache_ : yCache_;
    const std::vector<int>& otherPosition = walkX ? yStart_ : xStart_;
    int first = walkX ? xFirst : yFirst;
    int last = walkX ? xLast : yLast;
    int otherFirst = walkX ? yFirst : xFirst;
    int otherLast = walkX ? yLast : xLast;
    std::vector<std::int32_t> found;
    for (int i = first; i <= last; ++i) {
        int id = walked[i].tag;
        if (id >= 0) continue;
        int position = otherPosition[static_cast<std::size_t>(-id)];
        if (otherFirst <= position && position <= otherLast) found.push_back(-id);
    }
    std::sort(found.begin(), found.end());
    if (indices.Count() == 0) {
        indices.SetCapacity(static_cast<int>(found.size()) + 1);
        for (std::int32_t k : found) indices.InsertAt(k, -1);
    } else {
        for (std::int32_t k : found) indices.InsertSorted(k);
    }
    return indices.Count() > 0 ? 1 : 0;
}

void APolygon::SampleIndices(ASortedBlock& indices, double spacing) const {
    int n = vertices_.Count();
    indices.SetCount(0);
    if (n < 2) return;
    bool closed = IsClosed() != 0;
    double length = Length();
    double step = 10.0 * spacing;
    double steps = step > 0.0 ? std::trunc(length / step) : 0.0;
    // Guards against a step so small that the count leaves the int range.
    int c = steps > 1e6 ? 1000000 : static_cast<int>(steps);
    auto edgeLength = [this](int a, int b) {
        return std::sqrt(vertices_[a].SquaredDistance(vertices_[b]));
    };

    int start = 0;
    if (closed) {
        for (int i = 1; i < n; ++i) {
            if (vertices_[i].y > vertices_[start].y) start = i;
        }
    } else {
        double r = length / 2.0;
        int i = 0;
        while (r > 0.0 && i < n - 1) {
            r -= edgeLength(i, i + 1);
            ++i;
        }
        start = std::max(i - 1, 0);
    }
    indices.InsertAt(start, -1);
    int t = c - (c - 1) / 2 - 1;

    int o = start;
    for (int j = 0; j < t; ++j) {
        double r = step;
        do {
            int next = o + 1;
            if (next > n - 1) {
                if (!closed) break;
                next = 0;
            }
            r -= edgeLength(o, next);
            o = next;
        } while (r > 0.0);
        indices.InsertAt(o < 1 ? n - 2 : o - 1, -1);
    }
    o = start;
    for (int j = 0; j < t; ++j) {
        double r = step;
        do {
            int previous = o - 1;
            if (previous < 0) {
                if (!closed) break;
                previous = n - 2;
            }
            r -= edgeLength(o, previous);
            o = previous;
        } while (r > 0.0);
        indices.InsertAt(o, -1);
    }
}

// --- Angles ---

double APolygon::CosAngleAt(int i, int& flag) const {
    int n = vertices_.Count();
    int next;
    int previous;
    if (IsClosed() != 0) {
        next = i + 1 == n ? 0 : i + 1;
        previous = i == 0 ? n - 2 : i - 1;
    } else {
        next = i + 1;
        previous = i - 1;
    }
    const ARealPoint& v = vertices_[i];
    const ARealPoint& nv = vertices_[next];
    const ARealPoint& pv = vertices_[previous];
    double e = v.SquaredDistance(nv);
    double f = v.SquaredDistance(pv);
    double g = nv.SquaredDistance(pv);
    double cosine = e * f != 0.0 ? (e + f - g) / (2.0 * std::sqrt(e * f)) : -1.0;
    cosine = std::clamp(cosine, -1.0, 1.0);
    double side = pv.y * nv.x + (nv.y - pv.y) * v.x + (pv.x - nv.x) * v.y - nv.y * pv.x;
    flag = side < 0.0 ? 1 : 0;
    return cosine;
}

double APolygon::AngleAt(int i) const {
    int flag = 0;
    double a = std::acos(CosAngleAt(i, flag));
    return flag != 0 ? 2.0 * std::numbers::pi - a : a;
}

double APolygon::MaxCosineUnflagged() const {
    int n = vertices_.Count();
    bool closed = IsClosed() != 0;
    int first = closed ? 0 : 1;
    int last = closed ? n - 1 : n - 3;
    double best = -1.0;
    for (int i = first; i <= last; ++i) {
        int flag = 0;
        double c = CosAngleAt(i, flag);
        if (flag == 0 && c >= best) best = c;
    }
    return best;
}

double APolygon::AngleOfMaxCosine() const { return std::acos(MaxCosineUnflagged()); }

double APolygon::MinCosineFlaggedFirst(int& found) const {
    int n = vertices_.Count();
    bool closed = IsClosed() != 0;
    int first = closed ? 0 : 1;
    int last = closed ? n - 2 : n - 3;
    double best = 1.0;
    found = 0;
    for (int i = first; i <= last; ++i) {
        int flag = 0;
        double c = CosAngleAt(i, flag);
        if (flag != 0) {
            if (found == 0 || c <= best) best = c;
            found = 1;
        } else if (found == 0 && c <= best) {
            best = c;
        }
    }
    return best;
}

double APolygon::AngleOfMinCosine() const {
    int found = 0;
    double a = std::acos(MinCosineFlaggedFirst(found));
    return found != 0 ? 2.0 * std::numbers::pi - a : a;
}

// --- Streams ---

AStream& WritePolygon(AStream& stream, const APolygon& polygon) {
    int n = polygon.VertexCount();
    stream.WriteInt(n);
    for (int i = 0; i < n; ++i) {
        ARealPoint v = polygon.GetVertex(i);
        stream.WriteDouble(v.x).WriteDouble(v.y);
    }
    return stream;
}

AStream& ReadPolygon(AStream& stream, APolygon& polygon) {
    polygon.Clear();
    std::int32_t n = 0;
    stream.ReadCount(n);
    for (std::int32_t i = 0; i < n; ++i) {
        ARealPoint v;
        stream.ReadDouble(v.x).ReadDouble(v.y);
        // A vertex that is not a finite number is no place on the map: no
        // program writes one, and every measure of the polygon would go wrong.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            polygon.Clear();
            AStream::FailBadFormat();
        }
        polygon.AppendVertex(v);
    }
    return stream;
}
