/*
 * Cuts a contour at the edge the user clicks, by posting a split command to the contour layer.
 * Pointer moves and clicks both go through NoteSegmentAt, which records in one flag whether a
 * cuttable edge is near; the cursor shows that flag and DoDrag obeys it.
 */
#include "infolayers/ARemoveSegmentTool.h"

#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/ASplitContour.h"
#include "infolayers/ContourEdgePick.h"
#include "infolayers/ContourResources.h"
#include "infolayers/ContourToolSupport.h"

namespace {

// The tool registers itself while static objects are initialized; the bool exists to give that
// call an initializer to run in.
const bool gRegistered = [] {
    contourtools::RegisterTwins("RemoveSegmentTool", "RemoveSegmentButton", &MakeCursorTool<ARemoveSegmentTool>);
    return true;
}();

}  // namespace

int ARemoveSegmentTool::IsUsable() {
    return contourtools::HasEdges(contourtools::ContourLayerOf(*this)) ? 1 : 0;
}

void ARemoveSegmentTool::NoteSegmentAt(ALocalPoint point) {
    // Cleared first, so that a missing layer or a point near no edge counts as nothing to cut.
    segmentUnderPointer_ = false;
    AContourLayer* layer = contourtools::ContourLayerOf(*this);
    if (layer == nullptr) return;
    const AContourEdgePick pick = PickContourEdge(*layer, point);
    if (pick.Near()) {
        const AGraphicContourFamily* family = layer->FindContourFamily();
        // Ruled out is a closed contour that has a parent, unless its family is a domain family;
        // open contours and those without a parent may be cut.
        const bool mayCut =
            !pick.contour->IsClosed() || pick.contour->GetParent() == nullptr || family->IsDomainFamily() != 0;
        segmentUnderPointer_ = mayCut;
    }
}

void ARemoveSegmentTool::AdjustCursor(ALocalPoint point, int) {
    NoteSegmentAt(point);
    AContourLayer* layer = contourtools::ContourLayerOf(*this);
    if (layer == nullptr) return;
    const ContourResources& resources = GetContourResources();
    layer->SetCursor(segmentUnderPointer_ ? resources.removeSegmentEnabled.Get()
                                          : resources.removeSegmentDisabled.Get());
}

int ARemoveSegmentTool::DoDrag(ALocalPoint point) {
    // Where the button went down, not where the pointer was last seen.
    NoteSegmentAt(point);
    AContourLayer* layer = contourtools::ContourLayerOf(*this);
    if (layer == nullptr || !segmentUnderPointer_) return 0;
    // The command receives the point and not the edge picked above.
    layer->PostCommand(new ASplitContour(layer, point));
    return 1;
}
