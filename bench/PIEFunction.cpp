// A plug-in function called through an expression: the sample plug-in's
// SampleTwice(X()) evaluated at 1 000 000 positions, one position at a time,
// beside the same expression on the built-in Abs(X()).  The plug-in is
// loaded from a plug-in folder of its own, as at start-up.
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AMathFunCx.h"
#include "expression/ExpressionValues.h"
#include "expression/XFunctionAware.h"
#include "expression/XPlugInHost.h"
#include "shell/APIEFunCx.h"
#include "shell/APIEManager.h"
#include "shell/APlugInHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kCalls = 1000000;

// The sample plug-in loaded once for the process.
APIEManager& SampleManager() {
    static APIEManager* manager = [] {
        const auto folder = std::filesystem::temp_directory_path() / "velmo-bench-pies";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VELMO_BINARY_DIR) + "/tests/plugins/sample.pie", folder / "sample.pie",
                                   std::filesystem::copy_options::overwrite_existing);
        auto* loaded = new APIEManager;
        loaded->LoadPIEs(folder.string());
        loaded->RemoveCollidingPIEs();
        static APlugInHost host(*loaded);
        XPlugInHost::Install(&host);
        return loaded;
    }();
    return *manager;
}

class Owner : public XFunctionAware {
public:
    Owner() {
        AddFunctionContext(new AMathFunCx(nullptr));
        AddFunctionContext(new APIEFunCx(nullptr, ""));
    }
};

void Evaluate(benchmark::State& state, const char* formula, double expected) {
    SampleManager();
    Owner owner;
    AExpression expression(&owner, nullptr);
    expression.SetText(formula);
    AEvaluateContext context(0.0, 0.0, 1);
    GeneralValue result;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kCalls; ++i) {
            context.fX = i % 1000;
            expression.Evaluate(context, result);
            sum += expr::RealOf(result);
        }
        if (sum != expected) state.SkipWithError("wrong sum");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// 1000 runs of 0 ... 999: twice their sum, and their sum.
void BM_PlugInFunction(benchmark::State& state) { Evaluate(state, "SampleTwice(X())", 2.0 * 499500.0 * 1000.0); }
void BM_BuiltInFunction(benchmark::State& state) { Evaluate(state, "Abs(X())", 499500.0 * 1000.0); }

BENCHMARK(BM_PlugInFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltInFunction)->Unit(benchmark::kMillisecond);

}  // namespace
