/*
 * Checks the built-in math functions mostly by evaluating formula texts and comparing the type
 * code and value of the result. Probe functions added to an owner show which arguments are
 * evaluated and what context they see. The last test bypasses the formula text, calls the
 * plain-real bodies directly and holds them against evaluated formulas. Two pieces of state
 * outlive an evaluation: the pending error, which is read right after the formula that set it, and
 * the random generator, which is seeded again before its values are compared.
 */
#include "expression/AMathFunCx.h"

#include "ExpressionTestSupport.h"
#include "FunctionTestSupport.h"
#include "expression/ExpressionValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

using namespace expr;

namespace {

// A real has code 48; a set mark in the low four bits makes it special, here 48 + 1.
constexpr std::int32_t kNaN = 49;

struct Case {
    const char* text;
    std::int32_t type;
    // The alternative held here picks the accessor used for the check, so it must fit the type
    // code: 3.0 with 48, 10 with 32, a std::string with 4160.
    std::variant<double, std::int32_t, std::string> value;
};

// Div cuts toward zero (-3.5 gives -3) and Round takes halves away from zero. Index counts from 1
// and clamps its selector: 0 picks the first value, 9 the last. If and Index give a type that
// suits all their choices, whichever is picked: If(1, 2, "no") is the text "2", If(1, 2, 3.5) the
// real 2.0. A NaN condition takes the last argument of If.
TEST(AMathFunCxTest, Values) {
    const Case cases[] = {
        {"Power(0, 0)", 48, 0.0},
        {"Power(0, -2)", 48, 0.0},
        {"Power(2, 0.5)", 48, 1.4142135623730951},
        {"Div(7, 2)", 48, 3.0},
        {"Div(-7, 2)", 48, -3.0},
        {"Mod(-7, 2)", 48, -1.0},
        {"Round(2.5)", 48, 3.0},
        {"Round(-2.5)", 48, -3.0},
        {"Round(0.49)", 48, 0.0},
        {"Sign(0)", 48, 0.0},
        {"Sign(-0.1)", 48, -1.0},
        {"Sqrt(0)", 48, 0.0},
        {"ASin(1)", 48, std::numbers::pi / 2},
        {"ATan2(0, -1)", 48, std::numbers::pi},
        {"Index(0, 10, 20, 30)", 32, 10},
        {"Index(2, 10, 20, 30)", 32, 20},
        {"Index(9, 10, 20, 30)", 32, 30},
        {"Index(2, 1, 2.5)", 48, 2.5},
        {"If(1, 2, 3.5)", 48, 2.0},
        {"If(0, 2, \"no\")", 4160, std::string("no")},
        {"If(1, 2, \"no\")", 4160, std::string("2")},
        {"If(1 / 0, 1, 2)", 32, 2},
        {"Min(3)", 48, 3.0},
        {"Min(4, -1, 7)", 48, -1.0},
        {"Max(1, 5, 5, 2)", 48, 5.0},
        {"Abs(Sqrt(-1))", 48, 0.0},
        {"IsNAN(Sqrt(-1))", 32, 1},
        {"IsNumber(Sqrt(-1))", 32, 0},
        {"IsNA(Sqrt(-1))", 32, 0},
        {"IsNA($NA)", 32, 1},
        {"IsNumber(2)", 32, 1},
        {"DefaultValue(2)", 48, 2.0},
        {"X() * 10 + Y()", 48, 32.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const GeneralValue result = EvaluateFormula(c.text, 3.0, 2.0);
        // A wrong type ends the whole test here, before the value is read through an accessor that
        // does not fit it.
        ASSERT_EQ(TypeOf(result), c.type);
        if (auto* x = std::get_if<double>(&c.value)) {
            EXPECT_DOUBLE_EQ(RealOf(result), *x);
        } else if (auto* n = std::get_if<std::int32_t>(&c.value)) {
            EXPECT_EQ(IntOf(result), *n);
        } else {
            EXPECT_EQ(TextOf(result), std::get<std::string>(c.value));
        }
    }
}

TEST(AMathFunCxTest, DomainErrorsGiveNaNAndLeaveTheirMessagePending) {
    struct ErrorCase {
        const char* text;
        int messageId;
        const char* args[3];
    };
    const ErrorCase cases[] = {
        {"Div(1, 0)", 5006, {"second", "Div", "non-zero"}},
        {"Mod(1, 0)", 5006, {"second", "Mod", "non-zero"}},
        {"Sqrt(-1)", 5004, {"Sqrt", "", ""}},
        {"Log(0)", 5004, {"Log", "", ""}},
        {"Log10(-2)", 5004, {"Log10", "", ""}},
        {"ASin(1.0000001)", 5005, {"ASin", "", ""}},
        {"ACos(-2)", 5005, {"ACos", "", ""}},
        {"ATan2(0, 0)", 5007, {"", "", ""}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const GeneralValue result = EvaluateFormula(c.text);
        EXPECT_EQ(TypeOf(result), kNaN);
        const kit::ErrorRecord& error = kit::PendingError();
        EXPECT_EQ(error.severity, 3);
        EXPECT_EQ(error.code, 5002);
        EXPECT_EQ(error.messageId, c.messageId);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(error.args[i], c.args[i]);
    }
}

TEST(AMathFunCxTest, IfAndIndexEvaluateOnlyTheChosenArgument) {
    BuiltInFunctions owner;
    auto* probe = new TestContext;
    int calls = 0;
    probe->Add("f", IntegerHandler(), [&calls](GeneralValueList&, AEvaluateContext&, GeneralValue& result) {
        ++calls;
        SetInteger(result, 7);
    });
    owner.AddFunctionContext(probe);
    // The chosen argument is a plain number in each text. In the last one the selector 5 is past
    // the end and clamps to 4, the last argument.
    const char* unused[] = {"If(1, 2, f())", "Index(1, 2, f())", "If(0, f(), 3)", "Index(5, f(), 4)"};
    for (const char* text : unused) {
        SCOPED_TRACE(text);
        EvaluateFormula(owner, text);
    }
    EXPECT_EQ(calls, 0);
    // The counterpart that makes the zero above meaningful: the probe can be reached, and a chosen
    // argument runs exactly once.
    EXPECT_EQ(IntOf(EvaluateFormula(owner, "If(0, 2, f())")), 7);
    EXPECT_EQ(calls, 1);
}

TEST(AMathFunCxTest, DefaultValueAndInterpolateSwitchTheContextForTheirArgument) {
    BuiltInFunctions owner;
    auto* probe = new TestContext;
    probe->Add("state", IntegerHandler(), [](GeneralValueList&, AEvaluateContext& cx, GeneralValue& result) {
        // Packs both context fields into one number: 1 and -1 give 10 - 1 = 9.
        SetInteger(result, cx.fIgnoreOverrides * 10 + cx.fMode);
    });
    owner.AddFunctionContext(probe);
    EXPECT_EQ(RealOf(EvaluateFormula(owner, "DefaultValue(state())")), 9.0);   // 1, -1
    EXPECT_EQ(RealOf(EvaluateFormula(owner, "Interpolate(state())")), 2.0);    // 0, 2
    // With both switches in force inside and undone afterwards, the inner state is 1, 2 or 12 and
    // the outer one 0, -1 or -1, which add up to 11.
    EXPECT_EQ(RealOf(EvaluateFormula(owner, "Interpolate(DefaultValue(state())) + state()")), 11.0);
}

TEST(AMathFunCxTest, RandAdvancesTheGeneratorSeededOnce) {
    AMathFunCx::SeedRandom(1);
    EXPECT_EQ(AMathFunCx::NextRandom(), 41);
    EXPECT_EQ(AMathFunCx::NextRandom(), 18467);
    EXPECT_EQ(AMathFunCx::NextRandom(), 6334);
    AMathFunCx::SeedRandom(1);
    BuiltInFunctions owner;
    AExpression expression(&owner, nullptr);
    expression.SetText("Rand()");
    AEvaluateContext context;
    GeneralValue first;
    GeneralValue second;
    expression.Evaluate(context, first);
    // A second run of the same expression must draw the next number; a cached result, or seeding
    // at each evaluation, would repeat 41.
    expression.Evaluate(context, second);
    EXPECT_DOUBLE_EQ(RealOf(first), 41 / 32767.0);
    EXPECT_DOUBLE_EQ(RealOf(second), 18467 / 32767.0);
}

}  // namespace

namespace {

// The plain-real body of a function, which the compiled evaluation's
// shortcut calls, gives what its call gives, and answers false exactly where
// the call fails.
TEST(AMathFunCxTest, PlainRealBodiesAgreeWithTheCalls) {
    AMathFunCx functions(nullptr);
    const double samples[][3] = {{0.3, 1.7, -2.0}, {-0.5, 0.0, 4.0}, {0.0, 0.0, 0.0}, {7.0, -2.0, 9.0}};
    int withBody = 0;
    for (const char* name : {"Abs", "Power", "Rand", "Sqrt", "Div", "Mod", "Exp", "Log", "Log10", "Sin", "Cos",
                             "Tan", "ASin", "ACos", "ATan", "ATan2", "SinH", "CosH", "TanH", "If", "X", "Min", "Max",
                             "Floor", "Ceil", "Round", "Sign"}) {
        ALWFunctionDesc* function = functions.FunctionNamed(name);
        ASSERT_NE(function, nullptr) << name;
        RealFunction body = AStringMapFunCx::RealBodyOf(function);
        EXPECT_EQ(functions.HasRealCall(function), body != nullptr ? 1 : 0);
        if (body == nullptr) continue;
        ++withBody;
        // A negative optional count marks a function that takes any number of arguments, which
        // gets three here; the others get just their required ones.
        const std::int32_t count = std::max(function->RequiredCount(), function->OptionalCount() < 0 ? 3 : 0);
        for (const auto& x : samples) {
            std::string text = std::string(name) + "(";
            // std::to_string writes six decimals, so a sample needs to fit in them, or the formula
            // would compute with another number than the direct call.
            for (std::int32_t i = 0; i < count; ++i) text += (i > 0 ? ", " : "") + std::to_string(x[i]);
            text += ")";
            SCOPED_TRACE(text);
            double value = 0.0;
            const bool plain = functions.CallReals(function, {x, static_cast<std::size_t>(count)}, value);
            const GeneralValue result = EvaluateFormula(text);
            if (!plain) {
                EXPECT_EQ(TypeOf(result), kNaN);
            } else if (std::isnan(value)) {
                EXPECT_TRUE(std::isnan(RealOf(result)));
            } else {
                EXPECT_EQ(TypeOf(result), 48);
                EXPECT_EQ(RealOf(result), value);
            }
        }
    }
    // 27 names are tried and three have no body. The fixed count catches a function that loses its
    // body and would otherwise just be skipped.
    EXPECT_EQ(withBody, 24);
    // X() and Y() are read straight from the context's position.
    EXPECT_EQ(functions.DirectField(functions.FunctionNamed("X")), AFunctionContext::kFieldX);
    EXPECT_EQ(functions.DirectField(functions.FunctionNamed("y")), AFunctionContext::kFieldY);
    EXPECT_EQ(functions.DirectField(functions.FunctionNamed("Rand")), AFunctionContext::kNoField);
}

}  // namespace
