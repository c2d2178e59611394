// The record of a picture object resized by one of its corner handles: the
// dotted frame follows the pointer (Shift keeps the proportions); at the end
// the grabbed object is scaled about the corner that stays, so that its old
// rectangle goes onto the new one.  Undo scales it back.
#pragma once

#include "document/layers/XRectStretchInformation.h"
#include "picture/APictContainerSelectionInformation.h"

class APictContainerSelectionInformationForResize : public APictContainerSelectionInformation,
                                                   public XRectStretchInformation {
public:
    APictContainerSelectionInformationForResize(ALayer* layer, std::int32_t handle, const ARealRect& rect,
                                                APictContainer* container, APictObject* grabbed);
    // The record's own Apply stays in reach beside the private one.
    using ADragSelectInfo::Apply;

    void DrawDragged(AView* view, ALocalPoint offset) override;
    ALocalRect GetBounds(AView* view) override;
    void ConstrainDrag(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                       ALocalPoint& current, int changed) override;
    // A resize that flattens the object or moves the grabbed corner past the
    // fixed one is refused.
    int Accepts(AView* view, ALocalPoint offset) override;
    void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override;

    APictObject* GetGrabbed() const { return fGrabbed; }

private:
    // The scale factors that the offset gives; false when the corner
    // crosses or reaches the fixed one.  The record stays as it was.
    bool ScaleAt(AView* view, ALocalPoint offset, double& sx, double& sy);
    void Apply(ALayer* layer, double sx, double sy);

    APictObject* fGrabbed;
    ARealRect fOldRect;
    double fScaleX = 1.0;
    double fScaleY = 1.0;
    bool fScaled = false;
};
