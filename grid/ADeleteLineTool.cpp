/*
 * Provides the cursor tool that starts the delete-line command. Click and drag share Start, which
 * posts an ADeleteGridLine or beeps when the layer has no grid.
 */
#include "grid/ADeleteLineTool.h"

#include "grid/ADeleteGridLine.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridToolSupport.h"
#include "kit/backend/dsply.h"

namespace {

const bool gRegistered = [] {
    gridtools::Register(ADeleteLineTool::kName, &MakeCursorTool<ADeleteLineTool>, "DeleteButton", 1);
    return true;
}();

}  // namespace

int ADeleteLineTool::IsUsable() { return gridtools::HasUnlockedGrid(*this) ? 1 : 0; }

void ADeleteLineTool::AdjustCursor(ALocalPoint point, int) {
    if (AGridLayer* layer = gridtools::GridLayerOf(*this)) layer->UpdateDeleteLineCursor(point);
}

int ADeleteLineTool::Start(ALocalPoint point, int click) {
    AGridLayer* layer = gridtools::GridLayerOf(*this);
    AGraphicGrid* grid = layer != nullptr ? layer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) {
        DSPLY_Beep();
        return 0;
    }
    // The point goes in raw, unlike in the add-line tool: the command itself turns it into the
    // grid frame.
    layer->PostCommand(new ADeleteGridLine(layer, grid, point, click));
    return 1;
}
