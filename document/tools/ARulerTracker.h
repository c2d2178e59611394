// A tracker that drags a line along a ruler: the pointer is read in the
// scroller's coordinates, its coordinate along the ruler's axis is kept
// within bounds (content pixels), and the feedback is a dashed line across
// the drawing and both rulers.  The drag starts only once the pointer has
// left its start by more than 5 pixels along the axis.
#pragma once

#include <cstdint>
#include <limits>

#include "framework/ATracker.h"
#include "kit/draw/DrawResource.h"

class ARulerBase;
class AScaleManagerBase;
class AScroller;

class ARulerTracker : public ATracker {
public:
    // How far the pointer must move along the axis before a drag starts.
    static constexpr std::int32_t kDragThreshold = 5;

    ARulerTracker();

    // Converts to content pixels, clamps the coordinate along the axis into
    // [minimum, maximum] and converts back; no snapping.
    void ConstrainPoint(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                        ALocalPoint& current, int changed) override;
    // A line across the scroller at the current point once the drag has
    // started, at the anchor before.
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    ATracker* TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint& previous, ALocalPoint& current,
                        int changed) override;

    virtual void InitForRuler(ACommandHandler* context, ARulerBase* ruler, AScroller* scroller,
                              AScaleManagerBase* manager, ALocalPoint start, bool canUndo, bool causesChange);
    // The toolkit's pen 2: one pixel on, one off; the caller's reference.
    virtual kit::Pen* GetFeedbackPen();

    std::int32_t GetMinimum() const { return fMinimum; }
    std::int32_t GetMaximum() const { return fMaximum; }
    bool DragStarted() const { return fDragStarted != 0; }

protected:
    bool Horizontal() const { return fOrientation == 0; }

    ARulerBase* fRuler = nullptr;
    AScaleManagerBase* fScaleManager = nullptr;
    std::int32_t fOrientation = 0;
    std::int32_t fMinimum = std::numeric_limits<std::int32_t>::min();
    std::int32_t fMaximum = std::numeric_limits<std::int32_t>::max();
    std::int32_t fDragStarted = 0;
};
