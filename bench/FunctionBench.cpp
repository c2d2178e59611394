// Evaluation speed of formulas made of built-in function calls: the
// mathematical functions of plain reals, the lazy If, and the string
// functions, each evaluated one million times at different positions.
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AMathFunCx.h"
#include "expression/AStringFunCx.h"
#include "expression/ExpressionValues.h"
#include "expression/XFunctionAware.h"

#include <benchmark/benchmark.h>

using namespace expr;

namespace {

// Times formulas whose calls are resolved by the mathematical and string function contexts
// registered here. Each benchmark hands its text and expected result type to one shared routine,
// which checks the type once and then evaluates the same expression object a million times per
// pass, changing only the position in the context.
class BuiltIns : public XFunctionAware {
public:
    BuiltIns() {
        AddFunctionContext(new AMathFunCx(nullptr));
        AddFunctionContext(new AStringFunCx(nullptr));
    }
};

void EvaluateMillion(benchmark::State& state, const char* text, std::int32_t type) {
    BuiltIns owner;
    AExpression expression(&owner, nullptr);
    expression.SetText(text);
    AEvaluateContext cx(0, 0, 1);
    GeneralValue result;
    // Checked before timing; after SkipWithError the timed loop does not run.
    expression.Evaluate(cx, result);
    if (TypeOf(result) != type) state.SkipWithError("the formula does not evaluate");

    constexpr int kEvaluations = 1000000;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kEvaluations; ++i) {
            // x runs from 0.25 to 499.75 and starts again every 1000 steps, when y rises by 0.25,
            // so no position repeats. The offset keeps x above zero for Log(X()).
            cx.fX = (i % 1000) * 0.5 + 0.25;
            cx.fY = (i / 1000) * 0.25 + 1.5;
            expression.Evaluate(cx, result);
            // Type 48 is read as a real, anything else as an integer.
            sum += type == 48 ? RealOf(result) : IntOf(result);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

void BM_MathCalls(benchmark::State& state) {
    EvaluateMillion(state, "Sqrt(Power(X(), 2) + Power(Y(), 2)) + Max(X(), Y(), 1) - Abs(Sin(X()))", 48);
}

void BM_LazyIf(benchmark::State& state) { EvaluateMillion(state, "If(X() > Y(), Log(X()), Exp(-Y()))", 48); }

void BM_StringCalls(benchmark::State& state) {
    // Joining X() to the text makes the searched string change with the position.
    EvaluateMillion(state, "StrIndex(Upper(\"position \" + X()), \"5\") + Length(Substring(\"abcdef\", 2, 3))", 32);
}

BENCHMARK(BM_MathCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LazyIf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringCalls)->Unit(benchmark::kMillisecond);

}  // namespace
