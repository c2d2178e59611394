// The rubber-band line from the press point to the pointer, and the base of
// the polygon and triangle trackers.  With Shift held (when the tracker
// constrains its points) the direction snaps to steps of 15 degrees and the
// length is kept.
#pragma once

#include <cstdint>

#include "framework/ATracker.h"

class ALayerBase;

namespace kit {
class Pen;
}

class AStretchLine : public ATracker {
public:
    AStretchLine() = default;

    // Initialises the tracker on the layer, its next handler as context.
    virtual void InitForLayer(ALayerBase* layer, ALocalPoint startPoint, bool canUndo, bool causesChange);
    virtual kit::Pen* GetFeedbackPen();
    // Degrees.
    virtual double GetAngleStep() { return 15.0; }

    ATracker* TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint& previous, ALocalPoint& current,
                        int changed) override;
    void ConstrainPoint(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                        ALocalPoint& current, int changed) override;
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;

    ALayerBase* GetLayer() const { return fLayer; }

protected:
    ALayerBase* fLayer = nullptr;
    // Set while a subclass draws a second segment: no status update, and
    // the subclass's other pen.
    std::int32_t fDrawingExtraSide = 0;
};

// The end point turned to the nearest multiple of the step (degrees) around
// the anchor, at the same distance, rounded to pixels.
ALocalPoint SnapDirection(const ALocalPoint& anchor, const ALocalPoint& current, double stepDegrees);
