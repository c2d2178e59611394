// The zoom (command 10005, "Zoom"): the drawing scale of a layer's scale
// manager changes, and a real point comes to the centre of the view.  A
// zoom to a scale, to a scale around the present view centre, or to fit a
// pixel rectangle into the view (or, zooming out, the view into the
// rectangle).
#pragma once

#include "document/commands/AZoomScaleCommand.h"
#include "geometry/ARealPoint.h"

class AScroller;
struct ALocalRect;

class AZoomCommand : public AZoomScaleCommand {
public:
    static constexpr std::int32_t kNumber = 10005;

    AZoomCommand(ALayerBase* layer, double scale, const ARealPoint& centre);
    // Around the centre of the scroller's visible part.
    AZoomCommand(ALayerBase* layer, double scale);
    // By the factor that fits the rectangle (layer pixels) into the view,
    // or the view into the rectangle when zooming out, around its centre.
    AZoomCommand(ALayerBase* layer, const ALocalRect& rect, int zoomOut);

    void GetName(std::string& name, bool done) const override;
    void DoIt() override;

    // The layer's display layer, its scroller and scale manager, the scale
    // (times the present one when relative) and the centre.
    virtual void SetTarget(ALayerBase* layer, double scale, const ARealPoint& centre, int relative);
    virtual void ApplyScale(double scale);

    double GetTargetScale() const { return fTargetScale; }
    const ARealPoint& GetCentre() const { return fCentre; }

private:
    ALayerBase* fView = nullptr;
    AScroller* fScroller = nullptr;
    AScaleManagerBase* fScaleManager = nullptr;
    double fTargetScale = 1.0;
    ARealPoint fCentre;
};
