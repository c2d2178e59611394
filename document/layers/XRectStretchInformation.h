// The resize of a rectangle by one of its corners: the grabbed corner moves
// with the pointer, the opposite one stays, and with Shift the rectangle
// keeps its proportions.  Held by the drag records that resize objects.
#pragma once

#include <cstdint>

#include "framework/AView.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"

class ALayerBase;

class XRectStretchInformation {
public:
    // Corner 1 is at (x, y), 2 at (x, y + h), 3 at (x + w, y), 4 at
    // (x + w, y + h).
    XRectStretchInformation(ALayerBase* layer, std::int32_t corner, const ARealRect& rect);
    XRectStretchInformation(const XRectStretchInformation&) = default;
    XRectStretchInformation& operator=(const XRectStretchInformation&) = default;
    virtual ~XRectStretchInformation() = default;

    // The dotted rectangle from the fixed corner to the moved one.
    virtual void DrawStretchFeedback(AView* view, ALocalPoint offset);
    // The 2 x 2 pixel rectangle at the grabbed corner less (1, 1).
    virtual ALocalRect GetHandleRect();
    // Moves the grabbed corner by a pixel offset and answers the rectangle.
    virtual ARealRect MoveCorner(AView* view, ALocalPoint offset);
    virtual ARealRect GetRect();
    virtual ARealPoint GetMovingCorner() { return fMovingCorner; }
    virtual ARealPoint GetFixedCorner() { return fFixedCorner; }
    virtual void SetAspectRatio(double ratio) { fAspectRatio = ratio; }
    // While Shift is held, the dragged box shrinks to the rectangle's
    // proportions.
    virtual void ConstrainStretch(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                                  ALocalPoint& current, int changed);

    double GetAspectRatio() const { return fAspectRatio; }
    std::int32_t GetCorner() const { return fCorner; }

protected:
    // Whether Shift is held now.
    virtual int ShiftHeld();

    ARealPoint fMovingCorner;
    ARealPoint fFixedCorner;
    ALocalPoint fFixedPixel;
    ALocalPoint fMovingPixel;
    std::int32_t fCorner = 1;
    double fAspectRatio = 1.0;

private:
    ALayerBase* fLayer = nullptr;
};
