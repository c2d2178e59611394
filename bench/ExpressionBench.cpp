// Evaluation speed of parsed expressions at 1 000 000 different positions:
// one position at a time (Evaluate, and EvaluateReal into a plain double) and all positions at once
// (EvaluatePositions, into values and into plain doubles), beside muParser, a bytecode evaluator of arithmetic
// formulas, on the same positions (its single Eval and its bulk Eval), and
// beside the formula written in C++.
//
// Beside them, the calls that reach the program's own contexts: a layer
// parameter's name in a formula against the same formula with the
// parameter's value written as a literal, and a plug-in function against a
// built-in one.
//
// muParser's bulk mode runs on OpenMP threads; run the benchmark with
// OMP_NUM_THREADS=1 to compare one thread with one thread.
//
// One position at a time, each value is kept with DoNotOptimize rather than
// added to a sum: a sum that lives across the call goes through memory, and
// that chain (a store, its load and an add, about nine cycles) would bound
// a small formula on either side, whatever the evaluation costs.
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AFunctionContext.h"
#include "expression/AMathFunCx.h"
#include "expression/ExpressionValues.h"
#include "expression/XFunctionAware.h"
#include "expression/XPlugInHost.h"
#include "geometry/ARealPoint.h"
#include "shell/APIEFunCx.h"
#include "shell/APIEManager.h"
#include "shell/APlugInHost.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#if VELMO_HAVE_MUPARSER
#include <muParser.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace expr;

namespace {

constexpr int kPositions = 1000000;

// The three formulas: a trivial one, a short one with a call, and one of 18
// operators with one call.
const char* const kFormulas[] = {
    "x + 1",
    "x * 2.5 + Dist(x, y) - (y - 1) / 3",
    "x * 1.5 + y * 2 - (x - y) / 4 + Dist(x, y) * 0.5 - x * y / 7 + (x + 2) * (y - 3) - 1.25 * x + y",
};

double Native(int formula, double x, double y) {
    switch (formula) {
    case 0: return x + 1;
    case 1: return x * 2.5 + std::hypot(x, y) - (y - 1) / 3;
    default:
        return x * 1.5 + y * 2 - (x - y) / 4 + std::hypot(x, y) * 0.5 - x * y / 7 + (x + 2) * (y - 3) - 1.25 * x + y;
    }
}

const std::vector<ARealPoint>& Positions() {
    static const std::vector<ARealPoint> positions = [] {
        std::vector<ARealPoint> p(kPositions);
        for (int i = 0; i < kPositions; ++i) p[static_cast<std::size_t>(i)] = {(i % 1000) * 0.5, (i / 1000) * 0.25 + 1.5};
        return p;
    }();
    return positions;
}

// Knows the position names x and y, read straight from the context, and the
// call Dist(a, b).
class PositionContext : public AFunctionContext {
public:
    AFunctionContext* FindFunction(const std::string& name, ParseNodeBlock& arguments, std::int32_t callKind,
                                   std::int32_t, void** descriptor, ADataHandler** resultHandler,
                                   std::int32_t* resultType, std::string&) override {
        std::intptr_t which = 0;
        if (callKind == kBareName && name == "x") which = 1;
        if (callKind == kBareName && name == "y") which = 2;
        if (callKind == kRoundCall && name == "Dist" && arguments.Count() == 2) which = 3;
        if (which == 0) return nullptr;
        *descriptor = reinterpret_cast<void*>(which);
        *resultHandler = RealHandler();
        *resultType = 48;
        return this;
    }

    void CallFunction(const std::string&, GeneralValueList& args, void* descriptor, AEvaluateContext& cx,
                      GeneralValue& result) override {
        switch (reinterpret_cast<std::intptr_t>(descriptor)) {
        case 1: SetReal(result, cx.fX); break;
        case 2: SetReal(result, cx.fY); break;
        default: SetReal(result, std::hypot(RealOf(args[0]), RealOf(args[1]))); break;
        }
    }

