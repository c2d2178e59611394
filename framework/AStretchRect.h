// The rubber-band rectangle: a tracker that draws the dotted frame spanning
// the press point and the pointer on a layer.  What the finished rectangle
// does belongs to the subclass's DoIt.
#pragma once

#include <cstdint>

#include "framework/ATracker.h"

class ALayerBase;

class AStretchRect : public ATracker {
public:
    AStretchRect(std::int32_t number, ACommandHandler* context, bool canUndo, bool causesChange, ALayerBase* layer,
                 ALocalPoint startPoint);

    ATracker* TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint& previous, ALocalPoint& current,
                        int changed) override;
    // Shows the status for the pointer and draws the frame (rotated with a
    // rotated layer).
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;

    ALayerBase* GetLayer() const { return fLayer; }
    // The rectangle spanning the two points, both included: origin the
    // smaller coordinates, extent |d| + 1.  With a rotated layer both points
    // are first turned about its centre, as the frame is drawn.
    ALocalRect GetSpannedRect(const ALocalPoint& a, const ALocalPoint& b);

protected:
    ALayerBase* fLayer = nullptr;
};

// The rectangle spanning two points, both included: origin the smaller
// coordinates, extent |d| + 1.
ALocalRect SpanRect(const ALocalPoint& a, const ALocalPoint& b);
// The same rectangle with its extent as the distance between its corners
// (the form the layer's frame drawing takes).
ALocalRect CornerRect(const ALocalPoint& a, const ALocalPoint& b);
// Shows the layer's status for a point of its coordinates.
void ShowLayerStatus(ALayerBase* layer, const ALocalPoint& point);
