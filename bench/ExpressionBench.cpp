// Evaluation speed of a parsed expression: a few operators and a function
// call, evaluated one million times at different positions.
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AFunctionContext.h"
#include "expression/ExpressionValues.h"
#include "expression/XFunctionAware.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

using namespace expr;

namespace {

// Knows the position names x and y and the call Dist(a, b).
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
};

class Owner : public XFunctionAware {};

void BM_EvaluateMillion(benchmark::State& state) {
    Owner owner;
    owner.AddFunctionContext(new PositionContext);
    AExpression expression(&owner, nullptr);
    expression.SetText("x * 2.5 + Dist(x, y) - (y - 1) / 3");
    AEvaluateContext cx(0, 0, 1);
    GeneralValue result;
    expression.Evaluate(cx, result);
    if (TypeOf(result) != 48) state.SkipWithError("the expression does not evaluate");

    constexpr int kEvaluations = 1000000;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kEvaluations; ++i) {
            cx.fX = (i % 1000) * 0.5;
            cx.fY = (i / 1000) * 0.25 + 1.5;
            expression.Evaluate(cx, result);
            sum += RealOf(result);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

BENCHMARK(BM_EvaluateMillion)->Unit(benchmark::kMillisecond);

}  // namespace
