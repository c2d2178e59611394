#include "grid/ADeleteLineTool.h"

#include "grid/AAddLineTool.h"
#include "grid/ADeleteGridLine.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "kit/backend/dsply.h"

namespace {

const bool gRegistered = [] {
    ACursorToolRecord record;
    record.name = ADeleteLineTool::kName;
    record.factory = &MakeCursorTool<ADeleteLineTool>;
    record.button = AToolButtonRef("DeleteButton", 0);
    record.sticky = 1;
    record.isDefault = 0;
    record.layerTypes = {"Grid"};
    record.modifierTable = {{0, 255, ""}};
    RegisterCursorTool(record);
    return true;
}();

}  // namespace

int ADeleteLineTool::IsUsable() {
    AGridLayer* layer = GridLayerOf(*this);
    AGraphicGrid* grid = layer != nullptr ? layer->GetGraphicGrid() : nullptr;
    return grid != nullptr && grid->IsMarked() == 0 ? 1 : 0;
}

void ADeleteLineTool::AdjustCursor(ALocalPoint point, int) {
    if (AGridLayer* layer = GridLayerOf(*this)) layer->UpdateDeleteLineCursor(point);
}

int ADeleteLineTool::Start(ALocalPoint point, int click) {
    AGridLayer* layer = GridLayerOf(*this);
    AGraphicGrid* grid = layer != nullptr ? layer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) {
        DSPLY_Beep();
        return 0;
    }
    layer->PostCommand(new ADeleteGridLine(layer, grid, point, click));
    return 1;
}
