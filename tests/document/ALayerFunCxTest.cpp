#include "document/functions/ALayerFunCx.h"

#include "document/functions/ALayerParamHandler.h"
#include "document/functions/ALayerStrMapFunCx.h"
#include "expression/AParseNode.h"
#include "expression/AProgram.h"
#include "geometry/ARealPoint.h"
#include "kit/core/err.h"
#include "tests/document/LayerFunctionFixture.h"

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

using namespace expr;

namespace {

// A layer whose parameter ranges tell which parameter was asked for: the
// minimum is ten times the index over all kinds, the maximum an integer.
class RangeLayer : public ALayer {
public:
    using ALayer::ALayer;
    void GetParameterMinimum(GeneralValue& out, std::int32_t index) override { out.SetReal(10.0 * index); }
    void GetParameterMaximum(GeneralValue& out, std::int32_t index) override { out.SetInteger(index + 100); }
    std::int32_t IsEmpty() override { return 0; }
};

// The layer functions without their real shortcuts: every parameter name is
// made a reference and converted, every position call goes the whole way.
class UnhurriedLayerFunCx : public ALayerFunCx {
public:
    using ALayerFunCx::ALayerFunCx;
    int HasRealCall(void*) override { return 0; }
    int HasResolvedCall(void*) override { return 0; }
};

class ALayerFunCxTest : public layerfun::LayerFunctionTest {
protected:
    // A layer with both contexts, as the layer kinds build them.
    ALayer* WithContexts(ALayer* layer) {
        layer->AddFunctionContext(new ALayerStrMapFunCx(layer));
        layer->AddFunctionContext(new ALayerFunCx(layer));
        return layer;
    }
    // Two layers alike but for the real shortcuts, each with the same
    // parameters: plain, positional, failing, textual, self-referring and
    // integer ones.
    std::pair<ALayer*, ALayer*> FastAndUnhurriedLayers() {
        ALayer* fast = WithContexts(Layer("Fast"));
        ALayer* slow = Layer("Slow");
        slow->AddFunctionContext(new ALayerStrMapFunCx(slow));
        slow->AddFunctionContext(new UnhurriedLayerFunCx(slow));
        for (ALayer* layer : {fast, slow}) {
            Parameter(layer, "Density", "1.5");
            Parameter(layer, "Eastward", "X() * 3 - Y() / 7");
            Parameter(layer, "Broken", "1 / (X() - X())");
            Parameter(layer, "Wordy", "\"abc\"");
            Parameter(layer, "Looped", "Looped + 1");
            Parameter(layer, "Counted", "2", ALayer::kLayerParameters, IntegerHandler());
        }
        return {fast, slow};
    }
    std::string Value(ALayer* layer, const std::string& text) { return Text(Evaluate(layer, text)); }
    std::string Message(ALayer* layer, const std::string& text) {
        std::string message;
        EXPECT_EQ(Parse(layer, text, &message), nullptr) << text;
        return message;
    }
};

TEST_F(ALayerFunCxTest, LayerFunctionsSeeTheLayerParameters) {
    ALayer* layer = WithContexts(Layer("Well"));
    Parameter(layer, "Depth", "7", ALayer::kElementParameters);
    Parameter(layer, "Head", "2.5");
    Parameter(layer, "Flux", "4");
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"NthParamName(0)", "Head"}, {"NthParamName(1)", "Flux"},  {"NthParamName(2)", ""},
        {"NthParamName(-1)", ""},    {"NumParameters()", "2"},      {"LayerName()", "Well"},
        {"IsLayerEmpty()", "1"},     {"ParamMin(Head)", "0"},       {"ParamMax(Flux)", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(layer, c.text), c.value) << c.text;
}

