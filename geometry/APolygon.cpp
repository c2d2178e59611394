#include "geometry/APolygon.h"
#include "geometry/Predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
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

// Sorts edge-end records whose keys are all numbers by (key, id), given as
// the caches are filled (the two ends of edge 1, of edge 2, ...).  They are
// laid out in order of id first; one stable counting pass then distributes
// them over as many buckets as there are records, by where their keys lie
// between the smallest and the largest, and the buckets, mostly of one or
// two records, are finished by insertion (a comparison sort for the rare
// crowded bucket).  About linear in the count, where a comparison sort
// spent most of the time of a whole intersection on building the caches.
// One sorter serves both caches of a polygon with the same storage.
class EdgeEndSorter {
public:
    explicit EdgeEndSorter(int m)
        : count_(static_cast<std::size_t>(std::max(m, 0))),
          items_(new Item[count_ + 1]),
          sorted_(new Item[count_ + 1]),
          ends_(new std::uint32_t[count_ + 1]) {}

    void Sort(AEdgeEndRecord* records) {
        std::size_t count = count_;
        if (count < 2) return;
        std::size_t edges = count / 2;
        // Record 2(i - 1) holds -i and record 2(i - 1) + 1 holds +i; laid out
        // by the rank of their ids.
        Item* items = items_.get();
        double lo = records[0].key;
        double hi = lo;
        for (std::size_t i = 0; i < edges; ++i) {
            double a = records[2 * i].key;
            double b = records[2 * i + 1].key;
            items[edges - 1 - i] = {a, static_cast<std::uint32_t>(edges - 1 - i)};
            items[edges + i] = {b, static_cast<std::uint32_t>(edges + i)};
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
        double span = hi - lo;
        double scale = span > 0.0 ? static_cast<double>(count) / span : 0.0;
        if (!std::isfinite(span) || !std::isfinite(scale)) {
            // Infinite keys, or a span too wide or too narrow for a double:
            // no buckets.
            FinishBucket(items, items + count);
        } else if (span > 0.0) {
            // Monotone in the key, from 0 to the count.
            double top = static_cast<double>(count - 1);
            auto bucketOf = [&](const Item& item) {
                double b = (item.key - lo) * scale;
                return b >= top ? count - 1 : static_cast<std::size_t>(b);
            };
            // ends[b] counts, then (after the scatter) ends, bucket b.
            std::uint32_t* ends = ends_.get();
            std::fill(ends, ends + count, 0u);
            for (std::size_t i = 0; i < count; ++i) ++ends[bucketOf(items[i])];
            std::uint32_t sum = 0;
            for (std::size_t b = 0; b < count; ++b) {
                std::uint32_t size = ends[b];
                ends[b] = sum;
                sum += size;
            }
            Item* sorted = sorted_.get();
            for (std::size_t i = 0; i < count; ++i) sorted[ends[bucketOf(items[i])]++] = items[i];
            std::uint32_t begin = 0;
            for (std::size_t b = 0; b < count; ++b) {
                FinishBucket(sorted + begin, sorted + ends[b]);
                begin = ends[b];
            }
            std::swap(items_, sorted_);
            items = items_.get();
        }
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t rank = items[i].order;
            auto id = rank < edges ? -static_cast<std::int32_t>(edges - rank)
                                   : static_cast<std::int32_t>(rank - edges + 1);
            records[i] = {items[i].key, id, 0, 0};
        }
    }

private:
    struct Item {
        double key;
        std::uint32_t order;  // the rank of the record's id: -e ... -1, 1 ... e
    };

    static bool Before(const Item& a, const Item& b) {
        return a.key < b.key || (a.key == b.key && a.order < b.order);
    }

    static void FinishBucket(Item* first, Item* last) {
        if (last - first > 16) {
            std::sort(first, last, Before);
            return;
        }
        for (Item* k = first + 1; k < last; ++k) {
            Item moving = *k;
            Item* at = k;
            while (at > first && Before(moving, at[-1])) {
                *at = at[-1];
                --at;
            }
            *at = moving;
        }
    }

