// Three clicked points (a triangle element): the press gives the first, the
// release the second, the next press the third.  A point equal to the first,
// or a third point on the line through the other two, is refused with a
// silent failure that ends the gesture after the area is repainted.
#pragma once

#include <cstdint>

#include "framework/AStretchLine.h"

class AStretchTriangle : public AStretchLine {
public:
    AStretchTriangle() = default;

    void InitForLayer(ALayerBase* layer, ALocalPoint startPoint, bool canUndo, bool causesChange) override;
    // Raises a silent failure for a refused point (1 to 3).
    virtual void CheckNewPoint(int ordinal);

    int IsTrackingDone() override { return fDone; }
    ATracker* TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint& previous, ALocalPoint& current,
                        int changed) override;
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    void DrawFixedFeedback(AView* view, const ALocalRect& area) override;

    int GetOrdinal() const { return fOrdinal; }
    bool HasFailed() const { return fFailed != 0; }
    const ALocalPoint& GetPoint(int i) const { return i == 1 ? fP1 : i == 2 ? fP2 : fP3; }

protected:
    std::int32_t fSecondTaken = 0;
    std::int32_t fShowSecondSide = 0;
    std::int32_t fDone = 0;
    std::int32_t fSecondDrawn = 0;
    std::int16_t fOrdinal = 0;
    std::int32_t fFailed = 0;
    ALocalPoint fP1;
    ALocalPoint fP2;
    ALocalPoint fP3;

private:
    // Repaints the points fixed so far with a margin of 3 pixels.
    void RepaintFixedPoints();
};