TEST_F(ALayerFunCxTest, RangesAndEmptinessFollowTheReferencedLayer) {
    ALayer* root = Layer("Plain")->GetParentLayer();
    auto* ranged = new RangeLayer(nullptr, root, {}, "Information", &manager);
    ranged->SetName("Ranged");
    ranged->InheritManagers();
    WithContexts(ranged);
    Parameter(ranged, "Depth", "7", ALayer::kElementParameters);
    Parameter(ranged, "Head", "1");
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        // The index counts over every kind of parameter, and an integer
        // range comes back as a real.
        {"ParamMin(Depth)", "0"}, {"ParamMin(Head)", "10"}, {"ParamMax(Head)", "101"},
        {"IsLayerEmpty()", "0"}, {"IsLayerEmpty(Plain)", "1"}, {"IsLayerEmpty(3)", "$NaN"},
        {"ParamMin(3)", "$NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(ranged, c.text), c.value) << c.text;
    EXPECT_EQ(Evaluate(ranged, "ParamMax(Head)").Type(), valuetype::kReal);
}

TEST_F(ALayerFunCxTest, ParameterNamesAreReferencesToTheParameters) {
    ALayer* layer = WithContexts(Layer("Well"));
    AExpression* density = Parameter(layer, "Density", "1.5");
    Parameter(layer, "K1", "1");
    Parameter(layer, "K2", "2");
    Parameter(layer, "K10", "10");
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"density", "1.5"}, {"DENSITY * 2", "3"}, {"Density(1, 2)", "1.5"},
        {"K[2]", "2"},      {"K[10] + 1", "11"},  {"k[5]", "1.5"},  // no member: the first layer parameter
    };
    for (const auto& c : cases) EXPECT_EQ(Value(layer, c.text), c.value) << c.text;

    // With a position, the parameter's value there, not at the current point.
    Parameter(layer, "Eastward", "X() * 3 - Y()");
    const struct {
        const char* text;
        const char* value;
    } positioned[] = {
        {"Eastward", "0"}, {"Eastward(1, 2)", "1"}, {"Eastward(X() + 100, Y())", "300"}, {"Density(1, 2)", "1.5"},
    };
    for (const auto& c : positioned) EXPECT_EQ(Value(layer, c.text), c.value) << c.text;

    // Where a reference is wanted the name stays one.
    std::unique_ptr<AExpression> reference = Parse(layer, "ParamMin(Density)");
    ASSERT_NE(reference, nullptr);
    std::string message;
    auto bare = std::make_unique<AExpression>(layer->FunctionAware(), ALayerParamHandler::Instance());
    bare->SetText("Density");
    ASSERT_NE(bare->Validate(message, ALayer::kLayerParameters, 1), 0) << message;
    AEvaluateContext context;
    GeneralValue value;
    bare->Evaluate(context, value);
    EXPECT_EQ(value.TypeCode(), 128);
    EXPECT_EQ(ALayerParamHandler::LayerOf(value), layer);
    EXPECT_EQ(ALayerParamHandler::ExpressionOf(value), density);

    EXPECT_EQ(Message(layer, "Density(3)"),
              "* To evaluate 'Density' at certain position, specify Density(X,Y).  (1 parameter(s) were found!).\n\n");
    // A family without members is no name.
    EXPECT_EQ(Parse(layer, "Density1[1]"), nullptr);
    EXPECT_EQ(Parse(layer, "Q[1]"), nullptr);
}

