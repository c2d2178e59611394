// The layers dialog's apply-and-reload cycle, which every edit in the dialog
// runs: on a project of 500 information layers of 10 parameters each, the
// layer manager brings every layer in line with the dialog's copies and the
// dialog takes fresh copies.  Goal: under 50 ms, so that the dialog never
// lags a person's typing.
#include "bench/HeadlessProject.h"
#include "dialogs/ALayersDialog.h"
#include "document/layers/ALayerInfo.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLayers = 500;
constexpr int kParameters = 10;

struct LargeProject {
    LargeProject() {
        document = benchsupport::NewHeadlessProject();
        ALayerManager* manager = document->GetLayerManager();
        ALayerInfoPtrBlock list;
        std::int32_t current = 0;
        manager->FillLayerInfoList(list, current);
        for (int i = 0; i < kLayers; ++i) {
            std::unique_ptr<ALayerInfo> info = ALayerInfo::ForType("Information", nullptr);
            info->SetName("Layer" + std::to_string(i));
            for (int p = 0; p < kParameters; ++p)
                info->InsertParameter(0x10, p - 1, "P" + std::to_string(p));
            list.push_back(std::move(info));
        }
        manager->ApplyLayerInfoList(list, 0, 0);
        dialog = new ALayersDialog(document.get());
        dialog->OpenWindow();
    }
    std::unique_ptr<AMeshDocument> document;
    ALayersDialog* dialog = nullptr;
};

LargeProject& Project() {
    static LargeProject project;
    return project;
}

// A visibility change of an empty layer: one apply without redraw and one
// reload, as the dialog runs after an edit.
void BM_LayersDialogApplyAndReload(benchmark::State& state) {
    LargeProject& project = Project();
    const std::int32_t row = project.dialog->CountRows();
    std::int32_t visible = 0;
    for (auto _ : state) {
        project.dialog->SetLayerVisible(row, visible);
        visible = 1 - visible;
    }
    state.counters["layers"] = project.dialog->CountRows();
}
BENCHMARK(BM_LayersDialogApplyAndReload)->Unit(benchmark::kMillisecond);

// The same cycle through the layer manager alone.
void BM_LayerManagerApplyAndFill(benchmark::State& state) {
    LargeProject& project = Project();
    ALayerManager* manager = project.document->GetLayerManager();
    ALayerInfoPtrBlock list;
    std::int32_t current = 0;
    manager->FillLayerInfoList(list, current);
    for (auto _ : state) {
        manager->ApplyLayerInfoList(list, 0, 0);
        manager->FillLayerInfoList(list, current);
    }
}
BENCHMARK(BM_LayerManagerApplyAndFill)->Unit(benchmark::kMillisecond);

}  // namespace
