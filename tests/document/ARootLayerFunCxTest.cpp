#include "document/functions/ARootLayerFunCx.h"

#include "document/functions/ALayerFunCx.h"
#include "expression/AParseNode.h"
#include "expression/AProgram.h"
#include "tests/document/LayerFunctionFixture.h"

#include <utility>
#include <vector>

using namespace expr;

namespace {

// Well1, Well2 and Well10 with their first layer parameters worth 1, 2 and
// 10; only Well2 has Head and the K family.  Expressions are written in
// the layer Main.
class ARootLayerFunCxTest : public layerfun::LayerFunctionTest {
protected:
    void SetUp() override {
        main = Layer("Main");
        for (const char* name : {"Well1", "Well2", "Well10"}) {
            ALayer* layer = Layer(name);
            layer->AddFunctionContext(new ALayerFunCx(layer));
            Parameter(layer, "Depth", "-5", ALayer::kElementParameters);
            Parameter(layer, "Level", std::string(name).substr(4));
            if (std::string(name) == "Well2") {
                head = Parameter(layer, "Head", "22");
                Parameter(layer, "K1", "201");
                Parameter(layer, "K2", "202");
            }
        }
        well2 = manager.GetLayer(2);
    }
    std::string Value(const std::string& text) { return Text(Evaluate(main, text)); }
    std::string Message(const std::string& text) {
        std::string message;
        EXPECT_EQ(Parse(main, text, &message), nullptr) << text;
        return message;
    }

    ALayer* main = nullptr;
    ALayer* well2 = nullptr;
    AExpression* head = nullptr;
};

TEST_F(ARootLayerFunCxTest, LayerNamesAndFamiliesReferToParameters) {
    ASSERT_EQ(well2->GetName(), "Well2");
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"Well1", "1"},          {"well10 * 2", "20"},    {"WELL2(0, 0)", "2"},  {"Well[10]", "10"},
        {"Well[2] + 1", "3"},    {"Well[3]", "$N/A"},     {"Well[2].Head", "22"}, {"Well[1].Head", "1"},
        {"Well[3].Head", "$N/A"}, {"Well[2].K[2]", "202"}, {"Well[1].K[2]", "1"},  {"Well[2].k[7]", "2"},
        {"Well2.Head", "22"},
        // A family member that is not there is a reference without a layer.
        {"IsNA(Well[3])", "1"},  {"IsNAN(Well[3])", "0"}, {"IsNumber(Well[3])", "0"}, {"IsNumber(Well[2])", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.text), c.value) << c.text;
}

// A layer's name with a position gives the layer's value there; the name
// alone gives the current point's, and the context's own position is back
// afterwards.
TEST_F(ARootLayerFunCxTest, ALayerNameWithAPositionEvaluatesThere) {
    for (const char* type : {"Information", "Domain", "Data"}) {
        SCOPED_TRACE(type);
        ALayer* layer = Layer("Eastward", type);
        layer->AddFunctionContext(new ALayerFunCx(layer));
        Parameter(layer, "Value", "X() * 2 + Y() / 10");
        const struct {
            const char* text;
            double value;
        } cases[] = {
            {"Eastward", 2 * 5 + 0.7},
            {"Eastward(X() + 100, Y())", 2 * 105 + 0.7},
            {"Eastward(1, 2)", 2 + 0.2},
            {"Eastward(X() + 100, Y()) - Eastward", 200},
            // The argument is evaluated at the current point, the inner call at its own.
            {"Eastward(Eastward(X(), 0), 0)", 2 * 10},
            {"Eastward.Value(0, 20) + X()", 2 + 5},
        };
        for (const auto& c : cases) {
            std::string message;
            std::unique_ptr<AExpression> expression = Parse(main, c.text, &message);
            ASSERT_NE(expression, nullptr) << c.text << ": " << message;
            AEvaluateContext context(5.0, 7.0, 1);
            context.SetLayer(main);
            GeneralValue value;
            expression->Evaluate(context, value);
            ASSERT_EQ(value.Type(), valuetype::kReal) << c.text;
            EXPECT_DOUBLE_EQ(value.RealValue(), c.value) << c.text;
            EXPECT_EQ(context.fX, 5.0) << c.text;
            EXPECT_EQ(context.fY, 7.0) << c.text;
        }
        // The next kind's layer takes the name.
        layer->SetName(std::string("Done") + type);
    }
}