TEST_F(ALayerFunCxTest, FamilyMembersAreTheNameFollowedByANumber) {
    const struct {
        const char* candidate;
        bool member;
        long number;
    } cases[] = {
        {"WELL3", true, 3},   {"WELL12", true, 12}, {"WELL-2", true, -2}, {"WELL03", false, 0},
        {"WELLA", false, 0},  {"WELL", false, 0},   {"WELL3A", false, 0}, {"WEL3", false, 0},
        {"WELL 3", false, 0}, {"WELL99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        long number = 0;
        EXPECT_EQ(ALayerFunCx::FamilyNumber("WELL", c.candidate, number), c.member) << c.candidate;
        if (c.member) {
            EXPECT_EQ(number, c.number) << c.candidate;
        }
    }
}

TEST_F(ALayerFunCxTest, RenamingAParameterRewritesTheLayersExpressions) {
    ALayer* layer = WithContexts(Layer("Well"));
    AExpression* head = Parameter(layer, "Head", "1");
    Parameter(layer, "Flux", "2");
    std::unique_ptr<AExpression> expression = Parse(layer, "Head + 1 + Flux");
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(Renamed(*expression, "Head", "Level", head), "Level + 1 + Flux");
}

TEST_F(ALayerFunCxTest, ParameterShortcutsGiveWhatTheReferencesGive) {
    const auto [fast, slow] = FastAndUnhurriedLayers();
    const char* const formulas[] = {
        "Density * 2 + X()",
        "Eastward - Density / 3",
        "Eastward(X() + 100, Y()) * 2",
        "Eastward(1, 2) + Eastward",
        "Broken * 2",
        "Broken(1, 2) + 1",
        "Wordy * 2",
        "Wordy(1, 2) + 1",
        "Looped * 2",
        "Looped(1, 2) - 1",
        "Counted * 0.5",
        "Density / (Eastward - Eastward)",
        "Density",
    };
    const ARealPoint positions[] = {{0.0, 0.0}, {2.5, -1.25}, {1e300, 3.0}};
    for (const char* formula : formulas) {
        std::unique_ptr<AExpression> quick = Parse(fast, formula);
        std::unique_ptr<AExpression> plain = Parse(slow, formula);
        ASSERT_TRUE(quick && plain) << formula;
        ExpectSameOutcomes(fast, *quick, slow, *plain, positions);
        // Many positions at once as well.
        AEvaluateContext context(0.0, 0.0, 1);
        context.SetLayer(fast);
        std::vector<GeneralValue> many(std::size(positions));
        quick->EvaluatePositions(context, positions, many);
        context.SetLayer(slow);
        std::vector<GeneralValue> one(std::size(positions));
        plain->EvaluatePositions(context, positions, one);
        for (std::size_t i = 0; i < many.size(); ++i) {
            EXPECT_EQ(Text(many[i]), Text(one[i])) << formula << " at position " << i;
            EXPECT_EQ(many[i].TypeCode(), one[i].TypeCode()) << formula << " at position " << i;
        }
        ERR_Clear();
        kit::PendingError() = {};
    }
    // The shortcut leaves the reference and its resolving out of the
    // program.
    std::unique_ptr<AExpression> quick = Parse(fast, "Density * 2 + X()");
    std::unique_ptr<AExpression> plain = Parse(slow, "Density * 2 + X()");
    EXPECT_LT(quick->Tree()->Program().InstructionCount(), plain->Tree()->Program().InstructionCount());
}

// Parameter names inside arithmetic run in the fast code, which starts the
// whole formula over with its error frames whenever a parameter raises,
// gives anything but a plain real, or a division fails.
TEST_F(ALayerFunCxTest, ParametersInArithmeticGiveWhatTheReferencesGive) {
    const auto [fast, slow] = FastAndUnhurriedLayers();
    for (ALayer* layer : {fast, slow}) {
        Parameter(layer, "Missing", "$N/A");
        Parameter(layer, "Twice", "Density * 2 - Eastward");
        Parameter(layer, "Ping", "Pong * 2");
        Parameter(layer, "Pong", "Ping + 1");
        Parameter(layer, "Steep", "1 / (X() - 2.5)");
    }
    const char* const formulas[] = {
        "Density * 2 + X()",
        "Density * Density - Eastward / 4",
        "(Density + 1) / (X() - 2.5)",
        "Broken * 2 + Density",
        "Density + Wordy * 2",
        "Looped * 2 + Density",
        "Counted * Density",
        "Missing * 2 + Density",
        "Twice - Density + Eastward(1, 2)",
        "Ping * 3",
        "Steep * Density + Steep",
        "-Density + Y() * Twice",
        "Density / (Eastward - Eastward)",
    };
    const ARealPoint positions[] = {{0.0, 0.0}, {2.5, -1.25}, {1e300, 3.0}, {-7.0, 0.5}};
    for (const char* formula : formulas) {
        std::unique_ptr<AExpression> quick = Parse(fast, formula);
        std::unique_ptr<AExpression> plain = Parse(slow, formula);
        ASSERT_TRUE(quick && plain) << formula;
        ExpectSameOutcomes(fast, *quick, slow, *plain, positions);
        // Twice, against itself: the second run starts from what the first
        // left in the slots.
        ExpectSameOutcomes(fast, *quick, slow, *plain, positions);
    }
    // A parameter of plain arithmetic is fast code; without the shortcut it
    // is not.
    std::unique_ptr<AExpression> quick = Parse(fast, "Density * Density - Eastward / 4");
    std::unique_ptr<AExpression> plain = Parse(slow, "Density * Density - Eastward / 4");
    EXPECT_TRUE(quick->Tree()->Program().RunsFast()) << quick->Tree()->Program().Listing();
    EXPECT_FALSE(plain->Tree()->Program().RunsFast());
}

}  // namespace
