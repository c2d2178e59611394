// The scattered data container: storing random points with 1 % exact
// duplicates (duplicate removal, triangulation, sliver test, hand-over to
// the layer's topology), reading a scattered data text of a million points,
// and the container's evaluation at a million positions.  With CGAL
// installed, its Delaunay triangulation of the same points runs beside the
// store, and beside the evaluation the same method done with CGAL's k-d
// tree: the values of the 10 nearest points weighted by their inverse
// squared distances.
#include <benchmark/benchmark.h>

#if VELMO_BENCH_WITH_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Orthogonal_k_neighbor_search.h>
#include <CGAL/Search_traits_2.h>
#include <CGAL/Search_traits_adapter.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/property_map.h>
#include <boost/iterator/zip_iterator.hpp>
#include <boost/tuple/tuple.hpp>
#endif

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "bench/HeadlessProject.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XOverlaySource.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/ATextNumberReader.h"
#include "geometry/ATopologyHandler.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/AScatteredDataCont.h"

namespace {

// A layer with a topology of its own, where the data layer will stand.
class TopologyLayer : public ALayer, public XOverlaySource {
public:
    using ALayer::ALayer;
    void BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject*) override {
        xs.Clear();
        ys.Clear();
    }
    XTopologyHandler* GetTopologyHandler() override { return &topology_; }
    void GetParameterValuesAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                              std::vector<double>& values) override {
        LayerParameterValuesAt(name, xs, ys, values);
    }

private:
    ATopologyHandler topology_;
};

ALayer* MakeTopologyLayer(ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new TopologyLayer(next, parent, ALocalPoint{}, type, manager);
}

// The project and its layer, made once.
ALayer& DataLayer() {
    static std::unique_ptr<AMeshDocument> document = benchsupport::NewHeadlessProject();
    static ALayer* layer = [] {
        static ALayerTypeInfo kind{.factory = &MakeTopologyLayer,
                                   .displayName = "Bench Data",
                                   .roles = {.overlaySource = &layerrole::Of<TopologyLayer, XOverlaySource>},
                                   .parameters = true};
        RegisterLayerType("BenchData", &kind);
        return document->GetLayerManager()->AddLayer("Data", "BenchData", nullptr);
    }();
    return *layer;
}

struct Points {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> values;
};

// n points uniform in the unit square, one in a hundred repeating an
// earlier point exactly; the value is x + 2y.
Points RandomPoints(std::int32_t n, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    auto unit = [&engine] { return static_cast<double>(engine() >> 11) * 0x1.0p-53; };
    Points p;
    for (std::int32_t i = 0; i < n; ++i) {
        if (i % 100 == 99) {
            const std::size_t earlier = engine() % p.x.size();
            p.x.push_back(p.x[earlier]);
            p.y.push_back(p.y[earlier]);
        } else {
            p.x.push_back(unit());
            p.y.push_back(unit());
        }
        p.values.push_back(p.x.back() + 2.0 * p.y.back());
    }
    return p;
}

