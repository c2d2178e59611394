// A layer parameter whose value leads back to itself through the names of
// layers: directly, through another layer and through a family of layers.
// The value is "$NaN" and, where the evaluation reports its errors, the
// message names the loop, parameter by parameter; a long chain without a
// loop has its value.
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/GeneralValue.h"
#include "kit/core/err.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An information layer with one layer parameter "K" of the value.
std::string LayerText(const std::string& name, const std::string& value) {
    return "Layer: { Name: \"" + name + "\" Type: \"Information\" Parameter: { Name: \"K\" Value Type: Real Value: \"" +
           value + "\" Parameter Type: Layer } }\n";
}

struct LoopCase {
    const char* name;
    std::string layers;
    // The text of the formula met again, and the loop.
    const char* formula;
    const char* loop;
};

class LayerReferenceTest : public projecttest::NewProjectTest {
protected:
    // L1's value at a point with a context that reports its errors (or
    // not), and the error left pending.
    GeneralValue EvaluateFirst(std::int32_t quiet) {
        ALayer* first = document->GetLayerManager()->FindLayerByName("L1");
        EXPECT_NE(first, nullptr);
        AEvaluateContext context(0.5, 0.5, quiet);
        context.SetLayer(first);
        GeneralValue out;
        ERR_Clear();
        kit::CatchFrame([&] { first->EvaluateAt(out, context); });
        return out;
    }
};

class LayerReferenceLoop : public LayerReferenceTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(LayerReferenceLoop, GivesNaNAndTheMessageNamesTheLoop) {
    const LoopCase& c = GetParam();
    document->GetLayerManager()->AddLayersFromText(c.layers, nullptr);
    const GeneralValue reported = EvaluateFirst(0);
    EXPECT_EQ(expr::TypeOf(reported), kNaNType);
    const kit::ErrorRecord error = kit::PendingError();
    EXPECT_EQ(error.messageId, 5003);
    EXPECT_EQ(error.args[0], c.formula);
    EXPECT_EQ(error.args[1], c.loop);
    // Quietly: the same value and nothing pending.
    const GeneralValue quiet = EvaluateFirst(1);
    EXPECT_EQ(expr::TypeOf(quiet), kNaNType);
    EXPECT_EQ(kit::PendingError().messageId, 0);
    ERR_Clear();
}

const LoopCase kLoops[] = {
    {"ItsOwnLayer", LayerText("L1", "L1 + 1"), "L1 + 1", "L1.K -> L1.K"},
    {"ThroughAnotherLayer", LayerText("L1", "L2 + 1") + LayerText("L2", "2 * L1"), "L2 + 1", "L1.K -> L2.K -> L1.K"},
    {"ThroughTwoLayers", LayerText("L1", "L2 + 1") + LayerText("L2", "L3") + LayerText("L3", "L1 - 1"), "L2 + 1",
     "L1.K -> L2.K -> L3.K -> L1.K"},
    {"ThroughAFamily", LayerText("L1", "W[2] + 1") + LayerText("W1", "5") + LayerText("W2", "L1 * 2"), "W[2] + 1",
     "L1.K -> W2.K -> L1.K"},
};

INSTANTIATE_TEST_SUITE_P(Loops, LayerReferenceLoop, testing::ValuesIn(kLoops),
                         [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// A thousand layers each naming the next, without a loop: the first has the
// value of the chain, and nothing is pending.
TEST_F(LayerReferenceTest, AChainOfAThousandLayersHasItsValue) {
    std::string text;
    for (int i = 1; i <= 1000; ++i) {
        text += LayerText("L" + std::to_string(i), i < 1000 ? "L" + std::to_string(i + 1) + " + 1" : "1");
    }
    document->GetLayerManager()->AddLayersFromText(text, nullptr);
    const GeneralValue value = EvaluateFirst(0);
    ASSERT_EQ(expr::TypeOf(value), kRealType);
    EXPECT_EQ(value.RealValue(), 1000.0);
    EXPECT_EQ(kit::PendingError().messageId, 0);
}

}  // namespace
