// The value of an information layer's parameter at 1 000 000 positions, by
// each interpretation method, on one thread and on every core, over two
// kinds of map:
// - a lattice of 1 000 or 10 000 contours: squares, every fourth holding a
//   smaller square and every tenth a point beside it, each with a value of
//   its own;
// - a realistic map: 200 irregular polygons of 1 000 vertices each at map
//   coordinates (x ~ 500 000, y ~ 5 700 000), 160 side by side and 40 of
//   them inside others.
// The positions are spread over the map and a margin around it.
//
// BM_InnermostContour finds the innermost contour holding each position
// (the lookup under the exact method); where GEOS is installed,
// BM_GeosInnermostContour answers the same question on the same data with an
// STRtree of prepared geometries (covers, so that a point on a boundary
// counts as inside, as ours does), the innermost being the covering one of
// least area.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/GeneralValue.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

#ifdef VELMO_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

constexpr int kPositions = 1000000;
constexpr int kLattice = 0;
constexpr int kMap = 1;
// The map's polygons: side by side, and inside others.
constexpr int kMapOutlines = 160;
constexpr int kMapInner = 40;
constexpr int kMapVertices = 1000;

APolygon Square(double x, double y, double size) {
    return APolygon{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

// A closed counter-clockwise polygon of the given corners around the centre,
// its radius waving irregularly, like a digitised outline.
APolygon Outline(ARealPoint centre, double radius, int corners, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    const double phase = 2 * std::numbers::pi * unit(random);
    const int waves = 3 + static_cast<int>(unit(random) * 6);
    APolygon p(corners + 1);
    for (int i = 0; i < corners; ++i) {
        const double a = (i + 0.8 * unit(random)) * 2 * std::numbers::pi / corners;
        const double r = radius * (1 + 0.2 * std::sin(waves * a + phase) + 0.01 * unit(random));
        p.AppendVertex({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    p.AppendVertex(p.GetVertex(0));
    return p;
}

struct Fixture {
    Fixture(int layout, int contours) {
        AExpression* parameter = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
        parameter->SetText("1");
        AGraphicContourFamily& family = layer->EnsureContourFamily();
        int made = 0;
        auto add = [&](const APolygon& polygon) {
            AGraphicContour* contour = family.NewContour(polygon);
            family.AddLayerContour(nullptr, contour, false);
            family.SetContourValue(parameter, contour, GeneralValue::Real(made % 97));
            polygons.push_back(polygon);
            ++made;
        };
        ARealPoint origin(0, 0);
        if (layout == kLattice) {
            const int side = static_cast<int>(std::ceil(std::sqrt(contours / 1.35)));
            for (int i = 0; made < contours; ++i) {
                const double x = 10.0 * (i % side);
                const double y = 10.0 * (i / side);
                add(Square(x, y, 8));
                if (i % 4 == 0 && made < contours) add(Square(x + 2, y + 2, 3));
                if (i % 10 == 0 && made < contours) add(APolygon{{x + 6.5, y + 6.5}});
            }
            extent = 10.0 * side;
        } else {
            // 16 by 10 cells of 2 km at map coordinates; every fourth outline
            // holds a smaller one.
            origin = ARealPoint(500000, 5700000);
            std::mt19937 random(5);
            for (int i = 0; i < kMapOutlines; ++i) {
                const ARealPoint centre(origin.x + 2000.0 * (i % 16) + 1000, origin.y + 2000.0 * (i / 16) + 1000);
                add(Outline(centre, 780, kMapVertices, random));
                if (i % 4 == 0) add(Outline({centre.x + 60, centre.y - 40}, 330, kMapVertices, random));
            }
            static_assert(kMapOutlines / 4 == kMapInner);
            extent = 32000.0;
        }
        family.ContourChanged(nullptr);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> spread(-0.1 * extent, 1.1 * extent);
        positions.reserve(kPositions);
        for (int i = 0; i < kPositions; ++i) {
            positions.emplace_back(origin.x + spread(random), origin.y + spread(random));
        }
    }
    ~Fixture() { layer->DeleteParameterExpressions(); }

    ALayerManager manager;
    std::unique_ptr<AContourLayer> layer{new AContourLayer(nullptr, nullptr, {}, "Information", &manager)};
    std::vector<APolygon> polygons;
    std::vector<ARealPoint> positions;
    double extent = 0.0;
};

// One fixture per layout and size for the whole run.
Fixture& FixtureFor(int layout, int contours) {
    static std::map<std::pair<int, int>, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture>& fixture = fixtures[{layout, contours}];
    if (!fixture) fixture = std::make_unique<Fixture>(layout, contours);
    return *fixture;
}

double Number(const GeneralValue& value) {
    return value.Type() == valuetype::kInteger ? value.IntegerValue() : value.RealValue();
}

// Layouts and sizes: the lattice of 1 000 and 10 000 contours, the map.
const std::vector<std::vector<std::int64_t>> kLayouts = {{kLattice, 1000}, {kLattice, 10000}, {kMap, 200}};

// All positions at once (EvaluateAtPositions).  Methods: 0 nearest,
// 1 exact, 2 interpolate; threads 1 or 0 (every core).
void BM_EvaluateAt(benchmark::State& state) {
    Fixture& fixture = FixtureFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    fixture.layer->GetLayerInfo().SetInterpretationMethod(static_cast<std::int32_t>(state.range(2)));
    const int threads = static_cast<int>(state.range(3));
    AEvaluateContext context(0.0, 0.0, 1);
    std::vector<GeneralValue> values(fixture.positions.size());
    AExpression* parameter = fixture.layer->GetParameterExpression(ALayer::kLayerParameters, 0);
    double sum = 0.0;
    for (auto _ : state) {
        fixture.layer->EvaluateAtPositions(fixture.positions, values, context, parameter, threads);
        for (const GeneralValue& value : values) sum += Number(value);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_EvaluateAt)
    ->ArgNames({"map", "contours", "method", "threads"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const auto& layout : kLayouts) {
            for (std::int64_t method : {0, 1, 2}) {
                for (std::int64_t threads : {1, 0}) b->Args({layout[0], layout[1], method, threads});
            }
        }
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// One position at a time (EvaluateAt), as a caller without arrays does.
void BM_EvaluateAtOneByOne(benchmark::State& state) {
    Fixture& fixture = FixtureFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    fixture.layer->GetLayerInfo().SetInterpretationMethod(static_cast<std::int32_t>(state.range(2)));
    AEvaluateContext context(0.0, 0.0, 1);
    GeneralValue value;
    double sum = 0.0;
    for (auto _ : state) {
        for (const ARealPoint& p : fixture.positions) {
            context.fX = p.x;
            context.fY = p.y;
            fixture.layer->EvaluateAt(value, context);
            sum += Number(value);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_EvaluateAtOneByOne)
    ->ArgNames({"map", "contours", "method"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const auto& layout : kLayouts) {
            for (std::int64_t method : {0, 1}) b->Args({layout[0], layout[1], method});
        }
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The innermost contour holding each position, one thread.
void BM_InnermostContour(benchmark::State& state) {
    Fixture& fixture = FixtureFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    AGraphicContourFamily& family = fixture.layer->EnsureContourFamily();
    family.PrepareLookups();
    std::size_t found = 0;
    for (auto _ : state) {
        for (const ARealPoint& p : fixture.positions) found += family.ContourAt(p, true) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_InnermostContour)
    ->ArgNames({"map", "contours"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const auto& layout : kLayouts) b->Args(layout);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#ifdef VELMO_HAVE_GEOS

// The fixture's contours as GEOS geometries, prepared, in an STRtree.
class GeosIndex {
public:
    explicit GeosIndex(const Fixture& fixture) : handle_(GEOS_init_r()), tree_(GEOSSTRtree_create_r(handle_, 10)) {
        for (const APolygon& polygon : fixture.polygons) {
            GEOSGeometry* geometry = Geometry(polygon);
            double area = 0.0;
            GEOSArea_r(handle_, geometry, &area);
            entries_.push_back({geometry, GEOSPrepare_r(handle_, geometry), area});
        }
        for (Entry& entry : entries_) GEOSSTRtree_insert_r(handle_, tree_, entry.geometry, &entry);
        // The tree is built at its first query, before the timing.
        Innermost(ARealPoint(0, 0));
    }
    ~GeosIndex() {
        GEOSSTRtree_destroy_r(handle_, tree_);
        for (Entry& entry : entries_) {
            GEOSPreparedGeom_destroy_r(handle_, entry.prepared);
            GEOSGeom_destroy_r(handle_, entry.geometry);
        }
        GEOS_finish_r(handle_);
    }
    GeosIndex(const GeosIndex&) = delete;
    GeosIndex& operator=(const GeosIndex&) = delete;

    // The covering contour of least area, or null.
    const void* Innermost(const ARealPoint& p) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(handle_, 1, 2);
        GEOSCoordSeq_setXY_r(handle_, sequence, 0, p.x, p.y);
        GEOSGeometry* point = GEOSGeom_createPoint_r(handle_, sequence);
        Query query{this, point, nullptr};
        GEOSSTRtree_query_r(handle_, tree_, point, &Visit, &query);
        GEOSGeom_destroy_r(handle_, point);
        return query.best;
    }

private:
    struct Entry {
        GEOSGeometry* geometry;
        const GEOSPreparedGeometry* prepared;
        double area;
    };
    struct Query {
        GeosIndex* index;
        GEOSGeometry* point;
        const Entry* best;
    };
    static void Visit(void* item, void* data) {
        auto* query = static_cast<Query*>(data);
        const auto* entry = static_cast<const Entry*>(item);
        if (query->best != nullptr && entry->area >= query->best->area) return;
        if (GEOSPreparedCovers_r(query->index->handle_, entry->prepared, query->point) == 1) query->best = entry;
    }
    GEOSGeometry* Geometry(const APolygon& p) const {
        const auto n = static_cast<unsigned>(p.VertexCount());
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(handle_, n, 2);
        for (unsigned i = 0; i < n; ++i) {
            const ARealPoint v = p.GetVertex(static_cast<int>(i));
            GEOSCoordSeq_setXY_r(handle_, sequence, i, v.x, v.y);
        }
        if (n == 1) return GEOSGeom_createPoint_r(handle_, sequence);
        return GEOSGeom_createPolygon_r(handle_, GEOSGeom_createLinearRing_r(handle_, sequence), nullptr, 0);
    }

    GEOSContextHandle_t handle_;
    GEOSSTRtree* tree_;
    std::vector<Entry> entries_;
};

void BM_GeosInnermostContour(benchmark::State& state) {
    Fixture& fixture = FixtureFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    GeosIndex index(fixture);
    std::size_t found = 0;
    for (auto _ : state) {
        for (const ARealPoint& p : fixture.positions) found += index.Innermost(p) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_GeosInnermostContour)
    ->ArgNames({"map", "contours"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const auto& layout : kLayouts) b->Args(layout);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#endif

}  // namespace
