/*
 * Offers the drag that draws a grid in a layer without one. The tool registers itself at program
 * start, and a drag hands the start point to an ACreateGrid command, so nothing in the layer is
 * changed here.
 */
#include "grid/AGridCreateTool.h"

#include "framework/AOIResource.h"
#include "grid/ACreateGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridResources.h"
#include "grid/GridToolSupport.h"

namespace {

const bool gRegistered = [] {
    gridtools::Register(AGridCreateTool::kName, &MakeCursorTool<AGridCreateTool>, "GridCreateButton", 0);
    return true;
}();

}  // namespace

int AGridCreateTool::IsUsable() {
    AGridLayer* layer = gridtools::GridLayerOf(*this);
    // A layer holds one grid at most, so the tool is off once there is one.
    return layer != nullptr && layer->GetGraphicGrid() == nullptr ? 1 : 0;
}

void AGridCreateTool::AdjustCursor(ALocalPoint, int) {
    AGridLayer* layer = gridtools::GridLayerOf(*this);
    if (layer == nullptr) return;
    const ACursor cursor(gridres::kModule, gridres::kCreationCursor);
    layer->SetCursor(cursor.Get());
}

int AGridCreateTool::DoDrag(ALocalPoint point) {
    AGridLayer* layer = gridtools::GridLayerOf(*this);
    if (layer == nullptr) return 0;
    layer->PostCommand(new ACreateGrid(layer, point));
    return 1;
}
