// The zoom rectangle: a rubber band dragged with the zoom tool, drawn
// unrotated whatever the layer; at its end the view zooms to fit it (or,
// with Shift held when the drag began, zooms out by the same measure).
#pragma once

#include <cstdint>

#include "framework/AStretchRect.h"

class AZoomTrack : public AStretchRect {
public:
    AZoomTrack(std::int32_t number, ACommandHandler* context, ALayerBase* layer, ALocalPoint start, int zoomOut);

    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    // Posts the zoom to the rectangle spanned by the anchor and the pointer.
    void DoIt() override;

    bool ZoomsOut() const { return fZoomOut != 0; }

private:
    std::int32_t fZoomOut;
};
