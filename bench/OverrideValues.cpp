// One parameter evaluated over 100 000 objects through the override values,
// as drawing and exports do: evaluated for every object, and with caching
// (every value precomputed in the objects' order, one sort, then a binary
// search per object).  Objects are keyed by their addresses, which come in
// no particular order.
#include "document/layers/AOverrideValues.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AMathFunCx.h"
#include "expression/ExpressionValues.h"
#include "expression/XFunctionAware.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace expr;

namespace {

constexpr int kObjects = 100000;
constexpr const char* kFormula = "Sqrt(Power(X(), 2) + Power(Y(), 2)) + Abs(Sin(X()))";

class BuiltIns : public XFunctionAware {
public:
    BuiltIns() { AddFunctionContext(new AMathFunCx(nullptr)); }
};

// The objects, keyed by addresses that come in no particular order, a few of
// them overridden, and the parameter.
struct Setup {
    Setup() : parameter(&owner, nullptr) {
        parameter.SetText(kFormula);
        std::mt19937_64 random(7);
        keys.resize(kObjects);
        for (auto& key : keys) key = static_cast<std::int64_t>(random() >> 16) & ~std::int64_t{15};
        for (int i = 0; i < kObjects; i += 97) {
            values.SetValue(&parameter, 0, keys[static_cast<std::size_t>(i)], GeneralValue::Real(1.0));
        }
    }

    void PlaceAt(int i) {
        context.fX = (i % 1000) * 0.5 + 0.25;
        context.fY = (i / 1000) * 0.25 + 1.5;
    }

    // Every value into the cache in the objects' order, then one sort.
    void Precompute() {
        values.SetCaching(1);
        for (int i = 0; i < kObjects; ++i) {
            PlaceAt(i);
            values.PrecomputeValue(&parameter, 0, keys[static_cast<std::size_t>(i)], &context);
        }
        values.SortCaches();
    }

    // The value of every object, through the cache while caching.
    double ValueOfEach() {
        double sum = 0.0;
        for (int i = 0; i < kObjects; ++i) {
            PlaceAt(i);
            sum += RealOf(values.GetValue(&parameter, 0, keys[static_cast<std::size_t>(i)], &context, 1));
        }
        return sum;
    }

    BuiltIns owner;
    AExpression parameter;
    std::vector<std::int64_t> keys;
    AOverrideValues values;
    AEvaluateContext context{0, 0, 1};
};

void BM_EvaluatedForEveryObject(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) benchmark::DoNotOptimize(setup.ValueOfEach());
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_CachedPrecomputeSortLookUp(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        setup.Precompute();
        benchmark::DoNotOptimize(setup.ValueOfEach());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Once filled, every later pass over the objects only looks values up.
void BM_CachedLookUpOnly(benchmark::State& state) {
    Setup setup;
    setup.Precompute();
    for (auto _ : state) benchmark::DoNotOptimize(setup.ValueOfEach());
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_EvaluatedForEveryObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedPrecomputeSortLookUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedLookUpOnly)->Unit(benchmark::kMillisecond);

}  // namespace
