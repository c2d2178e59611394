// The value of an information layer's parameter at 1 000 000 positions over
// 1 000 and 10 000 contours, by each interpretation method.  The contours are
// squares on a grid, every fourth holding a smaller square and every tenth a
// point beside it; each carries a value of its own, and the positions are
// spread over the grid and a margin around it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/GeneralValue.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

namespace {

constexpr int kPositions = 1000000;

APolygon Square(double x, double y, double size) {
    return APolygon{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

struct Fixture {
    explicit Fixture(int contours) {
        AExpression* parameter = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
        parameter->SetText("1");
        AGraphicContourFamily& family = layer->EnsureContourFamily();
        const int side = static_cast<int>(std::ceil(std::sqrt(contours / 1.35)));
        int made = 0;
        auto add = [&](const APolygon& polygon) {
            AGraphicContour* contour = family.NewContour(polygon);
            family.AddLayerContour(nullptr, contour, false);
            family.SetContourValue(parameter, contour, GeneralValue::Real(made % 97));
            ++made;
        };
        for (int i = 0; made < contours; ++i) {
            const double x = 10.0 * (i % side);
            const double y = 10.0 * (i / side);
            add(Square(x, y, 8));
            if (i % 4 == 0 && made < contours) add(Square(x + 2, y + 2, 3));
            if (i % 10 == 0 && made < contours) add(APolygon{{x + 6.5, y + 6.5}});
        }
        family.ContourChanged(nullptr);
        extent = 10.0 * side;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> spread(-0.1 * extent, 1.1 * extent);
        for (int i = 0; i < kPositions; ++i) positions.emplace_back(spread(random), spread(random));
    }
    ~Fixture() { layer->DeleteParameterExpressions(); }

    ALayerManager manager;
    std::unique_ptr<AContourLayer> layer{new AContourLayer(nullptr, nullptr, {}, "Information", &manager)};
    std::vector<ARealPoint> positions;
    double extent = 0.0;
};

void BM_EvaluateAt(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    fixture.layer->GetLayerInfo().SetInterpretationMethod(static_cast<std::int32_t>(state.range(1)));
    AEvaluateContext context(0.0, 0.0, 1);
    GeneralValue value;
    double sum = 0.0;
    for (auto _ : state) {
        for (const ARealPoint& p : fixture.positions) {
            context.fX = p.x;
            context.fY = p.y;
            fixture.layer->EvaluateAt(value, context);
            sum += value.RealValue();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
// Methods: 0 nearest, 1 exact, 2 interpolate.
BENCHMARK(BM_EvaluateAt)
    ->ArgNames({"contours", "method"})
    ->ArgsProduct({{1000, 10000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
