// Polygon caches, point classification and intersection areas on large
// star-shaped polygons with a wavy outline, like a digitised contour, near
// the origin and at map coordinates (x ~ 500 000, y ~ 5 700 000).  Where
// GEOS is installed, its prepared geometries and overlay run beside ours on
// the same data: compare BM_ClassifyPoint with BM_GeosPreparedContains,
// BM_Prepare with BM_GeosPrepare and BM_IntersectionArea with the faster of
// BM_GeosIntersectionArea and BM_GeosBoundaryInsideArea, of the same
// arguments (vertices, 1 at map coordinates).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/APolygon.h"

#ifdef VELMO_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

constexpr double kRadius = 5000;  // a 10 km outline

ARealPoint Centre(bool mapCoordinates) {
    return mapCoordinates ? ARealPoint(500000, 5700000) : ARealPoint(0, 0);
}

// A closed counter-clockwise star of the given number of corners around the
// centre, its radius waving seven times round.
APolygon Star(int corners, ARealPoint centre, unsigned seed, double phase) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    APolygon p(corners + 1);
    for (int i = 0; i < corners; ++i) {
        double a = (i + 0.9 * unit(random)) * 2 * std::numbers::pi / corners;
        double r = kRadius * (1 + 0.3 * std::sin(7 * a + phase) + 0.001 * unit(random));
        p.AppendVertex({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    p.AppendVertex(p.GetVertex(0));
    return p;
}

// The pair whose common area is measured: the star and another one, waving
// out of step and moved by a third of the radius.
APolygon FirstOfPair(int corners, bool map) { return Star(corners, Centre(map), 1, 0.0); }
APolygon SecondOfPair(int corners, bool map) {
    ARealPoint c = Centre(map);
    return Star(corners, {c.x + 0.3 * kRadius, c.y + 0.2 * kRadius}, 2, 1.0);
}

std::vector<ARealPoint> QueryPoints(bool map) {
    std::mt19937 random(2);
    std::uniform_real_distribution<double> offset(-1.4 * kRadius, 1.4 * kRadius);
    ARealPoint c = Centre(map);
    std::vector<ARealPoint> points(4096);
    for (ARealPoint& p : points) p = {c.x + offset(random), c.y + offset(random)};
    return points;
}

// The sizes compared with GEOS: 1 000 and 100 000 vertices, near the origin
// (0) and at map coordinates (1).
void Sizes(benchmark::internal::Benchmark* b) {
    for (int corners : {1000, 100000}) {
        for (int map : {0, 1}) b->Args({corners, map});
    }
}

void BM_BuildEdgeCaches(benchmark::State& state) {
    APolygon star = Star(static_cast<int>(state.range(0)), Centre(false), 1, 0.0);
    for (auto _ : state) {
        APolygon copy(star);
        benchmark::DoNotOptimize(copy.Bounds());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildEdgeCaches)->Range(1 << 10, 1 << 17)->Complexity();

void BM_ClassifyPoint(benchmark::State& state) {
    bool map = state.range(1) != 0;
    APolygon star = FirstOfPair(static_cast<int>(state.range(0)), map);
    star.EnsureCaches(APolygon::kEdgeCaches | APolygon::kClosedCache);
    std::vector<ARealPoint> points = QueryPoints(map);
    std::size_t i = 0;
    int inside = 0;
    for (auto _ : state) {
        inside += star.ClassifyPoint(points[i]) == APolygon::kInside ? 1 : 0;
        i = (i + 1) % points.size();
    }
    benchmark::DoNotOptimize(inside);
}
BENCHMARK(BM_ClassifyPoint)->Apply(Sizes);

// Preparing for point queries: the caches dropped (by setting a vertex to
// itself), then one point classified, which builds what the queries use.
// Compare with BM_GeosPrepare of the same arguments.
void BM_Prepare(benchmark::State& state) {
    bool map = state.range(1) != 0;
    APolygon star = FirstOfPair(static_cast<int>(state.range(0)), map);
    std::vector<ARealPoint> points = QueryPoints(map);
    std::size_t i = 0;
    int inside = 0;
    for (auto _ : state) {
        star.SetVertex(0, star.GetVertex(0));
        inside += star.ClassifyPoint(points[i]) == APolygon::kInside ? 1 : 0;
        i = (i + 1) % points.size();
    }
    benchmark::DoNotOptimize(inside);
}
BENCHMARK(BM_Prepare)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_IntersectionArea(benchmark::State& state) {
    bool map = state.range(1) != 0;
    int corners = static_cast<int>(state.range(0));
    APolygon a = FirstOfPair(corners, map);
    APolygon b = SecondOfPair(corners, map);
    double area = 0.0;
    for (auto _ : state) {
        // Fresh copies: a caller meets each pair once, caches not built.
        APolygon p(a);
        APolygon q(b);
        area = p.IntersectionArea(q);
        benchmark::DoNotOptimize(area);
    }
    state.counters["area"] = area;
}
BENCHMARK(BM_IntersectionArea)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_IsSimple(benchmark::State& state) {
    APolygon star = Star(static_cast<int>(state.range(0)), Centre(false), 1, 0.0);
    for (auto _ : state) benchmark::DoNotOptimize(star.IsSimple());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsSimple)->Range(1 << 10, 1 << 15)->Complexity();

#ifdef VELMO_HAVE_GEOS

// One GEOS context for the whole run; geometries are freed by their owners.
class Geos {
public:
    Geos() : handle_(GEOS_init_r()) {}
    ~Geos() {
        for (GEOSGeometry* p : points_) GEOSGeom_destroy_r(handle_, p);
        GEOS_finish_r(handle_);
    }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;
    GEOSContextHandle_t Handle() const { return handle_; }

    GEOSGeometry* Polygon(const APolygon& p) const {
        auto n = static_cast<unsigned>(p.VertexCount());
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(handle_, n, 2);
        for (unsigned i = 0; i < n; ++i) {
            ARealPoint v = p.GetVertex(static_cast<int>(i));
            GEOSCoordSeq_setXY_r(handle_, sequence, i, v.x, v.y);
        }
        GEOSGeometry* ring = GEOSGeom_createLinearRing_r(handle_, sequence);
        return GEOSGeom_createPolygon_r(handle_, ring, nullptr, 0);
    }

    // The query points as GEOS points, freed with the context.
    const std::vector<GEOSGeometry*>& Points(bool map) {
        for (const ARealPoint& p : QueryPoints(map)) points_.push_back(GEOSGeom_createPointFromXY_r(handle_, p.x, p.y));
        return points_;
    }

private:
    GEOSContextHandle_t handle_;
    std::vector<GEOSGeometry*> points_;
};

void BM_GeosPreparedContains(benchmark::State& state) {
    bool map = state.range(1) != 0;
    Geos geos;
    GEOSContextHandle_t h = geos.Handle();
    APolygon star = FirstOfPair(static_cast<int>(state.range(0)), map);
    GEOSGeometry* polygon = geos.Polygon(star);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
    const std::vector<GEOSGeometry*>& points = geos.Points(map);
    // The same answers as ours on these points, away from the boundary.
    star.EnsureCaches(APolygon::kEdgeCaches | APolygon::kClosedCache);
    std::vector<ARealPoint> queries = QueryPoints(map);
    for (std::size_t i = 0; i < points.size(); ++i) {
        bool ours = star.ClassifyPoint(queries[i]) == APolygon::kInside;
        bool theirs = GEOSPreparedContains_r(h, prepared, points[i]) == 1;
        if (ours != theirs) {
            state.SkipWithError("GEOS and the polygon kernel disagree");
            break;
        }
    }
    std::size_t i = 0;
    int inside = 0;
    for (auto _ : state) {
        inside += GEOSPreparedContains_r(h, prepared, points[i]) == 1 ? 1 : 0;
        i = (i + 1) % points.size();
    }
    benchmark::DoNotOptimize(inside);
    GEOSPreparedGeom_destroy_r(h, prepared);
    GEOSGeom_destroy_r(h, polygon);
}
BENCHMARK(BM_GeosPreparedContains)->Apply(Sizes);

// GEOS prepares lazily: the first query builds its index of the edges.
void BM_GeosPrepare(benchmark::State& state) {
    bool map = state.range(1) != 0;
    Geos geos;
    GEOSContextHandle_t h = geos.Handle();
    APolygon star = FirstOfPair(static_cast<int>(state.range(0)), map);
    GEOSGeometry* polygon = geos.Polygon(star);
    const std::vector<GEOSGeometry*>& points = geos.Points(map);
    std::size_t i = 0;
    int inside = 0;
    for (auto _ : state) {
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
        inside += GEOSPreparedContains_r(h, prepared, points[i]) == 1 ? 1 : 0;
        GEOSPreparedGeom_destroy_r(h, prepared);
        i = (i + 1) % points.size();
    }
    benchmark::DoNotOptimize(inside);
    GEOSGeom_destroy_r(h, polygon);
}
BENCHMARK(BM_GeosPrepare)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_GeosIntersectionArea(benchmark::State& state) {
    bool map = state.range(1) != 0;
    int corners = static_cast<int>(state.range(0));
    Geos geos;
    GEOSContextHandle_t h = geos.Handle();
    APolygon a = FirstOfPair(corners, map);
    APolygon b = SecondOfPair(corners, map);
    GEOSGeometry* ga = geos.Polygon(a);
    GEOSGeometry* gb = geos.Polygon(b);
    double area = 0.0;
    for (auto _ : state) {
        GEOSGeometry* common = GEOSIntersection_r(h, ga, gb);
        GEOSArea_r(h, common, &area);
        GEOSGeom_destroy_r(h, common);
        benchmark::DoNotOptimize(area);
    }
    state.counters["area"] = area;
    double ours = a.IntersectionArea(b);
    if (std::fabs(ours - area) > 1e-9 * area) state.SkipWithError("the areas differ");
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
}
BENCHMARK(BM_GeosIntersectionArea)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The sum of (x dy - y dx) / 2 over the lines of a GEOS result, about o.
double GreenSum(GEOSContextHandle_t h, const GEOSGeometry* lines, double ox, double oy) {
    double sum = 0.0;
    const int parts = GEOSGetNumGeometries_r(h, lines);
    for (int g = 0; g < parts; ++g) {
        const GEOSGeometry* line = GEOSGetGeometryN_r(h, lines, g);
        if (GEOSGeomTypeId_r(h, line) != GEOS_LINESTRING) continue;
        const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(h, line);
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(h, sequence, &size);
        double px = 0.0, py = 0.0;
        for (unsigned i = 0; i < size; ++i) {
            double x = 0.0, y = 0.0;
            GEOSCoordSeq_getXY_r(h, sequence, i, &x, &y);
            x -= ox;
            y -= oy;
            if (i > 0) sum += px * y - py * x;
            px = x;
            py = y;
        }
    }
    return sum / 2.0;
}

// The area alone, the way ours finds it, with GEOS doing the overlay: the
// part of each boundary inside the other polygon (GEOS keeps the lines'
// direction), summed by Green's theorem; no polygon of the intersection is
// built.
void BM_GeosBoundaryInsideArea(benchmark::State& state) {
    bool map = state.range(1) != 0;
    int corners = static_cast<int>(state.range(0));
    Geos geos;
    GEOSContextHandle_t h = geos.Handle();
    APolygon a = FirstOfPair(corners, map);
    APolygon b = SecondOfPair(corners, map);
    GEOSGeometry* ga = geos.Polygon(a);
    GEOSGeometry* gb = geos.Polygon(b);
    const ARealPoint o = a.GetVertex(0);
    double area = 0.0;
    for (auto _ : state) {
        GEOSGeometry* inB = GEOSIntersection_r(h, GEOSGetExteriorRing_r(h, ga), gb);
        GEOSGeometry* inA = GEOSIntersection_r(h, GEOSGetExteriorRing_r(h, gb), ga);
        area = GreenSum(h, inB, o.x, o.y) + GreenSum(h, inA, o.x, o.y);
        GEOSGeom_destroy_r(h, inB);
        GEOSGeom_destroy_r(h, inA);
        benchmark::DoNotOptimize(area);
    }
    state.counters["area"] = area;
    double ours = a.IntersectionArea(b);
    if (std::fabs(ours - area) > 1e-9 * std::fabs(area)) state.SkipWithError("the areas differ");
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
}
BENCHMARK(BM_GeosBoundaryInsideArea)->Apply(Sizes)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
