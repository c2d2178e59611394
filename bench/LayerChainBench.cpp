// A chain of information layers each naming the next (L1 = L2 + 1, ...,
// the last = 1), at 100, 300, 1 000, 3 000 and 10 000 layers:
// - BM_PasteLayerChain: the layers dialog pastes the chain's layer
//   description text into a new project (the dialog applies and reloads
//   once the layers are in its list);
// - BM_AddLayerChainFromText: the layer manager reads the same text, as a
//   plug-in's or the default project's layer text is read;
// - BM_EvaluateLayerChain: the first layer's value at a point, once, which
//   goes down the whole chain.
// Linear work shows as a time per layer that stays as the chain grows
// (the counter "per layer").  Before: 59 s to paste 1 000 layers and 50 s
// to evaluate the first once.
#include "bench/HeadlessProject.h"
#include "dialogs/ALayersDialog.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/GeneralValue.h"
#include "kit/platform/clipboard.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string ChainText(int layers) {
    std::string text;
    for (int i = 1; i <= layers; ++i) {
        const std::string value = i < layers ? "L" + std::to_string(i + 1) + " + 1" : "1";
        text += "Layer:\r\n{\r\n\tName: \"L" + std::to_string(i) + "\"\r\n\tType: \"Information\"\r\n"
                "\tParameter: \r\n\t{\r\n\t\tName: \"Value\"\r\n\t\tValue Type: Real\r\n\t\tValue: \"" +
                value + "\"\r\n\t\tParameter Type: Layer\r\n\t}\r\n}\r\n\r\n";
    }
    return text;
}

void PerLayer(benchmark::State& state) {
    state.counters["per layer"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

void BM_PasteLayerChain(benchmark::State& state) {
    const auto layers = static_cast<int>(state.range(0));
    const std::string text = ChainText(layers);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = benchsupport::NewHeadlessProject();
        auto* dialog = new ALayersDialog(document.get());
        dialog->OpenWindow();
        kit::clipboard::SetText(text);
        state.ResumeTiming();
        dialog->DoPasteLayer();
        state.PauseTiming();
        dialog->DoOK(nullptr, 0);
        if (document->GetLayerManager()->FindLayerByName("L" + std::to_string(layers)) == nullptr) {
            state.SkipWithError("the chain was not pasted");
        }
        document.reset();
        state.ResumeTiming();
    }
    PerLayer(state);
}
BENCHMARK(BM_PasteLayerChain)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddLayerChainFromText(benchmark::State& state) {
    const auto layers = static_cast<int>(state.range(0));
    const std::string text = ChainText(layers);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = benchsupport::NewHeadlessProject();
        state.ResumeTiming();
        document->GetLayerManager()->AddLayersFromText(text, nullptr);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    PerLayer(state);
}
BENCHMARK(BM_AddLayerChainFromText)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EvaluateLayerChain(benchmark::State& state) {
    const auto layers = static_cast<int>(state.range(0));
    const std::string text = ChainText(layers);
    double value = 0;
    for (auto _ : state) {
        // The first evaluation after the layers came: every tree is parsed.
        state.PauseTiming();
        auto document = benchsupport::NewHeadlessProject();
        document->GetLayerManager()->AddLayersFromText(text, nullptr);
        ALayer* first = document->GetLayerManager()->FindLayerByName("L1");
        AEvaluateContext& context = first->GetOwnEvaluateContext();
        context.fX = 0.5;
        context.fY = 0.5;
        GeneralValue out;
        state.ResumeTiming();
        first->EvaluateAt(out, context);
        state.PauseTiming();
        value = out.RealValue();
        document.reset();
        state.ResumeTiming();
    }
    if (value != layers) state.SkipWithError("the chain's value is wrong");
    PerLayer(state);
}
BENCHMARK(BM_EvaluateLayerChain)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