    std::size_t count_;
    std::unique_ptr<Item[]> items_;
    std::unique_ptr<Item[]> sorted_;
    std::unique_ptr<std::uint32_t[]> ends_;
};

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
    // Room for one more than the records, so that setting the count does
    // not grow the arrays again.
    xCache_.SetCapacity(std::max(m, n) + 1);
    yCache_.SetCapacity(std::max(m, n) + 1);
    xCache_.SetCount(m);
    yCache_.SetCount(m);
    AEdgeEndRecord* xs = xCache_.Data();
    AEdgeEndRecord* ys = yCache_.Data();
    bool numbers = true;
    for (int i = 1; i < n; ++i) {
        const ARealPoint& a = vertices_[i - 1];
        const ARealPoint& b = vertices_[i];
        std::size_t at = 2 * static_cast<std::size_t>(i - 1);
        bool xUp = a.x <= b.x;
        xs[at] = {xUp ? a.x : b.x, -i, 0, 0};
        xs[at + 1] = {xUp ? b.x : a.x, i, 0, 0};
        bool yUp = a.y <= b.y;
        ys[at] = {yUp ? a.y : b.y, -i, 0, 0};
        ys[at + 1] = {yUp ? b.y : a.y, i, 0, 0};
        numbers = numbers && !std::isnan(a.x) && !std::isnan(a.y) && !std::isnan(b.x) &&
                  !std::isnan(b.y);
    }
    if (numbers) {
        EdgeEndSorter sorter(m);
        sorter.Sort(xs);
        sorter.Sort(ys);
    } else {
        // A key that is not a number equals every key: the array's own sort
        // stays in bounds with such an order.
        xCache_.Sort();
        yCache_.Sort();
    }
    xStart_.assign(static_cast<std::size_t>(std::max(n, 1)), -1);
    yStart_.assign(static_cast<std::size_t>(std::max(n, 1)), -1);
    yTop_.assign(static_cast<std::size_t>(std::max(n, 1)), 0.0);
    for (int i = 0; i < m; ++i) {
        if (xs[i].tag < 0) xStart_[static_cast<std::size_t>(-xs[i].tag)] = i;
        if (ys[i].tag < 0) {
            yStart_[static_cast<std::size_t>(-ys[i].tag)] = i;
        } else {
            yTop_[static_cast<std::size_t>(ys[i].tag)] = ys[i].key;
        }
    }
    ComputeCovers(xCache_, std::max(n - 1, 0));
    ComputeCovers(yCache_, std::max(n - 1, 0));
    // Keys that are not numbers leave the caches out of plain order: no
    // sample then, and the searches take the whole caches.
    xSample_.clear();
    ySample_.clear();
    for (int i = 0; numbers && i < m; i += kSampleStep) {
        xSample_.push_back(xs[i].key);
        ySample_.push_back(ys[i].key);
    }
}

bool APolygon::PlainBounds() const {
    if ((cacheFlags_ & kPlainBoundsCache) == 0) {
        int n = vertices_.Count();
        const ARealPoint* v = vertices_.Data();
        double xmin = n > 0 ? v[0].x : 0.0;
        double xmax = xmin;
        double ymin = n > 0 ? v[0].y : 0.0;
        double ymax = ymin;
        bool finite = true;
        for (int i = 0; i < n; ++i) {
            double x = v[i].x;
            double y = v[i].y;
            // Comparisons with a value that is not finite fail, or make the
            // extent infinite: both caught below.
            finite = finite && x - x == 0.0 && y - y == 0.0;
            xmin = x < xmin ? x : xmin;
            xmax = x > xmax ? x : xmax;
            ymin = y < ymin ? y : ymin;
            ymax = y > ymax ? y : ymax;
        }
        plainBounds_[0] = xmin;
        plainBounds_[1] = ymin;
        plainBounds_[2] = xmax;
        plainBounds_[3] = ymax;
        finite_ = finite;
        cacheFlags_ |= kPlainBoundsCache;
    }
    return finite_;
}

