// The edges of a polygon binned by their y ranges: the polygon's y extent is
// cut into about as many bands as it has edges, and every edge is listed in
// each band its y range meets.  Built in a few linear passes over the
// vertices into two flat arrays (no allocation per edge); a horizontal ray,
// a point's tolerance band or an edge's box then looks at the few edges of
// one or two bands.  Serves point classification and the search for edge
// pairs of two polygons that may meet.
//
// Only for vertices whose coordinates are all finite: with a coordinate that
// is not, Build answers false and the callers keep to the sorted edge caches.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/ARealPoint.h"

class AEdgeBins {
public:
    // Bins the edges of the n vertices (edge k from vertex k - 1 to vertex
    // k), whose bounds are given; false, and nothing binned, when n < 2 or a
    // bound is not finite.
    bool Build(const ARealPoint* v, int n, double ymin, double ymax);
    void Clear();

    // The band of y (clamped to the bins); monotone in y.
    int BinOf(double y) const {
        double b = (y - ymin_) * scale_;
        if (!(b > 0.0)) return 0;
        return b >= top_ ? bins_ - 1 : static_cast<int>(b);
    }

    // Calls visit(k) once for every edge k listed in a band that [lo, hi]
    // meets: every edge whose y range meets [lo, hi] among them.  Edges come
    // band by band, in increasing order within each band.
    template <class Visit>
    void ForEachEdgeNear(const ARealPoint* v, double lo, double hi, Visit&& visit) const {
        int b0 = BinOf(lo);
        int b1 = BinOf(hi);
        const std::int32_t* edges = edges_.data();
        for (int b = b0; b <= b1; ++b) {
            const std::int32_t* end = edges + starts_[static_cast<std::size_t>(b) + 1];
            for (const std::int32_t* e = edges + starts_[static_cast<std::size_t>(b)]; e < end; ++e) {
                std::int32_t k = *e;
                // Listed in an earlier band of the range too: seen there.
                if (b > b0) {
                    double y = v[k - 1].y < v[k].y ? v[k - 1].y : v[k].y;
                    if (BinOf(y) < b) continue;
                }
                visit(k);
            }
        }
    }

private:
    double ymin_ = 0.0;
    double scale_ = 0.0;
    double top_ = 0.0;
    int bins_ = 0;
    std::vector<std::int32_t> starts_;  // By band: where its edges begin; one more at the end.
    std::vector<std::int32_t> edges_;   // Edge numbers, band after band.
};
