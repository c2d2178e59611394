#include "plugins/polyport/RingNesting.h"

#include "geometry/Predicates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ringnesting {

namespace {

struct Box {
    double xmin = std::numeric_limits<double>::infinity();
    double ymin = std::numeric_limits<double>::infinity();
    double xmax = -std::numeric_limits<double>::infinity();
    double ymax = -std::numeric_limits<double>::infinity();
    // Of the ring, unsigned, in a type whose range holds the square of
    // every coordinate: a ring far smaller than the set's largest has an
    // area too small for a double, and would hold nothing and lie in
    // nothing.  Summed from the ring's first point, so that a small ring
    // at map coordinates keeps the digits of its own size.
    long double area = 0.0L;
    bool usable = false;
};

Box BoxOf(const std::vector<double>& ring) {
    Box box;
    const std::size_t n = ring.size() / 2;
    if (n < 4) return box;
    long double twice = 0.0L;
    const long double x0 = ring[0];
    const long double y0 = ring[1];
    for (std::size_t i = 0; i < n; ++i) {
        const double x = ring[2 * i];
        const double y = ring[2 * i + 1];
        if (!std::isfinite(x) || !std::isfinite(y)) return Box{};
        box.xmin = std::min(box.xmin, x);
        box.ymin = std::min(box.ymin, y);
        box.xmax = std::max(box.xmax, x);
        box.ymax = std::max(box.ymax, y);
        const std::size_t j = i + 1 < n ? i + 1 : 0;
        twice += (x - x0) * (ring[2 * j + 1] - y0) - (ring[2 * j] - x0) * (y - y0);
    }
    box.area = std::fabs(twice) / 2.0L;
    box.usable = box.area > 0.0L;
    return box;
}

// How far outside a ring's edge a point may lie and still be on it, for
// rings whose vertices a GIS tool rounded: the program's tolerance of a
// point on a polygon's edge, a millionth of the ring's width plus height.
double EdgeTolerance(const Box& box) { return geo::RelativeTolerance((box.xmax - box.xmin) + (box.ymax - box.ymin)); }

// The squared distance from (px, py) to the segment from (xi, yi) to (xj, yj).
double SquaredDistanceToSegment(double px, double py, double xi, double yi, double xj, double yj) {
    const double dx = xj - xi;
    const double dy = yj - yi;
    const double length = dx * dx + dy * dy;
    double t = length > 0.0 ? ((px - xi) * dx + (py - yi) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - (xi + t * dx);
    const double ey = py - (yi + t * dy);
    return ex * ex + ey * ey;
}

// Whether (px, py) lies within tol of an edge of the ring.
bool NearEdge(double px, double py, const std::vector<double>& ring, double tol) {
    const std::size_t n = ring.size() / 2;
    for (std::size_t j = n - 1, i = 0; i < n; j = i++) {
        if (SquaredDistanceToSegment(px, py, ring[2 * j], ring[2 * j + 1], ring[2 * i], ring[2 * i + 1]) < tol * tol) {
            return true;
        }
    }
    return false;
}

// -1 outside, 0 on the edge, 1 inside (even-odd rule), decided exactly;
// closed or not, the ring's last point joins its first.
int Where(double px, double py, const std::vector<double>& ring) {
    struct Point {
        double x;
        double y;
    };
    const std::size_t n = ring.size() / 2;
    if (n == 0) return -1;
    return geo::PointInRingSign(
        n + 1, [&](std::size_t i) { return Point{ring[2 * (i % n)], ring[2 * (i % n) + 1]}; }, px, py);
}

// Whether `outer` holds `inner`; with Contact::kRounded a point outside
// lies on the edge when it is within the edge tolerance, measured on
// `weighedOuter` (the outer ring at a scale where squared distances are
// finite) and `weighedInner`.
bool Holds(const std::vector<double>& outer, const std::vector<double>& inner, Contact contact,
           const std::vector<double>& weighedOuter, const Box& weighedBox, const std::vector<double>& weighedInner) {
    bool strictly = false;
    for (std::size_t i = 0; i + 1 < inner.size(); i += 2) {
        const int where = Where(inner[i], inner[i + 1], outer);
        if (where < 0 && (contact == Contact::kExact ||
                          !NearEdge(weighedInner[i], weighedInner[i + 1], weighedOuter, EdgeTolerance(weighedBox)))) {
            return false;
        }
        strictly = strictly || where > 0;
    }
    return strictly;
}

// Parents of the rings, with `weighed` the same rings at a scale where
// areas, squared distances and products of two coordinates are finite
// numbers (which of them holds which is decided on the rings themselves).
std::vector<std::int64_t> ParentsOf(const std::vector<std::vector<double>>& rings,
                                    const std::vector<std::vector<double>>& weighed, Contact contact) {
    const std::size_t count = rings.size();
    std::vector<std::int64_t> parents(count, -1);
    std::vector<Box> boxes(count);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i) {
        boxes[i] = BoxOf(weighed[i]);
        if (boxes[i].usable) order.push_back(i);
    }
    // By left edge, a larger ring first where the edges meet: a ring that
    // holds another comes before it.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (boxes[a].xmin != boxes[b].xmin) return boxes[a].xmin < boxes[b].xmin;
        return boxes[a].area > boxes[b].area;
    });
    std::vector<std::size_t> active;  // rings met whose right edge may still hold later ones
    std::vector<std::size_t> candidates;
    for (const std::size_t r : order) {
        const Box& b = boxes[r];
        candidates.clear();
        std::size_t kept = 0;
        for (const std::size_t c : active) {
            if (boxes[c].xmax < b.xmin) continue;
            active[kept++] = c;
            const Box& o = boxes[c];
            if (o.xmax >= b.xmax && o.ymin <= b.ymin && o.ymax >= b.ymax && o.area > b.area) candidates.push_back(c);
        }
        active.resize(kept);
        // The smallest ring that holds it.
        std::sort(candidates.begin(), candidates.end(),
                  [&](std::size_t a, std::size_t c) { return boxes[a].area < boxes[c].area; });
        for (const std::size_t c : candidates) {
            if (Holds(rings[c], rings[r], contact, weighed[c], boxes[c], weighed[r])) {
                parents[r] = static_cast<std::int64_t>(c);
                break;
            }
        }
        active.push_back(r);
    }
    return parents;
}

}  // namespace