TEST_F(ARootLayerFunCxTest, OnlyValueLayersDirectlyUnderTheRootAreNames) {
    ALayer* mesh = Layer("Triangles", "Mesh");
    Parameter(mesh, "Head", "4", ALayer::kNodeParameters | ALayer::kLayerParameters);
    ALayer* group = Layer("Group1", "Group");
    auto* inner = new ALayer(nullptr, group, {}, "Information", &manager);
    inner->SetName("Inner");
    Parameter(inner, "Level", "9");
    ALayer* data = Layer("Rain", "Data");
    Parameter(data, "Amount", "3");

    EXPECT_EQ(Parse(main, "Triangles"), nullptr);
    EXPECT_EQ(Parse(main, "Inner"), nullptr);
    EXPECT_EQ(Value("Rain + 1"), "4");
    EXPECT_EQ(Message("Well1(1)"),
              "* To evaluate 'Well1' at certain position, specify Well1(X,Y).  (1 parameter(s) were found!).\n\n");
    EXPECT_NE(Message("Well[2].Nothing").find("* Unknown parameter \"Nothing.\" !\n"), std::string::npos);
    // A suffix after a call that named one layer names nothing.
    EXPECT_EQ(Parse(main, "Well2(0, 0).Head"), nullptr);
}

TEST_F(ARootLayerFunCxTest, RenamingALayerRewritesTheNamesThatReferToIt) {
    std::unique_ptr<AExpression> expression = Parse(main, "Well2 * 2 + Well1");
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(Renamed(*expression, "Well2", "Spring", well2), "Spring * 2 + Well1");
}

// The root's layer names without the real shortcuts: every name is made a
// reference and resolved.
class UnhurriedRootLayerFunCx : public ARootLayerFunCx {
public:
    using ARootLayerFunCx::ARootLayerFunCx;
    int HasRealCall(void*) override { return 0; }
    int HasResolvedCall(void*) override { return 0; }
};

// Layer names inside arithmetic give, bit for bit and with the same errors,
// what the names resolved as references give.
TEST_F(ARootLayerFunCxTest, LayerNamesInArithmeticGiveWhatTheReferencesGive) {
    // The layers of SetUp in another manager, and in both the layers that
    // raise, divide or give a text.
    ALayerManager slowManager;
    ALayer* slowMain = slowManager.AddLayer("Main", "Information", nullptr);
    auto add = [&](ALayerManager& owner, const char* name, std::vector<std::pair<const char*, const char*>> values) {
        ALayer* layer = owner.AddLayer(name, "Information", nullptr);
        layer->AddFunctionContext(new ALayerFunCx(layer));
        Parameter(layer, "Depth", "-5", ALayer::kElementParameters);
        for (const auto& [parameter, text] : values) Parameter(layer, parameter, text);
    };
    add(slowManager, "Well1", {{"Level", "1"}});
    add(slowManager, "Well2", {{"Level", "2"}, {"Head", "22"}, {"K1", "201"}, {"K2", "202"}});
    add(slowManager, "Well10", {{"Level", "10"}});
    for (ALayerManager* owner : {&manager, &slowManager}) {
        add(*owner, "Cracked", {{"Value", "1 / (X() - X())"}});
        add(*owner, "Circle", {{"Value", "Circle + 1"}});
        add(*owner, "Steep", {{"Value", "1 / (X() - 5)"}});
        add(*owner, "Word", {{"Value", "\"w\""}});
    }
    ALayer* slowRoot = slowMain->GetParentLayer();
    ASSERT_NE(main->GetParentLayer(), slowRoot);
    for (std::int32_t i = 0; i < slowRoot->CountFunctionContexts(); ++i) {
        AFunctionContext* context = slowRoot->FunctionContextAt(i);
        if (dynamic_cast<ARootLayerFunCx*>(context) == nullptr) continue;
        slowRoot->ReleaseFunctionContext(context);
        delete context;
        slowRoot->AddFunctionContext(new UnhurriedRootLayerFunCx(slowRoot));
        break;
    }
    const char* const formulas[] = {
        "Well1 * 2 + Well10", "Well2 / (X() - 5)", "Well1(1, 2) + Well2 * X()", "Cracked + Well1",
        "Circle * 2 - Well2", "Steep * Well10 + 1", "Word * 2 + Well1", "Well[2] * 2 + Well1",
    };
    const ARealPoint positions[] = {{5.0, 7.0}, {0.0, 0.0}, {-3.5, 1e300}};
    for (const char* formula : formulas) {
        std::unique_ptr<AExpression> quick = Parse(main, formula);
        std::unique_ptr<AExpression> plain = Parse(slowMain, formula);
        ASSERT_TRUE(quick && plain) << formula;
        ExpectSameOutcomes(main, *quick, slowMain, *plain, positions);
    }
    std::unique_ptr<AExpression> quick = Parse(main, formulas[0]);
    std::unique_ptr<AExpression> plain = Parse(slowMain, formulas[0]);
    EXPECT_TRUE(quick->Tree()->Program().RunsFast());
    EXPECT_FALSE(plain->Tree()->Program().RunsFast());
    quick.reset();
    plain.reset();
    DeleteTree(slowManager);
}

}  // namespace
