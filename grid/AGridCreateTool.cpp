#include "grid/AGridCreateTool.h"

#include "framework/AKitResources.h"
#include "grid/AAddLineTool.h"
#include "grid/ACreateGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridResources.h"

namespace {

const bool gRegistered = [] {
    ACursorToolRecord record;
    record.name = AGridCreateTool::kName;
    record.factory = &MakeCursorTool<AGridCreateTool>;
    record.button = AToolButtonRef("GridCreateButton", 0);
    record.sticky = 0;
    record.isDefault = 0;
    record.layerTypes = {"Grid"};
    record.modifierTable = {{0, 255, ""}};
    RegisterCursorTool(record);
    return true;
}();

}  // namespace

int AGridCreateTool::IsUsable() {
    AGridLayer* layer = GridLayerOf(*this);
    return layer != nullptr && layer->GetGraphicGrid() == nullptr ? 1 : 0;
}

void AGridCreateTool::AdjustCursor(ALocalPoint, int) {
    AGridLayer* layer = GridLayerOf(*this);
    if (layer == nullptr) return;
    const ACursor cursor(gridres::kModule, gridres::kCreationCursor);
    layer->SetCursor(cursor.Get());
}

int AGridCreateTool::DoDrag(ALocalPoint point) {
    AGridLayer* layer = GridLayerOf(*this);
    if (layer == nullptr) return 0;
    layer->PostCommand(new ACreateGrid(layer, point));
    return 1;
}
