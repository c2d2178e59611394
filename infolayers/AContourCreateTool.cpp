/*
 * Starts a new contour by posting an ACreateContour command to the tool's layer, and changes the
 * cursor over a vertex the new one would snap to.
 */
#include "infolayers/AContourCreateTool.h"

#include "infolayers/AContourLayer.h"
#include "infolayers/ACreateContour.h"
#include "infolayers/ContourResources.h"
#include "infolayers/ContourToolSupport.h"

namespace {

const bool gRegistered = [] {
    contourtools::RegisterTwins("ContourCreateTool", "ContourCreateButton", &MakeCursorTool<AContourCreateTool>);
    return true;
}();

}  // namespace

void AContourCreateTool::AdjustCursor(ALocalPoint point, int) {
    AContourLayer* layer = contourtools::ContourLayerOf(*this);
    if (layer == nullptr) return;
    ALocalPoint snapped;
    ARealPoint real;
    const ContourResources& resources = GetContourResources();
    // Only the answer matters here; the snapped positions are dropped.
    const bool onVertex = layer->SnapToVertex(point, snapped, real, 0) != 0;
    layer->SetCursor(onVertex ? resources.createVertexContour.Get() : resources.createContour.Get());
}

int AContourCreateTool::DoDrag(ALocalPoint point) {
    AContourLayer* layer = contourtools::ContourLayerOf(*this);
    if (layer == nullptr) return 0;
    const int variant = GetVariant();
    // At most one of the two flags is true. Variant 1 gives closed, 3 gives point, and 2 or any
    // other value gives false for both, which means an open line.
    layer->PostCommand(new ACreateContour(layer, point, variant == kClosedVariant, variant == kPointVariant));
    return 1;
}
