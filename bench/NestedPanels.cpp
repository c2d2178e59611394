// Building and disposing a window whose resource nests panels n deep: the
// time per level stays the same as n grows.
#include "kit/objects/internal.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void BM_NestedPanels(benchmark::State& state) {
    setenv("KIT_BACKEND", "headless", 1);
    kit::testing::Reset();
    const int depth = static_cast<int>(state.range(0));
    std::string text = "module Deep\nwindow wDeep box 0 0 10 10 {\n";
    for (int i = 0; i < depth; ++i) text += "panel p box 0 0 1 1 {\n";
    for (int i = 0; i <= depth; ++i) text += "}\n";
    kit::res::OpenLibraryText("Deep", text, "/deep/deep.dat");
    for (auto _ : state) {
        kit::Window* window = WIN_Load("Deep", "wDeep");
        WIN_SelfTerminate(window);
        kit::detail::FlushDisposed();
    }
    state.SetItemsProcessed(state.iterations() * depth);
    kit::res::CloseLibrary("Deep");
}
BENCHMARK(BM_NestedPanels)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
