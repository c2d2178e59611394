// Evaluation speed of parsed expressions at 1 000 000 different positions:
// one position at a time (Evaluate) and all positions at once
// (EvaluatePositions, into values and into plain doubles), beside muParser, a bytecode evaluator of arithmetic
// formulas, on the same positions (its single Eval and its bulk Eval), and
// beside the formula written in C++.
//
// muParser's bulk mode runs on OpenMP threads; run the benchmark with
// OMP_NUM_THREADS=1 to compare one thread with one thread.
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AFunctionContext.h"
#include "expression/ExpressionValues.h"
#include "expression/XFunctionAware.h"
#include "geometry/ARealPoint.h"

#include <benchmark/benchmark.h>

#if VELMO_HAVE_MUPARSER
#include <muParser.h>
#endif

#include <cmath>
#include <cstdint>
#include <span>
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
        double sum = 0.0;
        for (const ARealPoint& p : positions) {
            cx.fX = p.x;
            cx.fY = p.y;
            velmo.expression.Evaluate(cx, result);
            sum += RealOf(result);
        }
        benchmark::DoNotOptimize(sum);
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
        double sum = 0.0;
        for (const ARealPoint& p : positions) sum += Native(formula, p.x, p.y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.SetLabel(kFormulas[formula]);
}

BENCHMARK(BM_Velmo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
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
        double sum = 0.0;
        for (const ARealPoint& p : positions) {
            x = p.x;
            y = p.y;
            sum += parser.Eval();
        }
        benchmark::DoNotOptimize(sum);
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
