// The "Contour", "Contour Layer" and "Contour Intersection" functions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "expression/AEvaluateContext.h"
#include "expression/AExprListItemInfo.h"
#include "expression/AExpression.h"
#include "expression/AParseNode.h"
#include "expression/AProgram.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "infolayers/ACntrIntersectFunCx.h"
#include "infolayers/AContourLayerStrFunCx.h"
#include "document/functions/ALayerFunCx.h"
#include "document/functions/ALayerStrMapFunCx.h"
#include "document/functions/ARootLayerFunCx.h"
#include "infolayers/ACntrFunCx.h"
#include "infolayers/AContourLayerFunCx.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/support/CompiledCallOutcomes.h"

namespace {

using contourtest::KeyOf;
using contourtest::Line;
using contourtest::Square;

// Evaluates formulas in a contour layer and compares the results with expected texts or with the
// same formula taken by a slower route. The first fixture validates a text against the layer, puts
// the contour's key into an evaluation context, binds the family's override values and then
// evaluates, in that order. Tests of shortcuts validate one text twice, the second time while
// replacement function contexts are installed, and compare both expressions over a shared list of
// contexts. A derived fixture adds point contours for the aggregate functions. The last fixture
// bypasses formulas and calls the intersection callbacks directly with a clip polygon.
constexpr double kNoObject = -1;

class ContourFunctionsTest : public contourtest::ContourInLayerTest {
protected:
    void SetUp() override {
        ContourInLayerTest::SetUp();
        // Names the parameter at index 0, so that formulas can refer to it. The base set-up must
        // have run, since it creates the layer.
        layer->GetLayerInfo().SetParameterName(ALayer::kLayerParameters, "P", 0, 0);
    }

    // Index 0 is the parameter SetUp named; one added later comes after it, as Q does at index 1.
    AExpression* P() { return layer->GetParameterExpression(ALayer::kLayerParameters, 0); }

    // The formula evaluated in the layer with the contour as the object
    // (none: an object that is no contour).
    GeneralValue Eval(const std::string& text, const AContour* contour, std::int64_t object = -1) {
        AExpression expression(layer, nullptr);
        expression.SetText(text);
        std::string message;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which this
        // function's return type does not allow. After a failed validation the evaluation
        // therefore still runs.
        EXPECT_NE(expression.Validate(message, 0x7fff, 1), 0) << text << ": " << message;
        AEvaluateContext context(0.0, 0.0, 0);
        context.SetLayer(layer);
        context.fKey0 = 0;
        // A contour takes precedence and the object argument is then ignored. Without one the
        // number goes in as it is: -1 for no object, or a plain index such as 3.
        context.fKey1 = contour != nullptr ? KeyOf(contour) : object;
        // With the overrides bound, parameters are not read by the constant shortcut, so tests of
        // that shortcut build their own contexts instead of calling Eval.
        family->BindOverrides(context);
        GeneralValue out;
        expression.Evaluate(context, out);
        return out;
    }

