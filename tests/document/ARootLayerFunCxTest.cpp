#include "document/functions/ARootLayerFunCx.h"

#include "document/functions/ALayerFunCx.h"
#include "tests/document/LayerFunctionFixture.h"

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

}  // namespace
