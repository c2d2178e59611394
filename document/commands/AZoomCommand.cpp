/*
 * Zooms a layer's view to a target scale around a real point. The three constructors differ only
 * in how they find scale and centre; each ends in SetTarget, which resolves the display layer, its
 * scroller and its scale manager. DoIt then hands the stored target to the scale manager.
 */
#include "document/commands/AZoomCommand.h"

#include <algorithm>

#include "framework/ALayerBase.h"
#include "framework/AScroller.h"
#include "kit/widgets/sarea.h"

namespace {

// Gives null for no layer, no scroller or one of another class.
AScroller* ScrollerOf(ALayerBase* layer) {
    return layer != nullptr ? dynamic_cast<AScroller*>(layer->FindScroller(0)) : nullptr;
}

}  // namespace

AZoomCommand::AZoomCommand(ALayerBase* layer, double scale, const ARealPoint& centre)
    : AZoomScaleCommand(kNumber, layer, true, true, "") {
    SetTarget(layer, scale, centre, 0);
}

AZoomCommand::AZoomCommand(ALayerBase* layer, double scale) : AZoomScaleCommand(kNumber, layer, true, true, "") {
    ARealPoint centre;
    if (AScroller* scroller = ScrollerOf(layer)) {
        ALocalPoint pixel;
        scroller->GetViewCenter(pixel);
        layer->PixelToReal(pixel, centre);
    }
    SetTarget(layer, scale, centre, 0);
}

AZoomCommand::AZoomCommand(ALayerBase* layer, const ALocalRect& rect, int zoomOut)
    : AZoomScaleCommand(kNumber, layer, true, true, "") {
    double factor = 1.0;
    AScroller* scroller = ScrollerOf(layer);
    // An empty rectangle would divide by zero, so the factor stays 1.
    if (scroller != nullptr && rect.width > 0 && rect.height > 0) {
        const kit::Rect part = SAREA_PartToRect(scroller->GetScrollArea(), 1);
        const double vw = part.w + 2, vh = part.h + 2;
        if (zoomOut != 0) {
            // For a view of 400 by 300 and a rectangle of 200 by 100, zooming in takes min(2, 3) =
            // 2, so both sides fit; zooming out takes max(0.5, 0.33) = 0.5.
            factor = std::max(rect.width / vw, rect.height / vh);
        } else {
            factor = std::min(vw / rect.width, vh / rect.height);
        }
    }
    ARealPoint centre;
    if (layer != nullptr) layer->PixelToReal(ALocalPoint{rect.x + rect.width / 2, rect.y + rect.height / 2}, centre);
    SetTarget(layer, factor, centre, 1);
}

void AZoomCommand::GetName(std::string& name, bool) const { name = "Zoom"; }

void AZoomCommand::SetTarget(ALayerBase* layer, double scale, const ARealPoint& centre, int relative) {
    fView = layer != nullptr ? layer->GetDisplayLayer() : nullptr;
    fScroller = ScrollerOf(fView);
    fScaleManager = fView != nullptr ? fView->GetScaleManager() : nullptr;
    // A relative factor becomes absolute here, so running the command again does not multiply it
    // twice: factor 2 at scale 0.5 stores 1.
    fTargetScale = relative != 0 && fScaleManager != nullptr ? scale * fScaleManager->GetScale() : scale;
    fCentre = centre;
}

void AZoomCommand::DoIt() { ApplyScale(fTargetScale); }

void AZoomCommand::ApplyScale(double scale) {
    if (fScaleManager != nullptr) fScaleManager->ZoomTo(scale, fScroller, &fCentre);
}
