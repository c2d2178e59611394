// The values windows' "Copy": their chart becomes a chart object of a
// "Maps" layer.  Installed at start-up for the values windows, which lie
// below the picture layer.
#include "document/project/ADataValuesWindow.h"
#include "picture/APictLayer.h"
#include "picture/APictOIChart.h"

namespace {

void AddChartToMaps(ALayer* mapsLayer, const ARealRect& rect, const APictOIChartInformationRecord& settings) {
    auto* maps = dynamic_cast<APictLayer*>(mapsLayer);
    if (maps == nullptr) return;
    auto* chart = new APictOIChart(maps, rect);
    maps->AddToContainer(chart);
    chart->ApplyChartSettings(settings);
    maps->InvalidateAll();
}

[[maybe_unused]] const bool gInstalled = [] {
    SetChartToMapsMaker(&AddChartToMaps);
    return true;
}();

}  // namespace