    static std::string Shown(const GeneralValue& value) {
        // Special values have to be caught first: the last branch takes whatever is neither text
        // nor real for an integer.
        if (value.IsSpecial()) return expr::SpecialText(value);
        if (value.Type() == valuetype::kString) return expr::TextOf(value);
        const double x = value.Type() == valuetype::kReal ? value.RealValue() : value.IntegerValue();
        std::ostringstream out;
        // 17 significant digits tell any two doubles apart, and the default format drops trailing
        // zeros. The real 4.0 and the integer 4 both show as "4", so a test that cares about the
        // type must check it separately.
        out.precision(17);
        out << x;
        return out.str();
    }
};

TEST_F(ContourFunctionsTest, PropertiesOfTheCurrentContour) {
    AGraphicContour* square = Add(Square(0, 0, 2));
    square->SetName("Lake");
    family->SetContourIcon(square, 3);
    AGraphicContour* point = Add(APolygon{{7, 7}});
    // Each vertex has an x of its own, so an NthVertexX result names the vertex that was picked.
    AGraphicContour* line = Add(Line({{11, 0}, {12, 0}, {13, 0}, {14, 1}}));
    // Vertex numbers start at 1 and wrap around the count. With the line's four vertices 0 is the
    // last (14), -1 the one before it (13) and 5 the first again (11); -2147483647 leaves 1 modulo
    // 4, hence 11. The square counts 5 vertices because its closing vertex repeats the first, so
    // its vertex 0 is (0, 0). In the two-argument form the second number picks the vertex.
    const struct {
        const char* text;
        const AContour* contour;
        const char* value;
    } cases[] = {
        {"ContourArea()", square, "4"},       {"ContourLength()", square, "8"}, {"NumVertices()", square, "5"},
        {"ContourType()", square, "3"},       {"ContourName()", square, "Lake"}, {"ContourIcon()", square, "3"},
        {"ContourArea(1)", square, "4"},      {"ContourArea()", point, "0"},    {"ContourLength()", point, "0"},
        {"NumVertices()", point, "1"},        {"ContourType()", point, "1"},    {"ContourIcon()", point, "0"},
        {"ContourType()", line, "2"},         {"ContourArea()", line, "0"},     {"NthVertexX(0)", line, "14"},
        {"NthVertexX(1, 3)", line, "13"},     {"NthVertexX(-1)", line, "13"},   {"NthVertexX(5)", line, "11"},
        {"NthVertexY(4)", line, "1"},         {"NthVertexX(0)", square, "0"},   {"NthVertexY(3)", square, "2"},
        {"NthVertexX(-2147483647)", line, "11"},
        // The integral of a parameter over an open contour is 0, unevaluated.
        {"EffectiveValue(P)", line, "0"},
    };
    // If EffectiveValue evaluated P after all, the division by zero would show in place of the
    // expected 0.
    P()->SetText("1/0");
    for (const auto& c : cases) EXPECT_EQ(Shown(Eval(c.text, c.contour)), c.value) << c.text;
}

TEST_F(ContourFunctionsTest, IsOverridenLooksAtTheContoursOwnValues) {
    layer->AddParameter(ALayer::kLayerParameters, "Q", "", ADataHandlerManager::FindByName("Real"),
                        new AExpression(layer, ADataHandlerManager::FindByName("Real")));
    // Runs after Q is added and before a value is stored for it, so that the override tables cover
    // the longer parameter list.
    layer->SyncOverrideTables(nullptr);
    AExpression* q = layer->GetParameterExpression(ALayer::kLayerParameters, 1);
    AGraphicContour* square = Add(Square(0, 0, 2));
    // Asked before any value is stored, so the 1 that follows can only come from SetContourValue.
    EXPECT_EQ(Shown(Eval("IsOverriden()", square)), "0");
    family->SetContourValue(q, square, GeneralValue::Real(3));
    EXPECT_EQ(Shown(Eval("IsOverriden()", square)), "1");
    // Without an argument a value for any parameter is enough; with one, that parameter alone
    // counts. Hence Q gives 1 and P, which has no value of its own here, gives 0.
    EXPECT_EQ(Shown(Eval("IsOverriden(Q)", square)), "1");
    EXPECT_EQ(Shown(Eval("IsOverriden(P)", square)), "0");
    // A parameter of another layer.
    document->GetLayerManager()->AddLayer("Other", "Information", nullptr);
    // The name validates, so the mismatch is answered at evaluation by a special value and not
    // refused beforehand.
    EXPECT_EQ(Shown(Eval("IsOverriden(Other)", square)), "$NaN");
}

// A constant parameter in arithmetic is read straight where no contour and
// no override value can govern; with the overrides bound it goes the whole
// way, and the two give the same bits.  A contour's own value governs
// inside the contour.
TEST_F(ContourFunctionsTest, AConstantParameterInArithmeticGivesWhatTheWholeWayGives) {
    P()->SetText("1.5");
    AExpression expression(layer, nullptr);
    expression.SetText("P * 2 + X()");
    std::string message;
    ASSERT_NE(expression.Validate(message, 0x7fff, 1), 0) << message;
    EXPECT_TRUE(expression.Tree()->Program().RunsFast());
    // Evaluates the one validated expression at a point; the flag alone decides whether the
    // overrides are bound, so two calls at the same point differ in nothing else.
    auto at = [&](double x, double y, bool bound) {
        AEvaluateContext context(x, y, 0);
        context.SetLayer(layer);
        if (bound) family->BindOverrides(context);
        GeneralValue out;
        expression.Evaluate(context, out);
        EXPECT_EQ(out.Type(), valuetype::kReal);
        return out.RealValue();
    };
    // The inside flag refers to the square from (0, 0) to (2, 2) that is added at the end of the
    // first round.
    const struct {
        double x, y;
        bool inside;
    } points[] = {{1.0, 1.0, true}, {5.0, 5.0, false}, {-0.3, 7.25, false}};
    for (int contours : {0, 1}) {
        for (const auto& p : points) {
            const double value = at(p.x, p.y, false);
            // The bits are compared because == would accept 0.0 for -0.0 and would reject a NaN
            // that equals its counterpart bit for bit.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(at(p.x, p.y, true)))
                << p.x << " with contours " << contours;
            // Outside, the layer's method of interpretation decides.
            if (contours == 0 || p.inside) {
                // At (1, 1) the formula gives 1.5 * 2 + 1 = 4 without a contour and 4 * 2 + 1 = 9
                // inside the square, whose own value 4 replaces the constant.
                EXPECT_EQ(value, (contours != 0 ? 4.0 : 1.5) * 2 + p.x) << p.x << " with contours " << contours;
            }
        }
        // Added at the end of the round, so the first round runs without a contour and the second
        // with one. The square added after the second round is not evaluated.
        AGraphicContour* square = Add(Square(0, 0, 2));
        family->SetContourValue(P(), square, GeneralValue::Real(4));
    }
}

TEST_F(ContourFunctionsTest, WithoutAContourTheFunctionsAnswerNotAvailable) {
    AGraphicContour* square = Add(Square(0, 0, 2));
    // Its key is a real contour's key, yet the family was never given the contour. For the same
    // reason the test keeps ownership and deletes it at the end.
    AGraphicContour* stranger = contourtest::NewContour(Square(5, 5, 1));
    for (const char* text : {"ContourArea()", "NumVertices()", "ContourName()", "IsOverriden()", "NthVertexX(1)",
                             "EffectiveValue(P)", "CountObjectsInContour(P)"}) {
        EXPECT_EQ(Shown(Eval(text, nullptr, -1)), "$N/A") << text;
        EXPECT_EQ(Shown(Eval(text, stranger)), "$N/A") << text;
        // The object of a node or an element: an index.
        EXPECT_EQ(Shown(Eval(text, nullptr, 3)), "$N/A") << text;
    }
    // A counter-check: the same layer answers with a number as soon as the key belongs to one of
    // its contours.
    EXPECT_EQ(Shown(Eval("NumVertices()", square)), "5");
    delete stranger;
}

// Here the contour is found but has nothing to measure, which is answered by "$NaN"; "$N/A" is
// kept for the case where there is no contour.
TEST_F(ContourFunctionsTest, AContourWithoutVerticesAnswersNotANumber) {
    AGraphicContour* empty = Add(APolygon{});
    for (const char* text : {"ContourArea()", "NumVertices()", "NthVertexX(1)", "NthVertexY(0)"}) {
        EXPECT_EQ(Shown(Eval(text, empty)), "$NaN") << text;
    }
}

// A parameter whose value is a constant is read straight from its program
// inside arithmetic, by its own name and by the layer's name, where neither
// a contour nor an override value can govern it; whatever the constant, the
// formula gives the same bits as when every name goes the whole way: with
// and without the overrides bound, inside and outside a contour of its own
// value, quiet or not.
TEST_F(ContourFunctionsTest, ConstantParametersInArithmeticGiveWhatTheWholeWayGives) {
    // The parent's function context is replaced along with the layer's, so that formulas using the
    // layer's name also take the slow route.
    ALayer* root = layer->GetParentLayer();
    ASSERT_NE(root, nullptr);
    // Returns the first function context of the wanted type. The argument is a null pointer that
    // only carries the type; it is handed back when nothing fits, so the caller has to check for
    // null.
    auto contextOf = [](XFunctionAware& owner, auto* typed) {
        for (std::int32_t i = 0; i < owner.CountFunctionContexts(); ++i) {
            if (auto* found = dynamic_cast<decltype(typed)>(owner.FunctionContextAt(i))) return found;
        }
        return typed;
    };
    ALayerFunCx* layerFunctions = contextOf(*layer->FunctionAware(), static_cast<ALayerFunCx*>(nullptr));
    ARootLayerFunCx* rootFunctions = contextOf(*root->FunctionAware(), static_cast<ARootLayerFunCx*>(nullptr));
    ASSERT_NE(layerFunctions, nullptr);
    ASSERT_NE(rootFunctions, nullptr);
    // Both replacements are declared ahead of the loops and so outlive every expression validated
    // with them.
    testsupport::Unhurried<ALayerFunCx> slowLayer(layer);
    testsupport::Unhurried<ARootLayerFunCx> slowRoot(root);
    // The constants cover a negative zero, an integer, products beyond the range of a double, a
    // text, a domain error and a division by zero. The last entry equals 1.5 at the tested points
    // but reads X(), so it is no constant.
    const char* const constants[] = {"1.5", "-0.0", "2", "1e308 * 10", "-1e308 * 10 + 1e308 * 10", "\"abc\"",
                                     "Sqrt(-1)", "1 / 0", "1.5 + X() * 0"};
    // Between them the formulas put P on the left, on the right, under a sign and on both sides,
    // and one reads the value by the layer's name.
    const char* const formulas[] = {"P * 2 + X()", "Contours * 3 - P", "-P / Y()", "P * P"};
    // The straight read answers for a layer-wide real alone: not with the
    // overrides bound, nor for a text, nor (below) with a contour in the
    // layer.
    double value = 0.0;
    std::string built;
    P()->SetText("1.5");
    // The text has to be validated before ConstantRealOf is asked, since the answer is read from
    // the built program.
    ASSERT_NE(P()->Validate(built, 0x7fff, 1), 0) << built;
    AEvaluateContext free(0.0, 0.0, 0);
    EXPECT_TRUE(layer->ConstantRealOf(free, P(), value));
    EXPECT_EQ(value, 1.5);
    // A copy of the unbound context, so the binding is the only difference between the true answer
    // above and the false one below.
    AEvaluateContext bound(free);
    family->BindOverrides(bound);
    EXPECT_FALSE(layer->ConstantRealOf(bound, P(), value));
    P()->SetText("\"abc\"");
    ASSERT_NE(P()->Validate(built, 0x7fff, 1), 0) << built;
    EXPECT_FALSE(layer->ConstantRealOf(free, P(), value));
    for (int contours : {0, 1}) {
        // From the second round on P is 4 inside the square. Of the two points used below, (1, 1)
        // lies inside it and (5, -0.5) outside.
        if (contours == 1) family->SetContourValue(P(), Add(Square(0, 0, 2)), GeneralValue::Real(4));
        // Holds eight contexts: quiet or not, bound or not, at two points. They are made anew in
        // each round, after the contour of the second round exists.
        std::vector<AEvaluateContext> contexts;
        for (std::int32_t quiet : {0, 1}) {
            for (bool bound : {false, true}) {
                for (const ARealPoint& p : {ARealPoint(1.0, 1.0), ARealPoint(5.0, -0.5)}) {
                    AEvaluateContext context(p.x, p.y, quiet);
                    context.SetLayer(layer);
                    if (bound) family->BindOverrides(context);
                    contexts.push_back(context);
                }
            }
        }
        for (const char* constant : constants) {
            P()->SetText(constant);
            // Built, as the layers dialog leaves an entered value.
            ASSERT_NE(P()->Validate(built, 0x7fff, 1), 0) << constant << ": " << built;
            for (const char* text : formulas) {
                const std::string where = std::string(text) + " with P = " + constant +
                                          (contours != 0 ? ", a contour" : ", no contour");
                std::string message;
                AExpression fast(layer, nullptr);
                fast.SetText(text);
                // Validated while the layer's regular function contexts are installed; this is
                // what lets the expression use the shortcuts.
                ASSERT_NE(fast.Validate(message, 0x7fff, 1), 0) << where << ": " << message;
                // The replacements are installed just for the validation of the slow expression,
                // because that is where an expression picks up its functions.
                testsupport::ReplaceFunctionContext(*layer->FunctionAware(), layerFunctions, &slowLayer);
                testsupport::ReplaceFunctionContext(*root->FunctionAware(), rootFunctions, &slowRoot);
                AExpression slow(layer, nullptr);
                slow.SetText(text);
                // The result is kept and asserted only after the regular contexts are back. An
                // ASSERT failing in between would leave the test with the layer and its parent
                // still pointing to local objects that are being destroyed.
                const int valid = slow.Validate(message, 0x7fff, 1);
                testsupport::ReplaceFunctionContext(*root->FunctionAware(), &slowRoot, rootFunctions);
                testsupport::ReplaceFunctionContext(*layer->FunctionAware(), &slowLayer, layerFunctions);
                ASSERT_NE(valid, 0) << where << ": " << message;
                // Both expressions are evaluated with the regular contexts in place again, so any
                // difference comes from validation alone.
                testsupport::ExpectSameOutcomes(fast, slow, contexts, where);
            }
        }
    }
    P()->SetText("1.5");
    ASSERT_NE(P()->Validate(built, 0x7fff, 1), 0) << built;
    // The text and the unbound context are those of the first check, which answered true. What has
    // changed is that the layer now holds a contour, whose own value may govern P.
    EXPECT_FALSE(layer->ConstantRealOf(free, P(), value));
}

// Contour formulas give, through the real shortcuts of the contour
// functions, exactly what the whole calls give: at a polygon, a line, a
// point, a contour without vertices, a stranger, no object and an index,
// quiet or not, for divisions by zero and domain errors.
TEST_F(ContourFunctionsTest, TheRealShortcutsGiveWhatTheWholeCallsGive) {
    // The cast is unchecked and relies on the contour functions being the first context of the
    // layer, an order that TheLayersFunctionContextsComeInTheirOrder verifies.
    auto* contourFunctions = static_cast<ACntrFunCx*>(layer->FunctionContextAt(0));
    for (const char* name : {"ContourArea", "ContourLength"}) {
        // Makes sure that the shortcuts exist at all. Otherwise the comparison below could pass by
        // comparing the whole call with itself.
        EXPECT_EQ(contourFunctions->HasRealCall(contourFunctions->FunctionNamed(name)), AFunctionContext::kRealCallAt)
            << name;
    }
    // Makes "P * ContourArea()" fail at evaluation, so the comparison also covers an error that
    // arises in an operand.
    P()->SetText("1/0");
    AGraphicContour* square = Add(Square(0, 0, 2));
    AGraphicContour* point = Add(APolygon{{7, 7}});
    AGraphicContour* line = Add(Line({{11, 0}, {12, 0}, {13, 0}, {14, 1}}));
    AGraphicContour* empty = Add(APolygon{});
    // Never handed to the family, so the test owns it; it has to live as long as the contexts that
    // hold its key.
    std::unique_ptr<AGraphicContour> stranger(contourtest::NewContour(Square(5, 5, 1)));
    // Fourteen contexts: seven objects, each quiet and not quiet.
    std::vector<AEvaluateContext> contexts;
    for (std::int32_t quiet : {0, 1}) {
        const std::pair<const AContour*, std::int64_t> objects[] = {
            {square, 0}, {point, 0}, {line, 0}, {empty, 0}, {stranger.get(), 0}, {nullptr, -1}, {nullptr, 3}};
        for (const auto& [contour, object] : objects) {
            AEvaluateContext context(1.5, -0.5, quiet);
            context.SetLayer(layer);
            context.fKey0 = 0;
            // The number counts only in the rows without a contour, here -1 and 3; the zeros
            // beside the contours are ignored.
            context.fKey1 = contour != nullptr ? KeyOf(contour) : object;
            family->BindOverrides(context);
            contexts.push_back(context);
        }
    }
    testsupport::Unhurried<ACntrFunCx> slowContours(layer);
    // The point and the line have area 0, so "1 / ContourArea()" divides by zero there and Sqrt(0
    // - 3) leaves the function's domain, while the square gives Sqrt(4 - 3) = 1.
    const char* const formulas[] = {
        "ContourArea()",
        "ContourLength() * 2 - ContourArea() + X()",
        "1 / ContourArea()",
        "Sqrt(ContourArea() - 3) + Log(ContourLength())",
        "ContourArea(1) + NthVertexX(9) - ContourLength(2)",
        "ContourLength() / NumVertices()",
        "P * ContourArea()",
    };
    // Calls taking or giving integers; `fast`: the program starts on the
    // numbers alone.
    const struct {
        const char* text;
        bool fast;
    } integerFormulas[] = {
        {"NumVertices() * 2 + ContourType()", true},
        {"NthVertexX(2) - NthVertexX(1) + NthVertexY(0) * NthVertexY(-1)", true},
        {"NthVertexX(2147483647) + NthVertexY(-2147483647 - 1) + NthVertexX(5)", true},
        {"NumVertices() * 2147483647 + 1", true},
        {"ContourArea(3) / NumVertices() - ContourLength(0)", true},
        {"NthVertexY(X() * 2) + NthVertexX(NumVertices())", true},
        {"ContourType() / 2 + NumVertices(1)", true},
        {"NthVertexX(1) / (NthVertexY(1) - NthVertexY(2))", true},
    };
    // A failing ASSERT in here leaves just the lambda, so the remaining formulas are still
    // checked.
    auto check = [&](const char* text, bool wantFast) {
        std::string message;
        AExpression fast(layer, nullptr);
        fast.SetText(text);
        ASSERT_NE(fast.Validate(message, 0x7fff, 1), 0) << text << ": " << message;
        // As in the parameter test, the replacement is in place for one validation and is taken
        // out before the result is asserted.
        testsupport::ReplaceFunctionContext(*layer, contourFunctions, &slowContours);
        AExpression slow(layer, nullptr);
        slow.SetText(text);
        const int valid = slow.Validate(message, 0x7fff, 1);
        testsupport::ReplaceFunctionContext(*layer, &slowContours, contourFunctions);
        ASSERT_NE(valid, 0) << text << ": " << message;
        testsupport::ExpectSameOutcomes(fast, slow, contexts, text);
        // Passing false means that the fast start is not demanded, not that it must be absent.
        if (wantFast) {
            EXPECT_TRUE(fast.Tree()->Program().RunsFast()) << text;
        }
    };
    for (const char* text : formulas) check(text, false);
    for (const auto& formula : integerFormulas) check(formula.text, formula.fast);
}

// A parameter whose formula fails quietly gives a number with the error
// noted; in arithmetic the evaluation makes "$NaN" of it, as the name alone
// gives, also where the arithmetic runs in the compiled fast code.
TEST_F(ContourFunctionsTest, AQuietlyFailingParameterInArithmeticGivesNaN) {
    P()->SetText("1/0");
    AGraphicContour* square = Add(Square(0, 0, 2));
    // P stands alone, as the left operand, as the right operand and beside a contour function, so
    // the error has to survive in each of these places.
    for (const char* text : {"P", "P * 2", "X() * 0 + P", "P * ContourArea()"}) {
        AExpression expression(layer, nullptr);
        expression.SetText(text);
        std::string message;
        ASSERT_NE(expression.Validate(message, 0x7fff, 1), 0) << text << ": " << message;
        // The last argument makes the evaluation quiet; Eval passes 0 there, which is why this
        // test builds its own context.
        AEvaluateContext context(1.5, -0.5, 1);
        context.SetLayer(layer);
        context.fKey0 = 0;
        context.fKey1 = KeyOf(square);
        family->BindOverrides(context);
        const testsupport::CallOutcome outcome = testsupport::OutcomeOf(expression, context);
        EXPECT_EQ(outcome.text, "$NaN") << text;
        // The text alone would not show that the error was also noted in the outcome.
        EXPECT_TRUE(outcome.inError) << text;
        EXPECT_EQ(outcome.realMark, 1) << text;
    }
}

// The contour functions, the layer functions, the layer's parameters and
// the contour-layer functions, in this order: in a new information or
// domain layer and in one read from a project and attached.
TEST_F(ContourFunctionsTest, TheLayersFunctionContextsComeInTheirOrder) {
    const auto expectOrder = [](ALayer* l) {
        ASSERT_NE(l, nullptr);
        // ASSERT, because the lines below index up to 3 and must not run on a shorter list.
        ASSERT_EQ(l->CountFunctionContexts(), 4) << l->GetName();
        EXPECT_NE(dynamic_cast<ACntrFunCx*>(l->FunctionContextAt(0)), nullptr);
        EXPECT_NE(dynamic_cast<ALayerStrMapFunCx*>(l->FunctionContextAt(1)), nullptr);
        EXPECT_NE(dynamic_cast<AContourLayerFunCx*>(l->FunctionContextAt(2)), nullptr);
        EXPECT_NE(dynamic_cast<AContourLayerStrFunCx*>(l->FunctionContextAt(3)), nullptr);
    };
    expectOrder(layer);
    ALayer* domain = document->GetLayerManager()->AddLayer("Outline", "Domain", nullptr);
    expectOrder(domain);
    std::unique_ptr<AMeshDocument> reopened =
        projecttest::ReadProject(application.get(), projecttest::SavedBytes(*document));
    // The layers are looked up only after the document read has been set up.
    reopened->SetUpNewDocument(0);
    for (const char* name : {"Contours", "Outline"}) {
        expectOrder(reopened->GetLayerManager()->FindLayerByName(name));
    }
}

// Three point contours at (3, 4), (0, 0) and (5, 5) whose P is 2, 4 and
// "$N/A".
class ContourLayerFunctionsTest : public ContourFunctionsTest {
protected:
    void SetUp() override {
        ContourFunctionsTest::SetUp();
        // The third number is never used: the last contour gets the special value instead.
        const double values[] = {2, 4, 0};
        const ARealPoint at[] = {{3, 4}, {0, 0}, {5, 5}};
        for (int i = 0; i < 3; ++i) {
            // The order of adding is the numbering CalcAtContour uses, so index 0 is the point (3,
            // 4).
            contours.push_back(Add(APolygon{at[i]}));
            family->SetContourValue(P(), contours.back(),
                                    i < 2 ? GeneralValue::Real(values[i]) : GeneralValue::Special(valuetype::kNA));
        }
    }
    std::vector<AGraphicContour*> contours;
};

TEST_F(ContourLayerFunctionsTest, AggregatesAndTheValueAtOneContour) {
    // Alerts recorded by earlier tests are dropped, so the check for none at the end speaks for
    // this test alone.
    kit::dialogs::ClearRecords();
    // The first argument of the aggregates selects contours. P adds up to 2 + 4 = 6: the "$N/A"
    // contour adds nothing but still counts in the average, 6 / 3 = 2. For X() < 5 the values are
    // 2 and 4 with mean 3, and the deviation divides by the count, giving 1. Selecting none
    // averages to 0. One failing contour makes the whole result "$N/A", as P/(X() - 3) does at x =
    // 3.
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"CalcAtContour(0, X())", "3"},
        {"CalcAtContour(2, Y())", "5"},
        {"CalcAtContour(1, P)", "4"},
        {"CalcAtContour(3, X())", "$N/A"},
        {"CalcAtContour(-1, X())", "$N/A"},
        {"CountContours(1)", "3"},
        {"CountContours(0)", "0"},
        {"CountContours(X() > 2)", "2"},
        {"SumContours(1, P)", "6"},
        {"AverageContours(1, P)", "2"},
        {"AverageContours(0, P)", "0"},
        {"SDevContours(X() < 5, P)", "1"},
        {"SDevContours(X() = 3, P)", "0"},
        {"SumContours(1, 1/0)", "$N/A"},
        {"AverageContours(1, P/(X() - 3))", "$N/A"},
        {"CountContours(1/0 > 1)", "$N/A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(Eval(c.text, nullptr)), c.value) << c.text;
    // Errors inside an aggregate end up in its value alone: no alert is raised and no error code
    // is left set.
    EXPECT_TRUE(kit::testing::Alerts().empty());
    EXPECT_EQ(AErrorState::Code(), 0);
}

// Neither value is exact in binary, so a mean formed by adding and dividing can miss it by a
// rounding step. The result must still be 0 itself, hence no tolerance.
TEST_F(ContourLayerFunctionsTest, TheDeviationOfEqualValuesIsExactlyZero) {
    for (double value : {1.3, 100000000.1}) {
        // This also replaces the third contour's "$N/A", so all three take part.
        for (AGraphicContour* c : contours) family->SetContourValue(P(), c, GeneralValue::Real(value));
        const GeneralValue sdev = Eval("SDevContours(1, P)", nullptr);
        ASSERT_EQ(sdev.Type(), valuetype::kReal);
        EXPECT_EQ(sdev.RealValue(), 0.0) << value;
    }
}

TEST_F(ContourLayerFunctionsTest, CalcAtContourIsCallableButNotListed) {
    AContourLayerStrFunCx functions(layer);
    AObjectBlock items;
    functions.ListFunctions(items, 0x7fff);
    // Checked before the first item is taken, since the block could be empty.
    ASSERT_EQ(items.Count(), 1);
    auto* listed = static_cast<AExprListItemInfo*>(items[0]);
    EXPECT_EQ(listed->Category(), "Contour Layer");
    std::vector<std::string> names;
    for (int i = 0; i < listed->Names().Count(); ++i) names.push_back(listed->Names()[i]);
    EXPECT_EQ(names, (std::vector<std::string>{"AverageContours", "CountContours", "SDevContours", "SumContours"}));
    // The test frees the item that the listing handed over.
    delete listed;
    // No contour is current outside the call. The inner NumVertices() sees contour 0, a point, so
    // CalcAtContour makes its contour the current one for its argument.
    EXPECT_EQ(Shown(Eval("CalcAtContour(0, NumVertices())", nullptr)), "1");
}

// The contour-intersection functions, as the export templates call them:
// a domain outline of 100 with an island of 4, clipped by a larger square.
class ContourIntersectTest : public contourtest::ContourInLayerTest {
protected:
    // Takes effect because the base fixture asks in SetUp, when the object is fully constructed.
    bool Domain() const override { return true; }

