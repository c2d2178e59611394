/*
 * Turns a click or drag into a posted AAddVertexToContour command for the contour layer the tool
 * belongs to, and shows beforehand through the cursor whether an edge is near.
 */
#include "infolayers/AAddVertexTool.h"

#include "infolayers/AAddVertexToContour.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/ContourEdgePick.h"
#include "infolayers/ContourResources.h"
#include "infolayers/ContourToolSupport.h"

namespace {

const bool gRegistered = [] {
    contourtools::RegisterTwins("AddVertexTool", "AddVertexButton", &MakeCursorTool<AAddVertexTool>);
    return true;
}();

}  // namespace

int AAddVertexTool::IsUsable() { return contourtools::HasEdges(contourtools::ContourLayerOf(*this)) ? 1 : 0; }

void AAddVertexTool::AdjustCursor(ALocalPoint point, int) {
    AContourLayer* layer = contourtools::ContourLayerOf(*this);
    if (layer == nullptr) return;
    const ContourResources& resources = GetContourResources();
    // This pick only chooses the cursor. DoDrag posts its command without looking at it, so a
    // click under the disabled cursor still reaches the command.
    const bool near = PickContourEdge(*layer, point).Near();
    layer->SetCursor(near ? resources.addVertexEnabled.Get() : resources.addVertexDisabled.Get());
}

int AAddVertexTool::DoDrag(ALocalPoint point) {
    AContourLayer* layer = contourtools::ContourLayerOf(*this);
    if (layer == nullptr) return 0;
    layer->PostCommand(new AAddVertexToContour(layer, point));
    return 1;
}
