// Long lists: a virtual list of 100 000 rows (its owner draws the rows in
// view when asked) and a list of 10 000 stored rows.  Opening the list in
// its window, scrolling to its end, drawing one screen and selecting a
// range each should take well under 10 ms.
#include "kit/core/keys.h"
#include "kit/objects/internal.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kVirtualRows = 100000;
constexpr int kStoredRows = 10000;

const char* const kResources = R"(
module ListBench
window wList box 0 0 640 480 label "List" {
  listbox Rows*LBox box 0 0 620 460 style 3
}
)";

// The owner draws each cell it is asked for.
std::intptr_t OwnerProc(kit::Object* o, int code) {
    if (code == kit::kNfyListDrawCell) {
        const kit::Cell cell = LBOX_CurQueryCell(o->AsWidget());
        LBOX_DefCellDrawStr(o->AsWidget(), "Row " + std::to_string(cell.row) + ", column " + std::to_string(cell.col));
        return 1;
    }
    return o->DefaultNotify(code);
}

void StartKit() {
    setenv("KIT_BACKEND", "headless", 1);
    kit::testing::Reset();
    kit::res::OpenLibraryText("ListBench", kResources, "/bench/listbench.dat");
}

void StopKit() {
    kit::testing::Reset();
    kit::res::CloseLibrary("ListBench");
}

// Loads the window and fills its list (virtual or stored rows); shown and
// drawn when `show`.
kit::Widget* OpenList(bool isVirtual, bool show, kit::Window** window) {
    *window = WIN_Load("ListBench", "wList");
    kit::Widget* list = kit::testing::FindChild(*window, "Rows*LBox");
    WGT_SetNfyProc(list, &OwnerProc);
    LBOX_SetSelFlags(list, kit::kSelMultiple);
    if (isVirtual) {
        LBOX_SetVirtualRows(list, kVirtualRows);
    } else {
        for (int row = 1; row <= kStoredRows; ++row) {
            LBOX_GoColRow(list, 1, row);
            LBOX_CurSetClientData(list, list);
        }
    }
    if (show) {
        WIN_Show(*window);
        kit::testing::Drain();
    }
    return list;
}

int Rows(bool isVirtual) { return isVirtual ? kVirtualRows : kStoredRows; }

// Loading the window and filling its list (arg 2: shown and drawn too).
void BM_ListOpen(benchmark::State& state) {
    StartKit();
    const bool isVirtual = state.range(0) != 0;
    for (auto _ : state) {
        kit::Window* window = nullptr;
        OpenList(isVirtual, state.range(1) != 0, &window);
        state.PauseTiming();
        WIN_SelfTerminate(window);
        kit::detail::FlushDisposed();
        state.ResumeTiming();
    }
    StopKit();
}

// Scrolling from the first page to the last by the End key (the cursor's
// row selected and shown), drawn; then back by Home.
void BM_ListScrollToEnd(benchmark::State& state) {
    StartKit();
    const bool isVirtual = state.range(0) != 0;
    kit::Window* window = nullptr;
    kit::Widget* list = OpenList(isVirtual, true, &window);
    kit::testing::Click(list, {1, 0, kit::Point{20, 5}, false});
    kit::testing::Drain();
    for (auto _ : state) {
        kit::testing::Key(window, kit::kKeyEnd);
        kit::testing::Drain();
        state.PauseTiming();
        if (LBOX_QueryViewOrigin(list) != LBOX_QueryScrollRange(list)) state.SkipWithError("not at the end");
        kit::testing::Key(window, kit::kKeyHome);
        kit::testing::Drain();
        state.ResumeTiming();
    }
    StopKit();
}

void BM_ListDrawScreen(benchmark::State& state) {
    StartKit();
    const bool isVirtual = state.range(0) != 0;
    kit::Window* window = nullptr;
    kit::Widget* list = OpenList(isVirtual, true, &window);
    LBOX_SetViewOrigin(list, Rows(isVirtual) / 2);
    for (auto _ : state) {
        WGT_Inval(list, nullptr);
        kit::testing::Drain();
    }
    StopKit();
}

// A click on the first row, then Shift and a click on the last: every row
// selected, drawn.
void BM_ListSelectRange(benchmark::State& state) {
    StartKit();
    const bool isVirtual = state.range(0) != 0;
    kit::Window* window = nullptr;
    kit::Widget* list = OpenList(isVirtual, true, &window);
    const kit::Point firstRow{20, 5};
    for (auto _ : state) {
        state.PauseTiming();
        LBOX_SetViewOrigin(list, 1);
        kit::testing::Click(list, {1, 0, firstRow, false});
        kit::testing::Drain();
        LBOX_SetViewOrigin(list, Rows(isVirtual));
        kit::testing::Drain();
        int col = 0, top = 0, cols = 0, shown = 0;
        LBOX_QueryViewRange(list, col, top, cols, shown);
        const kit::Point lastRow{20, static_cast<std::int16_t>((Rows(isVirtual) - top) * kit::kListRowHeight + 5)};
        state.ResumeTiming();
        kit::testing::Click(list, {1, kit::kModShift, lastRow, false});
        kit::testing::Drain();
        state.PauseTiming();
        int firstCol = 0, firstSelected = 0, moreCols = 0, moreRows = 0;
        LBOX_SelQueryBounds(list, firstCol, firstSelected, moreCols, moreRows);
        if (firstSelected != 1 || moreRows != Rows(isVirtual) - 1) state.SkipWithError("the range is not selected");
        state.ResumeTiming();
    }
    StopKit();
}

// Argument 1: the virtual list; 0: the stored rows.
BENCHMARK(BM_ListOpen)->ArgNames({"virtual", "shown"})->Args({1, 1})->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListScrollToEnd)->ArgName("virtual")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDrawScreen)->ArgName("virtual")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSelectRange)->ArgName("virtual")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
