/*
 * Provides the cursor tool that starts the add-line command. A click and a drag both go through
 * Start, which turns the press point into the grid frame, tests it against the grid's frame and
 * posts an AAddGridLine; the click flag tells that command which of the two it was. The axis is
 * read from the button variant at the time of use.
 */
#include "grid/AAddLineTool.h"

#include "framework/AOIResource.h"
#include "grid/AAddGridLine.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridResources.h"
#include "grid/GridToolSupport.h"
#include "kit/backend/dsply.h"

namespace {

// The registration runs as a side effect of initialising this constant, before any tool can be
// asked for by name.
const bool gRegistered = [] {
    gridtools::Register(AAddLineTool::kName, &MakeCursorTool<AAddLineTool>, "LineCreateButton", 1);
    return true;
}();

}  // namespace

int AAddLineTool::IsUsable() { return gridtools::HasUnlockedGrid(*this) ? 1 : 0; }

int AAddLineTool::Axis() { return GetVariant() == kRowVariant ? AGraphicGrid::kRowAxis : AGraphicGrid::kColumnAxis; }

const char* AAddLineTool::CursorName() {
    return Axis() == AGraphicGrid::kRowAxis ? gridres::kCreateHLineCursor : gridres::kCreateVLineCursor;
}

void AAddLineTool::AdjustCursor(ALocalPoint, int) {
    AGridLayer* layer = gridtools::GridLayerOf(*this);
    if (layer == nullptr) return;
    const ACursor cursor(gridres::kModule, CursorName());
    layer->SetCursor(cursor.Get());
}

int AAddLineTool::Start(ALocalPoint point, int click) {
    AGridLayer* layer = gridtools::GridLayerOf(*this);
    AGraphicGrid* grid = layer != nullptr ? layer->GetGraphicGrid() : nullptr;
    if (grid != nullptr) {
        ALocalRect frame;
        grid->GetScreenFrame(layer, frame);
        // Both a click and a drag start from the press point in the grid
        // frame, where the band and the new lines are measured.
        const ALocalPoint at = grid->ScreenToGridScreen(layer, point);
        // The test uses the turned point because the frame is that of the unturned grid; on a
        // rotated grid the raw point could miss.
        if (at.x >= frame.x && at.y >= frame.y && at.x < frame.x + frame.width && at.y < frame.y + frame.height) {
            layer->PostCommand(new AAddGridLine(layer, grid, at, Axis(), click));
            return 1;
        }
    }
    DSPLY_Beep();
    return 0;
}