    int HasRealCall(void* descriptor) override { return reinterpret_cast<std::intptr_t>(descriptor) == 3 ? 1 : 0; }
    bool CallReals(void*, std::span<const double> arguments, double& result) override {
        result = std::hypot(arguments[0], arguments[1]);
        return true;
    }

    std::int32_t DirectField(void* descriptor) override {
        switch (reinterpret_cast<std::intptr_t>(descriptor)) {
        case 1: return kFieldX;
        case 2: return kFieldY;
        default: return kNoField;
        }
    }
};

class Owner : public XFunctionAware {};

struct Velmo {
    Owner owner;
    AExpression expression{&owner, nullptr};
    explicit Velmo(int formula) {
        owner.AddFunctionContext(new PositionContext);
        expression.SetText(kFormulas[formula]);
    }
};

void BM_Velmo(benchmark::State& state) {
    const int formula = static_cast<int>(state.range(0));
    Velmo velmo(formula);
    AEvaluateContext cx(0, 0, 1);
    GeneralValue result;
    const auto& positions = Positions();
    velmo.expression.Evaluate(cx, result);
    if (std::fabs(RealOf(result) - Native(formula, 0, 0)) > 1e-9) state.SkipWithError("wrong value");
    for (auto _ : state) {
        for (const ARealPoint& p : positions) {
            cx.fX = p.x;
            cx.fY = p.y;
            velmo.expression.Evaluate(cx, result);
            benchmark::DoNotOptimize(RealOf(result));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(kFormulas[formula]);
}

// One position at a time into a plain double.
void BM_VelmoReal(benchmark::State& state) {
    const int formula = static_cast<int>(state.range(0));
    Velmo velmo(formula);
    AEvaluateContext cx(0, 0, 1);
    const auto& positions = Positions();
    if (std::fabs(velmo.expression.EvaluateReal(cx) - Native(formula, 0, 0)) > 1e-9) state.SkipWithError("wrong value");
    for (auto _ : state) {
        for (const ARealPoint& p : positions) {
            cx.fX = p.x;
            cx.fY = p.y;
            benchmark::DoNotOptimize(velmo.expression.EvaluateReal(cx));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(kFormulas[formula]);
}

void BM_VelmoPositions(benchmark::State& state) {
    const int formula = static_cast<int>(state.range(0));
    Velmo velmo(formula);
    AEvaluateContext cx(0, 0, 1);
    const auto& positions = Positions();
    std::vector<GeneralValue> results(positions.size());
    for (auto _ : state) {
        velmo.expression.EvaluatePositions(cx, positions, results);
        double sum = 0.0;
        for (const GeneralValue& value : results) sum += RealOf(value);
        benchmark::DoNotOptimize(sum);
    }
    if (std::fabs(RealOf(results[12345]) - Native(formula, positions[12345].x, positions[12345].y)) > 1e-6) {
        state.SkipWithError("wrong value");
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(kFormulas[formula]);
}

// All positions at once into plain doubles.
void BM_VelmoReals(benchmark::State& state) {
    const int formula = static_cast<int>(state.range(0));
    Velmo velmo(formula);
    AEvaluateContext cx(0, 0, 1);
    const auto& positions = Positions();
    std::vector<double> results(positions.size());
    for (auto _ : state) {
        velmo.expression.EvaluatePositions(cx, positions, std::span<double>(results));
        double sum = 0.0;
        for (double value : results) sum += value;
        benchmark::DoNotOptimize(sum);
    }
    if (std::fabs(results[12345] - Native(formula, positions[12345].x, positions[12345].y)) > 1e-6) {
        state.SkipWithError("wrong value");
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(kFormulas[formula]);
}

void BM_Native(benchmark::State& state) {
    const int formula = static_cast<int>(state.range(0));
    const auto& positions = Positions();
    for (auto _ : state) {
        for (const ARealPoint& p : positions) benchmark::DoNotOptimize(Native(formula, p.x, p.y));
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(kFormulas[formula]);
}

// An information layer whose real parameter Density is the constant 1.5,
// with Dist(a, b) known in the layer, in a layer manager of its own.
struct DensityLayer {
    ALayerManager manager;
    ALayer* layer = nullptr;
    DensityLayer() {
        layer = manager.AddLayer("Soil", "Information", nullptr);
        layer->AddFunctionContext(new PositionContext);
        auto* density = new AExpression();
        density->SetText("1.5");
        layer->AddParameter(ALayer::kLayerParameters, "Density", "", RealHandler(), density);
        layer->BindParameterList();
    }
    ~DensityLayer() { manager.DeleteLayerTree(); }
};

// The formula evaluated in the layer one position at a time.
void EvaluateInLayer(benchmark::State& state, const char* formula) {
    DensityLayer soil;
    AExpression expression(soil.layer->FunctionAware(), nullptr);
    expression.SetText(formula);
    std::string message;
    if (expression.Validate(message, ALayer::kLayerParameters, 1) == 0) {
        state.SkipWithError(message.c_str());
        return;
    }
    AEvaluateContext cx(0, 0, 1);
    cx.SetLayer(soil.layer);
    GeneralValue result;
    const auto& positions = Positions();
    for (auto _ : state) {
        double sum = 0.0;
        for (const ARealPoint& p : positions) {
            cx.fX = p.x;
            cx.fY = p.y;
            expression.Evaluate(cx, result);
            sum += RealOf(result);
        }
        benchmark::DoNotOptimize(sum);
    }
    cx.fX = 3.0;
    cx.fY = 4.0;
    expression.Evaluate(cx, result);
    if (RealOf(result) != 8.0) state.SkipWithError("wrong value");
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(formula);
}

void BM_LayerParameter(benchmark::State& state) { EvaluateInLayer(state, "Density * 2 + Dist(X(), Y())"); }
void BM_LayerLiteral(benchmark::State& state) { EvaluateInLayer(state, "1.5 * 2 + Dist(X(), Y())"); }

// The sample plug-in of the tests loaded once for the process, from a
// plug-in folder of its own as at start-up.
void LoadSamplePlugIn() {
    static const bool loaded = [] {
        const auto folder = std::filesystem::temp_directory_path() / "velmo-bench-expression-pies";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VELMO_BINARY_DIR) + "/tests/plugins/sample.pie", folder / "sample.pie",
                                   std::filesystem::copy_options::overwrite_existing);
        auto* manager = new APIEManager;
        manager->LoadPIEs(folder.string());
        manager->RemoveCollidingPIEs();
        static APlugInHost host(*manager);
        XPlugInHost::Install(&host);
        return true;
    }();
    benchmark::DoNotOptimize(loaded);
}

class CallOwner : public XFunctionAware {
public:
    CallOwner() {
        AddFunctionContext(new AMathFunCx(nullptr));
        AddFunctionContext(new APIEFunCx(nullptr, ""));
    }
};

// The call at 1 000 000 positions: X() runs over 0 ... 999 a thousand times.
void EvaluateCall(benchmark::State& state, const char* formula, double expected) {
    LoadSamplePlugIn();
    CallOwner owner;
    AExpression expression(&owner, nullptr);
    expression.SetText(formula);
    AEvaluateContext cx(0.0, 0.0, 1);
    GeneralValue result;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kPositions; ++i) {
            cx.fX = i % 1000;
            expression.Evaluate(cx, result);
            sum += RealOf(result);
        }
        if (sum != expected) state.SkipWithError("wrong sum");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(formula);
}

void BM_PlugInCall(benchmark::State& state) { EvaluateCall(state, "SampleTwice(X())", 2.0 * 499500.0 * 1000.0); }
void BM_BuiltInCall(benchmark::State& state) { EvaluateCall(state, "Abs(X())", 499500.0 * 1000.0); }

BENCHMARK(BM_LayerParameter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlugInCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltInCall)->Unit(benchmark::kMillisecond);

// The memory of a long formula: a text of 1 000 000 terms, "1+1+...+1"
// (whose sum folds into a constant) and "x+1.5+x+1.5..." (whose program
// keeps every operation), parsed, compiled and evaluated once.  The counters
// are the resident peak above what the process held before, and what stays
// held with the expression afterwards (freed heap handed back), each in
// bytes per term: the text's
// copies, the tree, the program and every temporary of the parser and the
// compiler, as the user pays for them.  Freed heap is handed back first, so
// that none of it is counted as reused.
constexpr int kLongTerms = 1000000;

std::int64_t StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::atoll(line.c_str() + length + 1);
    }
    return -1;
}

void BM_LongFormulaMemory(benchmark::State& state) {
    const bool positions = state.range(0) == 1;
    const std::string term = positions ? "x+1.5+" : "1+";
    std::string text;
    const int pieces = positions ? kLongTerms / 2 : kLongTerms;
    text.reserve(term.size() * static_cast<std::size_t>(pieces) + 1);
    for (int k = 1; k < pieces; ++k) text += term;
    text += positions ? "x+1.5" : "1";
    const double expected = positions ? 0.5 * (kLongTerms / 2) + 1.5 * (kLongTerms / 2) : kLongTerms;
    double peak = 0.0;
    double held = 0.0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::int64_t base = StatusKilobytes("VmRSS:");
        // Clears the peak resident size to the present one.
        std::ofstream("/proc/self/clear_refs") << "5";
        {
            Owner owner;
            owner.AddFunctionContext(new PositionContext);
            AExpression expression(&owner, nullptr);
            expression.SetText(text);
            AEvaluateContext cx(0.5, 0, 1);
            GeneralValue result;
            expression.Evaluate(cx, result);
            const double value = positions ? RealOf(result) : IntOf(result);
            if (value != expected) state.SkipWithError("wrong value");
            peak = static_cast<double>(StatusKilobytes("VmHWM:") - base) * 1024.0 / kLongTerms;
            malloc_trim(0);
            held = static_cast<double>(StatusKilobytes("VmRSS:") - base) * 1024.0 / kLongTerms;
        }
    }
    state.counters["peak_B_per_term"] = peak;
    state.counters["held_B_per_term"] = held;
    state.SetLabel(positions ? "x+1.5+x+1.5+..." : "1+1+...+1");
}

BENCHMARK(BM_LongFormulaMemory)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Velmo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelmoReal)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelmoPositions)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelmoReals)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Native)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#if VELMO_HAVE_MUPARSER

