// One parameter evaluated over 100 000 objects through the override values,
// as drawing and exports do: evaluated for every object, and with caching
// (every value precomputed in the objects' order, one sort, then a binary
// search per object).  Objects are keyed by their addresses, which come in
// no particular order.
#include "document/AOverrideValues.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AMathFunCx.h"
#include "expression/ExpressionValues.h"
#include "expression/XFunctionAware.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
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

struct Objects {
    Objects() {
        std::vector<std::int64_t> addresses(kObjects);
        std::mt19937_64 random(7);
        for (auto& address : addresses) address = static_cast<std::int64_t>(random() >> 16) & ~std::int64_t{15};
        keys = addresses;
        // A few objects carry an override.
        for (int i = 0; i < kObjects; i += 97) overridden.push_back(keys[static_cast<std::size_t>(i)]);
    }
    std::vector<std::int64_t> keys;
    std::vector<std::int64_t> overridden;
};

void Prepare(AOverrideValues& values, AExpression& parameter, const Objects& objects) {
    for (std::int64_t key : objects.overridden) values.SetValue(&parameter, 0, key, GeneralValue::Real(1.0));
}

void PlaceAt(AEvaluateContext& context, int i) {
    context.fX = (i % 1000) * 0.5 + 0.25;
    context.fY = (i / 1000) * 0.25 + 1.5;
}

void BM_EvaluatedForEveryObject(benchmark::State& state) {
    BuiltIns owner;
    AExpression parameter(&owner, nullptr);
    parameter.SetText(kFormula);
    Objects objects;
    AOverrideValues values;
    Prepare(values, parameter, objects);
    AEvaluateContext context(0, 0, 1);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kObjects; ++i) {
            PlaceAt(context, i);
            sum += RealOf(values.GetValue(&parameter, 0, objects.keys[static_cast<std::size_t>(i)], &context, 1));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_CachedPrecomputeSortLookUp(benchmark::State& state) {
    BuiltIns owner;
    AExpression parameter(&owner, nullptr);
    parameter.SetText(kFormula);
    Objects objects;
    AOverrideValues values;
    Prepare(values, parameter, objects);
    AEvaluateContext context(0, 0, 1);
    for (auto _ : state) {
        values.SetCaching(1);
        for (int i = 0; i < kObjects; ++i) {
            PlaceAt(context, i);
            values.PrecomputeValue(&parameter, 0, objects.keys[static_cast<std::size_t>(i)], &context);
        }
        values.SortCaches();
        double sum = 0.0;
        for (int i = 0; i < kObjects; ++i) {
            sum += RealOf(values.GetValue(&parameter, 0, objects.keys[static_cast<std::size_t>(i)], &context, 1));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Once filled, every later pass over the objects only looks values up.
void BM_CachedLookUpOnly(benchmark::State& state) {
    BuiltIns owner;
    AExpression parameter(&owner, nullptr);
    parameter.SetText(kFormula);
    Objects objects;
    AOverrideValues values;
    Prepare(values, parameter, objects);
    AEvaluateContext context(0, 0, 1);
    values.SetCaching(1);
    for (int i = 0; i < kObjects; ++i) {
        PlaceAt(context, i);
        values.PrecomputeValue(&parameter, 0, objects.keys[static_cast<std::size_t>(i)], &context);
    }
    values.SortCaches();
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kObjects; ++i) {
            sum += RealOf(values.GetValue(&parameter, 0, objects.keys[static_cast<std::size_t>(i)], &context, 1));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_EvaluatedForEveryObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedPrecomputeSortLookUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedLookUpOnly)->Unit(benchmark::kMillisecond);

}  // namespace