void SetScatteredData(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const Points p = RandomPoints(n, 65);
    ALayer& layer = DataLayer();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> x = p.x;
        std::vector<double> y = p.y;
        auto container = std::make_unique<AScatteredDataCont>();
        state.ResumeTiming();
        const double* columns[] = {p.values.data()};
        container->SetScatteredData(&layer, n, x.data(), y.data(), 1, nullptr, columns, nullptr);
        benchmark::DoNotOptimize(container->CountTriangles());
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(SetScatteredData)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scattered data text of the points: "N 1", then "x y value" lines.
std::string ScatteredText(const Points& p) {
    std::string text = std::to_string(p.x.size()) + " 1\n";
    char line[96];
    for (std::size_t i = 0; i < p.x.size(); ++i) {
        const int length = std::snprintf(line, sizeof line, "%.10f %.10f %.10f\n", p.x[i], p.y[i], p.values[i]);
        text.append(line, static_cast<std::size_t>(length));
    }
    return text;
}

// The whole import of the text: reading, then the store above.
void ImportScatteredText(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const std::string text = ScatteredText(RandomPoints(n, 66));
    ALayer& layer = DataLayer();
    for (auto _ : state) {
        std::istringstream in(text);
        auto container = std::make_unique<AScatteredDataCont>();
        ADataImportInfo info;
        ARealRect bounds(0.0, 0.0, -1.0, -1.0);
        if (container->ImportText(in, &layer, &info, bounds, nullptr) == nullptr) state.SkipWithError("refused");
        benchmark::DoNotOptimize(container->CountPoints());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ImportScatteredText)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reading alone: the same text's numbers, line by line, as the import
// takes them before it stores.
void ReadScatteredNumbers(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const std::string text = ScatteredText(RandomPoints(n, 66));
    for (auto _ : state) {
        std::istringstream in(text);
        ATextNumberReader reader(in);
        std::int32_t count = 0;
        std::int32_t parameters = 0;
        reader.SkipComments();
        if (!reader.Integer(count) || !reader.Integer(parameters)) state.SkipWithError("no header");
        reader.SkipLine();
        std::vector<double> numbers;
        numbers.reserve(3 * static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            double x = 0.0, y = 0.0, v = 0.0;
            if (!reader.Real(x) || !reader.Real(y) || !reader.Real(v)) state.SkipWithError("unreadable");
            numbers.insert(numbers.end(), {x, y, v});
            reader.SkipLine();
        }
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ReadScatteredNumbers)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Positions spread over the unit square.
std::vector<ARealPoint> Positions(std::int32_t n) {
    std::mt19937_64 engine(67);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<ARealPoint> positions;
    for (std::int32_t i = 0; i < n; ++i) positions.emplace_back(unit(engine), unit(engine));
    return positions;
}

// The container's value (its built-in interpolation) at a million positions
// over the points.
void Evaluate(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    Points p = RandomPoints(n, 68);
    ALayer& layer = DataLayer();
    AScatteredDataCont container;
    const double* columns[] = {p.values.data()};
    container.SetScatteredData(&layer, n, p.x.data(), p.y.data(), 1, nullptr, columns, nullptr);
    const std::vector<ARealPoint> positions = Positions(1000000);
    AEvaluateContext context(0.0, 0.0, 1);
    context.SetLayer(&layer);
    context.SetParameterExpression(layer.GetParameterExpression(ALayer::kAllParameters, 0));
    for (auto _ : state) {
        double sum = 0.0;
        for (const ARealPoint& at : positions) {
            context.fX = at.x;
            context.fY = at.y;
            sum += container.Evaluate(context);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
}
BENCHMARK(Evaluate)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

#if VELMO_BENCH_WITH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Triangulation = CGAL::Delaunay_triangulation_2<Kernel>;

// CGAL's Delaunay triangulation of the same points (duplicates included;
// CGAL keeps one of each).
void TriangulateCgal(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const Points p = RandomPoints(n, 65);
    std::vector<Kernel::Point_2> points;
    points.reserve(p.x.size());
    for (std::size_t i = 0; i < p.x.size(); ++i) points.emplace_back(p.x[i], p.y[i]);
    for (auto _ : state) {
        Triangulation triangulation(points.begin(), points.end());
        benchmark::DoNotOptimize(triangulation.number_of_faces());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(TriangulateCgal)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The built-in interpolation of a data layer's values done with CGAL's k-d
// tree over the same points: the 10 nearest points of each position, their
// values weighted by the inverse squared distance, a point at the position
// giving its own value.  The tree is built before the timing, as the
// container's interpolator is, and holds the points themselves, each with
// its index (CGAL's own way of attaching data to the points it searches;
// a map from indices to points measured a few per cent slower).
void InverseDistanceKdTreeCgal(benchmark::State& state) {
    using Base = CGAL::Search_traits_2<CGAL::Simple_cartesian<double>>;
    using Point = Base::Point_d;
    using PointAndIndex = boost::tuple<Point, std::size_t>;
    using Traits =
        CGAL::Search_traits_adapter<PointAndIndex, CGAL::Nth_of_tuple_property_map<0, PointAndIndex>, Base>;
    using Search = CGAL::Orthogonal_k_neighbor_search<Traits>;
    constexpr unsigned kNearest = 10;
    const auto n = static_cast<std::int32_t>(state.range(0));
    const Points p = RandomPoints(n, 68);
    std::vector<Point> points;
    for (std::size_t i = 0; i < p.x.size(); ++i) points.emplace_back(p.x[i], p.y[i]);
    std::vector<std::size_t> indices(points.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    Search::Tree tree(boost::make_zip_iterator(boost::make_tuple(points.begin(), indices.begin())),
                      boost::make_zip_iterator(boost::make_tuple(points.end(), indices.end())));
    tree.build();
    const std::vector<ARealPoint> positions = Positions(1000000);
    for (auto _ : state) {
        double sum = 0.0;
        for (const ARealPoint& at : positions) {
            const Search search(tree, Point(at.x, at.y), kNearest);
            double weighted = 0.0;
            double weights = 0.0;
            for (const auto& [found, d2] : search) {
                const std::size_t index = boost::get<1>(found);
                if (d2 == 0.0) {
                    weighted = p.values[index];
                    weights = 1.0;
                    break;
                }
                weighted += p.values[index] / d2;
                weights += 1.0 / d2;
            }
            sum += weighted / weights;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
}
BENCHMARK(InverseDistanceKdTreeCgal)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