double Dist(double a, double b) { return std::hypot(a, b); }

void BM_MuParser(benchmark::State& state) {
    const int formula = static_cast<int>(state.range(0));
    double x = 0;
    double y = 0;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.DefineFun("Dist", Dist);
    parser.SetExpr(kFormulas[formula]);
    const auto& positions = Positions();
    if (std::fabs(parser.Eval() - Native(formula, 0, 0)) > 1e-9) state.SkipWithError("wrong value");
    for (auto _ : state) {
        for (const ARealPoint& p : positions) {
            x = p.x;
            y = p.y;
            benchmark::DoNotOptimize(parser.Eval());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(kFormulas[formula]);
}

void BM_MuParserBulk(benchmark::State& state) {
    const int formula = static_cast<int>(state.range(0));
    const auto& positions = Positions();
    std::vector<double> xs(positions.size());
    std::vector<double> ys(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        xs[i] = positions[i].x;
        ys[i] = positions[i].y;
    }
    std::vector<double> results(positions.size());
    mu::Parser parser;
    parser.DefineVar("x", xs.data());
    parser.DefineVar("y", ys.data());
    parser.DefineFun("Dist", Dist);
    parser.SetExpr(kFormulas[formula]);
    for (auto _ : state) {
        parser.Eval(results.data(), static_cast<int>(results.size()));
        double sum = 0.0;
        for (double value : results) sum += value;
        benchmark::DoNotOptimize(sum);
    }
    if (std::fabs(results[12345] - Native(formula, xs[12345], ys[12345])) > 1e-6) state.SkipWithError("wrong value");
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(kFormulas[formula]);
}

BENCHMARK(BM_MuParser)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuParserBulk)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
