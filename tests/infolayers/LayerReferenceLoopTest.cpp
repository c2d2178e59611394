// A layer parameter whose value leads back to itself through the names of
// layers: directly, through another layer and through a family of layers.
// The value is "$NaN" and, where the evaluation reports its errors, the
// message names the loop, parameter by parameter; a long chain without a
// loop has its value, and one longer than the bound ends in the language's
// error.
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AEvaluationChain.h"
#include "expression/ExpressionValues.h"
#include "framework/base/GeneralValue.h"
#include "kit/core/err.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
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

// Layers L1 to Ln, each naming the next, the last of value 1.
std::string ChainText(int layers) {
    std::string text;
    for (int i = 1; i <= layers; ++i) {
        text += LayerText("L" + std::to_string(i), i < layers ? "L" + std::to_string(i + 1) + " + 1" : "1");
    }
    return text;
}

// As many layers each naming the next as formulas may be evaluated inside
// each other, without a loop: the first has the value of the chain, and
// nothing is pending.
TEST_F(LayerReferenceTest, AChainAsLongAsTheBoundHasItsValue) {
    document->GetLayerManager()->AddLayersFromText(ChainText(AEvaluationChain::kMostLinks), nullptr);
    const GeneralValue value = EvaluateFirst(0);
    ASSERT_EQ(expr::TypeOf(value), kRealType);
    EXPECT_EQ(value.RealValue(), static_cast<double>(AEvaluationChain::kMostLinks));
    EXPECT_EQ(kit::PendingError().messageId, 0);
}

// The same chain within half of the stack a thread has by default (8 MB):
// the bound leaves that much room under the sanitizers' larger frames too.
TEST_F(LayerReferenceTest, AChainAsLongAsTheBoundTakesLessThanHalfTheStack) {
    document->GetLayerManager()->AddLayersFromText(ChainText(AEvaluationChain::kMostLinks), nullptr);
    ALayer* first = document->GetLayerManager()->FindLayerByName("L1");
    ASSERT_NE(first, nullptr);
    struct Run {
        ALayer* layer;
        double value = 0.0;
    } run{first};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{4} << 20), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      auto& r = *static_cast<Run*>(argument);
                      AEvaluateContext context(0.5, 0.5, 1);
                      context.SetLayer(r.layer);
                      GeneralValue out;
                      r.layer->EvaluateAt(out, context);
                      r.value = out.RealValue();
                      return nullptr;
                  },
                  &run),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(run.value, static_cast<double>(AEvaluationChain::kMostLinks));
}

// Ten thousand layers each naming the next: the evaluation is cut off at the
// bound with the language's error, which names the formula evaluated, the
// chain (its first and last links) and the bound; quietly the value is
// "$NaN" and nothing is pending.  The formulas on the way back out, which
// run again where their fast code met the failure, do not go down the chain
// anew: that would take twice as long for every layer.
TEST_F(LayerReferenceTest, AChainOfTenThousandLayersEndsInTheLanguagesError) {
    document->GetLayerManager()->AddLayersFromText(ChainText(10000), nullptr);
    const GeneralValue reported = EvaluateFirst(0);
    EXPECT_EQ(expr::TypeOf(reported), kNaNType);
    const kit::ErrorRecord error = kit::PendingError();
    EXPECT_EQ(error.severity, 3);
    EXPECT_EQ(error.code, 5002);
    EXPECT_EQ(error.messageId, 5010);
    EXPECT_EQ(error.args[0], "L2 + 1");
    EXPECT_EQ(error.args[1], "L1.K -> L2.K -> L3.K -> ... -> L999.K -> L1000.K -> L1001.K");
    EXPECT_EQ(error.args[2], std::to_string(AEvaluationChain::kMostLinks));
    const GeneralValue quiet = EvaluateFirst(1);
    EXPECT_EQ(expr::TypeOf(quiet), kNaNType);
    EXPECT_EQ(kit::PendingError().messageId, 0);
    // A layer near the end of the chain is within the bound.
    ALayer* near = document->GetLayerManager()->FindLayerByName("L9500");
    ASSERT_NE(near, nullptr);
    AEvaluateContext context(0.5, 0.5, 0);
    context.SetLayer(near);
    GeneralValue value;
    near->EvaluateAt(value, context);
    ASSERT_EQ(expr::TypeOf(value), kRealType);
    EXPECT_EQ(value.RealValue(), 501.0);
    ERR_Clear();
}

}  // namespace