const AEdgeBins* APolygon::EdgeBins() const {
    if ((cacheFlags_ & kEdgeBinsCache) == 0) {
        if (PlainBounds() && vertices_.Count() >= 2) {
            if (!bins_) bins_ = std::make_unique<AEdgeBins>();
            if (!bins_->Build(vertices_.Data(), vertices_.Count(), plainBounds_[1], plainBounds_[3])) bins_.reset();
        } else {
            bins_.reset();
        }
        cacheFlags_ |= kEdgeBinsCache;
    }
    return bins_.get();
}

void APolygon::BoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) const {
    int n = vertices_.Count();
    if (n >= 6) {
        // The first and last keys of the sorted caches are the smallest and
        // largest coordinates: a plain pass gives them without the caches.
        if ((cacheFlags_ & kEdgeCaches) == 0 && PlainBounds()) {
            xmin = plainBounds_[0];
            ymin = plainBounds_[1];
            xmax = plainBounds_[2];
            ymax = plainBounds_[3];
            return;
        }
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
    // Measured from vertex 0, which takes in the closing edge from the last
    // vertex back to the first even when the ring closes only within the
    // tolerance, and keeps the products small at map coordinates.
    const ARealPoint o = vertices_[0];
    double sum = 0.0;
    for (int i = 2; i < vertices_.Count(); ++i) {
        const ARealPoint a = vertices_[i - 1] - o;
        const ARealPoint b = vertices_[i] - o;
        sum += a.x * b.y - a.y * b.x;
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

namespace {

// The sum of values of one sign, smallest first.
double SumBySize(std::vector<double>& terms) {
    std::sort(terms.begin(), terms.end());
    double sum = 0.0;
    for (double t : terms) sum += t;
    return sum;
}

// The sign of the area of the first `corners` vertices as a ring, the
// products taken from `origin`.
int AreaSignFrom(const ARealPointBlock& vertices, const ARealPoint& origin, int corners) {
    std::vector<double> positive;
    std::vector<double> negative;
    for (int i = 0; i < corners; ++i) {
        const ARealPoint a = vertices[i] - origin;
        const ARealPoint b = vertices[i + 1 == corners ? 0 : i + 1] - origin;
        const double term = a.x * b.y - a.y * b.x;
        if (term > 0.0) positive.push_back(term);
        if (term < 0.0) negative.push_back(-term);
    }
    const double up = SumBySize(positive);
    const double down = SumBySize(negative);
    return up > down ? 1 : (up < down ? -1 : 0);
}

}  // namespace

int APolygon::IsCounterClockwise() const {
    int n = vertices_.Count();
    if (n < 3) return 0;
    // The turn at the leftmost corner (the lowest of several leftmost
    // vertices, so that it is a corner and not a straight vertex of a
    // vertical edge), taken between the nearest neighbours that differ from
    // it (doubled vertices have no direction) and, past a spike, the first
    // ones that are not in line with it.  A last vertex that repeats the
    // first is skipped by the wrap; one that only comes near it (a polygon
    // closed within the tolerance) is a corner of its own, or the polygon
    // and its reverse could both seem to run clockwise.
    int corners = vertices_[n - 1] == vertices_[0] ? n - 1 : n;
    int k = 0;
    for (int i = 1; i < corners; ++i) {
        const ARealPoint& v = vertices_[i];
        const ARealPoint& best = vertices_[k];
        if (v.x < best.x || (v.x == best.x && v.y < best.y)) k = i;
    }
    const ARealPoint vk = vertices_[k];
    auto previous = [corners](int i) { return i == 0 ? corners - 1 : i - 1; };
    auto next = [corners](int i) { return i + 1 >= corners ? 0 : i + 1; };
    int p = previous(k);
    int q = next(k);
    for (int steps = 0; steps < corners && vertices_[p] == vk; ++steps) p = previous(p);
    for (int steps = 0; steps < corners && vertices_[q] == vk; ++steps) q = next(q);
    // The sign of (p - k) x (q - k): negative when the path turns left.
    auto turnAt = [&](int a, int b) {
        const ARealPoint& va = vertices_[a];
        const ARealPoint& vb = vertices_[b];
        return geo::OrientationSign(vk.x, vk.y, va.x, va.y, vb.x, vb.y);
    };
    int turn = turnAt(p, q);
    // Both neighbours on one ray from the corner (a spike there): the sign
    // of the area, summed so that the reverse polygon gets exactly the
    // opposite sign (the positive and the negative terms apart, each in
    // order of size), so that a polygon and its reverse never both seem to
    // run one way.
    if (turn == 0) turn = -AreaSignFrom(vertices_, vk, corners);
    for (int steps = 0; steps < corners && turn == 0; ++steps) {
        q = next(q);
        if (q == k) break;
        turn = turnAt(p, q);
    }
    return turn < 0 ? 1 : 0;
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
    EnsureCaches(kEdgeCaches);
    if (xCache_.Count() == 0) {
        xFirst = yFirst = 0;
        xLast = yLast = -1;
        return;
    }
    // Every test of an edge against the segment applies the relative
    // tolerance of the edge (at most that of the polygon's width plus
    // height) or of the segment, so the band of both bounds the edges that
    // can answer.
    double xmin = xCache_[0].key;
    double xmax = xCache_.Last().key;
    double ymin = yCache_[0].key;
    double ymax = yCache_.Last().key;
    double length = (xmax - xmin) + (ymax - ymin) + std::fabs(s.Dx()) + std::fabs(s.Dy());
    double magnitude = std::max({std::fabs(xmin), std::fabs(xmax), std::fabs(ymin),
                                 std::fabs(ymax), std::fabs(s.X1()), std::fabs(s.X2()),
                                 std::fabs(s.Y1()), std::fabs(s.Y2())});
    double margin = geo::CandidateMargin(length, magnitude);
    CacheRange(xCache_, xSample_, s.X1(), s.X2(), margin, xFirst, xLast);
    CacheRange(yCache_, ySample_, s.Y1(), s.Y2(), margin, yFirst, yLast);
}

void APolygon::CacheRange(const ASortedRecordBlock& cache, const std::vector<double>& sample,
                          double a, double b, double margin, int& first, int& last) {
    int m = cache.Count();
    if (m == 0) {
        first = 0;
        last = -1;
        return;
    }
    double lo = std::min(a, b) - margin;
    double hi = std::max(a, b) + margin;
    // The position after the last record not above (key, 0) in the order
    // of the cache, by a search without branches to mispredict; the upper
    // end is sought in steps doubling from the lower one, as it mostly lies
    // close by.
    const AEdgeEndRecord* records = cache.Data();
    auto notAbove = [](const AEdgeEndRecord& r, double key) {
        return r.key < key || (r.key == key && r.tag <= 0);
    };
    auto upperBound = [&](int from, int to, double key) {
        const AEdgeEndRecord* base = records + from;
        int length = to - from;
        if (length <= 0) return from;
        while (length > 1) {
            int half = length / 2;
            base = notAbove(base[half], key) ? base + half : base;
            length -= half;
        }
        return static_cast<int>(base - records) + (notAbove(*base, key) ? 1 : 0);
    };
    // The records up to the last sampled one below lo lie below it, those
    // from the first sampled one above it above: the search needs only the
    // block between (all of it when a key is not a number).
    auto sampleBlock = [&](double key, int& from, int& to) {
        auto lower = std::lower_bound(sample.begin(), sample.end(), key);
        auto upper = std::upper_bound(lower, sample.end(), key);
        from = std::clamp(static_cast<int>(lower - sample.begin()) - 1, 0, m) * kSampleStep;
        to = upper == sample.end() ? m : static_cast<int>(upper - sample.begin()) * kSampleStep;
        from = std::min(from, m);
        to = std::clamp(to, from, m);
    };
    int from = 0;
    int to = m;
    if (static_cast<int>(sample.size()) == (m + kSampleStep - 1) / kSampleStep && !std::isnan(lo)) {
        sampleBlock(lo, from, to);
    }
    first = upperBound(from, to, lo);
    int step = 1;
    int bound = first;
    while (bound < m && notAbove(records[bound], hi)) {
        bound = std::min(m, first + step);
        step *= 2;
    }
    last = upperBound(std::max(first, bound - step / 4), bound, hi) + 1;
    if (first > 0) first -= 1;
    if (first < 0 || first > m - 1) first = m - 1;
    if (last < 0 || last > m - 1) last = m - 1;
    first = cache[first].first;
    last = cache[last].last;
}

int APolygon::EdgeIndicesNear(const ARealSegment& s, ASortedBlock& indices) const {
    if (vertices_.Count() < 2) return indices.Count() > 0 ? 1 : 0;
    std::vector<std::int32_t> found;
    if (const AEdgeBins* bins = EdgeBins()) {
        // The edges whose intervals meet the segment's box grown by the
        // band of the candidate ranges, from the bins: those ranges hold
        // them all, and the others they hold meet nothing a test accepts.
        double xmin = plainBounds_[0];
        double ymin = plainBounds_[1];
        double xmax = plainBounds_[2];
        double ymax = plainBounds_[3];
        double length = (xmax - xmin) + (ymax - ymin) + std::fabs(s.Dx()) + std::fabs(s.Dy());
        double magnitude = std::max({std::fabs(xmin), std::fabs(xmax), std::fabs(ymin),
                                     std::fabs(ymax), std::fabs(s.X1()), std::fabs(s.X2()),
                                     std::fabs(s.Y1()), std::fabs(s.Y2())});
        double margin = geo::CandidateMargin(length, magnitude);
        double xlo = std::min(s.X1(), s.X2()) - margin;
        double xhi = std::max(s.X1(), s.X2()) + margin;
        double ylo = std::min(s.Y1(), s.Y2()) - margin;
        double yhi = std::max(s.Y1(), s.Y2()) + margin;
        const ARealPoint* v = vertices_.Data();
        bins->ForEachEdgeNear(v, ylo, yhi, [&](int k) {
            const ARealPoint& a = v[k - 1];
            const ARealPoint& b = v[k];
            if (std::min(a.x, b.x) <= xhi && std::max(a.x, b.x) >= xlo &&
                std::min(a.y, b.y) <= yhi && std::max(a.y, b.y) >= ylo) {
                found.push_back(k);
            }
        });
    } else {
        CollectNearEdges(s, found);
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

void APolygon::CollectNearEdges(const ARealSegment& s, std::vector<std::int32_t>& found) const {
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
    for (int i = first; i <= last; ++i) {
        int id = walked[i].tag;
        if (id >= 0) continue;
        int position = otherPosition[static_cast<std::size_t>(-id)];
        if (otherFirst <= position && position <= otherLast) found.push_back(-id);
    }
}

void APolygon::SampleIndices(ASortedBlock& indices, double spacing) const {
    int n = vertices_.Count();
    indices.SetCount(0);
    if (n < 2) return;
    bool closed = IsClosed() != 0;
    double length = Length();
    double step = 10.0 * spacing;
    // A vertex that is not a finite number makes the length infinite or not
    // a number: nothing can be measured along it, so only the start vertex
    // is listed.
    double steps = step > 0.0 && std::isfinite(length) ? std::trunc(length / step) : 0.0;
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
        WriteFiniteRealPoint(stream, v);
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
