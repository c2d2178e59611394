// A free-hand path: the pointer adds a point whenever it has moved 5 pixels
// or more (in either direction) from the last one.  The path drawn so far
// stays on the screen until the gesture ends.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/ATracker.h"

class ALayerBase;

class AStretchLasso : public ATracker {
public:
    // The least move, in pixels, that adds a point.
    static constexpr int kPointSpacing = 5;

    AStretchLasso(ALayerBase* layer, ALocalPoint startPoint, bool canUndo, bool causesChange);

    virtual const std::vector<ALocalPoint>& GetPath() const { return fPath; }

    ATracker* TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint& previous, ALocalPoint& current,
                        int changed) override;
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    void DrawFixedFeedback(AView* view, const ALocalRect& area) override;

    ALayerBase* GetLayer() const { return fLayer; }

protected:
    ALayerBase* fLayer = nullptr;
    std::vector<ALocalPoint> fPath;
    ALocalPoint fSegmentStart;
    ALocalPoint fLastPoint;
    std::int32_t fSegmentCount = 0;
};
