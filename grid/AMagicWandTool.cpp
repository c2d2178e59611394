/*
 * A click on a closed contour of the domain layer starts generation in the tool's own layer.
 * Cursor and click both resolve the screen point through FindDomainContour, so the active cursor
 * appears just where a click would find an outline. IsUsable asks the domain layer's family the
 * same question without a point. No contour or layer is kept here between calls, so each call
 * looks them up again.
 */
#include "grid/AMagicWandTool.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/AOIResource.h"
#include "grid/GridToolSupport.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/backend/dsply.h"

namespace {

const bool gRegistered = [] {
    // Registration runs as a side effect of initialising this constant, during static
    // initialisation.
    gridtools::Register(AMagicWandTool::kName, &MakeCursorTool<AMagicWandTool>, "MagicWandButton", 0,
                        {"Mesh", "Grid", "QuadMesh"});
    return true;
}();

}  // namespace

ALayer* AMagicWandTool::Layer() { return dynamic_cast<ALayer*>(GetLayer()); }

AContourLayer* AMagicWandTool::DomainLayer() {
    ALayer* layer = Layer();
    return layer != nullptr ? AContourLayer::Of(layer->GetLayerInfo().GetDomainLayer()) : nullptr;
}

AGraphicContour* AMagicWandTool::FindDomainContour(ALocalPoint point) {
    AContourLayer* domain = DomainLayer();
    AGraphicContourFamily* family = domain != nullptr ? domain->FindContourFamily() : nullptr;
    if (family == nullptr) return nullptr;
    ARealPoint real;
    // The domain layer does the conversion, not the tool's own layer, because the contours are
    // searched in its coordinates.
    domain->ScreenToReal(point, real);
    ARealPoint tolerance(0.0, 0.0);
    // Without a scale manager the tolerance stays zero in both directions.
    if (AScaleManager* scales = domain->GetScaleManager()) tolerance = scales->GetPickTolerance();
    AGraphicContour* contour = family->FindContourNear(real, tolerance.x, tolerance.y);
    // Only an outline can be generated over.
    if (contour == nullptr || !contour->IsClosed() || contour->IsPoint()) return nullptr;
    return contour;
}

int AMagicWandTool::IsUsable() {
    ALayer* layer = Layer();
    if (layer == nullptr || layer->CanGenerateOverDomainContour() == 0) return 0;
    AContourLayer* domain = DomainLayer();
    const AGraphicContourFamily* family = domain != nullptr ? domain->FindContourFamily() : nullptr;
    return family != nullptr && family->HasClosedContour() != 0 ? 1 : 0;
}

void AMagicWandTool::AdjustCursor(ALocalPoint point, int) {
    ALayer* layer = Layer();
    if (layer == nullptr) return;
    const ACursor cursor(kModule, FindDomainContour(point) != nullptr ? kActiveCursor : kInactiveCursor);
    layer->SetCursor(cursor.Get());
}

int AMagicWandTool::DoClick(ALocalPoint point) {
    ALayer* layer = Layer();
    AGraphicContour* contour = FindDomainContour(point);
    // Finding an outline is not enough: a layer that answers 0 to the request also ends in the
    // beep and a result of 0.
    if (layer == nullptr || contour == nullptr || layer->GenerateOverDomainContour(contour) == 0) {
        DSPLY_Beep();
        return 0;
    }
    return 1;
}
