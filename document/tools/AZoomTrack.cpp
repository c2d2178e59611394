/*
 * Draws the zoom rectangle during a drag and posts the matching zoom command at its end.
 */
#include "document/tools/AZoomTrack.h"

#include "document/commands/AZoomCommand.h"
#include "framework/ALayerBase.h"

AZoomTrack::AZoomTrack(std::int32_t number, ACommandHandler* context, ALayerBase* layer, ALocalPoint start,
                       int zoomOut)
    : AStretchRect(number, context, false, false, layer, start), fZoomOut(zoomOut != 0 ? 1 : 0) {}

// Phase, remember and show are ignored: given a layer, a call draws the rectangle between anchor
// and pointer and updates the layer status.
void AZoomTrack::DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                              const ALocalPoint& current, int, int) {
    if (fLayer == nullptr) return;
    ShowLayerStatus(fLayer, current);
    fLayer->DrawRect(CornerRect(anchor, current));
}

void AZoomTrack::DoIt() {
    if (fLayer == nullptr) return;
    fLayer->PostCommand(new AZoomCommand(fLayer, SpanRect(GetAnchor(), GetCurrent()), fZoomOut));
}