std::vector<std::int64_t> Parents(const std::vector<std::vector<double>>& rings, Contact contact) {
    // Coordinates far from 1 (a set at 1e200) make areas and squared
    // distances overflow or vanish: the rings are weighed at a scale that
    // brings the largest coordinate near 1.  A power of two changes no
    // digit of a coordinate, so which ring is the larger stays as it was.
    double largest = 0.0;
    for (const std::vector<double>& ring : rings) {
        for (const double v : ring) {
            if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
        }
    }
    constexpr double kModerate = 0x1p500;
    if (largest <= kModerate && (largest == 0.0 || largest >= 1.0 / kModerate)) return ParentsOf(rings, rings, contact);
    const int exponent = std::ilogb(largest);
    std::vector<std::vector<double>> scaled(rings);
    for (std::vector<double>& ring : scaled) {
        for (double& v : ring) v = std::scalbn(v, -exponent);
    }
    return ParentsOf(rings, scaled, contact);
}

std::vector<std::int32_t> Depths(const std::vector<std::int64_t>& parents) {
    std::vector<std::int32_t> depths(parents.size(), -1);
    for (std::size_t i = 0; i < parents.size(); ++i) {
        // Up the chain to a ring whose depth is known, then down again.
        std::vector<std::size_t> chain;
        std::size_t at = i;
        while (depths[at] < 0 && parents[at] >= 0 && chain.size() <= parents.size()) {
            chain.push_back(at);
            at = static_cast<std::size_t>(parents[at]);
        }
        if (depths[at] < 0) depths[at] = 0;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            depths[*it] = depths[static_cast<std::size_t>(parents[*it])] + 1;
        }
    }
    return depths;
}

bool IsClosedRing(const double* xy, std::size_t points) {
    if (points < 4 || xy[0] != xy[2 * points - 2] || xy[1] != xy[2 * points - 1]) return false;
    // Keys of rings are sorted: no coordinate may be NaN.
    return std::all_of(xy, xy + 2 * points, [](double v) { return std::isfinite(v); });
}

bool RingKey::operator<(const RingKey& o) const {
    if (vertices != o.vertices) return vertices < o.vertices;
    if (x != o.x) return x < o.x;
    return y < o.y;
}

RingKey KeyOf(const double* xy, std::size_t points) {
    RingKey key;
    key.vertices = points - 1;
    key.x = xy[0];
    key.y = xy[1];
    for (std::size_t i = 1; i < key.vertices; ++i) {
        const double x = xy[2 * i], y = xy[2 * i + 1];
        if (x < key.x || (x == key.x && y < key.y)) {
            key.x = x;
            key.y = y;
        }
    }
    return key;
}

bool SameRing(const double* a, std::size_t aPoints, const double* b, std::size_t bPoints) {
    if (!IsClosedRing(a, aPoints) || !IsClosedRing(b, bPoints) || aPoints != bPoints) return false;
    // Distinct vertices: the closing one repeats the first.
    const std::size_t n = aPoints - 1;
    auto same = [&](std::size_t i, std::size_t j) { return a[2 * i] == b[2 * j] && a[2 * i + 1] == b[2 * j + 1]; };
    for (std::size_t start = 0; start < n; ++start) {
        if (!same(0, start)) continue;
        bool forward = true;
        bool backward = true;
        for (std::size_t i = 1; i < n && (forward || backward); ++i) {
            forward = forward && same(i, (start + i) % n);
            backward = backward && same(i, (start + n - i) % n);
        }
        if (forward || backward) return true;
    }
    return false;
}

std::vector<std::size_t> SameRingGroups(const std::vector<std::vector<double>>& rings) {
    std::vector<std::size_t> first(rings.size());
    std::vector<std::pair<RingKey, std::size_t>> keyed;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        first[i] = i;
        const std::size_t points = rings[i].size() / 2;
        if (IsClosedRing(rings[i].data(), points)) keyed.emplace_back(KeyOf(rings[i].data(), points), i);
    }
    std::sort(keyed.begin(), keyed.end());
    // Within a run of equal keys (in index order) each ring joins the group
    // of the first earlier ring it equals.
    for (std::size_t run = 0; run < keyed.size();) {
        std::size_t end = run + 1;
        while (end < keyed.size() && keyed[end].first == keyed[run].first) ++end;
        for (std::size_t i = run + 1; i < end; ++i) {
            const std::size_t ring = keyed[i].second;
            for (std::size_t j = run; j < i; ++j) {
                const std::size_t other = keyed[j].second;
                if (first[other] == other && SameRing(rings[other].data(), rings[other].size() / 2,
                                                      rings[ring].data(), rings[ring].size() / 2)) {
                    first[ring] = other;
                    break;
                }
            }
        }
        run = end;
    }
    return first;
}

}  // namespace ringnesting