    // Calls a function's callback directly, with an empty argument list and a quiet context. The
    // name must be one the function context knows, since the descriptor is used unchecked. The
    // clip polygon is passed by pointer and must outlive the call; null means no clip.
    GeneralValue Call(const char* name, const AContour* contour, const APolygon* clip) {
        ACntrIntersectFunCx functions;
        AEvaluateContext context(0.0, 0.0, 1);
        context.SetLayer(layer);
        context.fKey1 = contour != nullptr ? KeyOf(contour) : -1;
        context.fClipPolygon = clip;
        GeneralValueList arguments;
        GeneralValue result;
        ALWFunctionDesc* function = functions.FunctionNamed(name);
        function->Callback()(nullptr, arguments, *function, 0, functions, context, result);
        return result;
    }
};

TEST_F(ContourIntersectTest, AreasLeaveTheIslandsOutAndLengthsCountInside) {
    AGraphicContour* outline = Add(Square(0, 0, 10));
    AGraphicContour* island = Add(Square(4, 4, 2));
    AGraphicContour* line = Add(Line({{-5, 1}, {5, 1}}));
    AGraphicContour* well = Add(APolygon{{2, 8}});
    // The island is left out of the outline's area as its child, so the expected areas hold only
    // if adding it nested it there.
    ASSERT_EQ(island->GetParent(), outline);
    const APolygon clip = Square(-1, -1, 20);
    const APolygon half = Square(-1, -1, 6);
    // The larger clip gives 100 - 4 = 96. The smaller one reaches from -1 to 5 and keeps 5 x 5 =
    // 25 of the outline less the island's 1 x 1 corner, 24; of the outline's sides it keeps 5 + 5
    // = 10. The line from x = -5 to 5 is inside from -1 on, a length of 6.
    const struct {
        const char* name;
        const AContour* contour;
        const APolygon* clip;
        double value;
    } cases[] = {
        {"ContourIntersectArea", outline, &clip, 96},  {"ContourIntersectArea", island, &clip, 4},
        {"ContourIntersectArea", outline, &half, 24},  {"ContourIntersectArea", line, &clip, 0},
        {"ContourIntersectLength", line, &clip, 6},    {"ContourIntersectLength", well, &clip, 0},
        {"ContourIntersectLength", outline, &half, 10}, {"ContourIntersectArea", nullptr, &clip, 0},
        {"ContourIntersectLength", outline, nullptr, 0},
    };
    for (const auto& c : cases) {
        const GeneralValue value = Call(c.name, c.contour, c.clip);
        // A missing contour or clip also has to give a real 0, unlike the contour properties,
        // which answer "$N/A".
        ASSERT_EQ(value.Type(), valuetype::kReal) << c.name;
        EXPECT_NEAR(value.RealValue(), c.value, 1e-12) << c.name << " " << c.value;
    }
}

}  // namespace
