// What the mouse machinery, the rulers and the zoom field ask of the
// project's scale manager (the drawing scale, its units and its print
// area).  The project's scale manager derives from this class; the real
// points and rectangles are those of the geometry kernel.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AView.h"
#include "framework/base/AObject.h"

struct ARealPoint;
struct ARealRect;
class AScroller;

class AScaleManagerBase : public AObject {
public:
    // The present zoom factor (1.0 is 100 %) and the largest one at which
    // the drawing stays within 32766 pixels both ways.
    virtual double GetScale() = 0;
    virtual double GetMaxScale() = 0;
    // Applies the scale (limited to GetMaxScale), scrolls the real centre
    // (none: the scroller's view centre) to the view centre and tells the
    // dependents 5800.
    virtual void ZoomTo(double scale, AScroller* scroller, const ARealPoint* centre) = 0;
    // The ratio of the two axes' units.
    virtual double GetXYRatio() = 0;
    // (p + offset) x scale per axis; trunc(r / scale - offset + 0.5) per axis.
    virtual void PixelToReal(const ALocalPoint& pixel, ARealPoint& real) = 0;
    virtual void RealToPixel(const ARealPoint& real, ALocalPoint& pixel) = 0;
    virtual void PixelDeltaToReal(const ALocalPoint& delta, ARealPoint& real) = 0;
    virtual void PixelRectToReal(const ALocalRect& pixel, ARealRect& real) = 0;
    // Origin the smaller converted corner, width and height |d| + 1.
    virtual void RealRectToPixel(const ARealRect& real, ALocalRect& pixel) = 0;
    // |1 / y scale| for axis codes 1 and -1, else |1 / x scale|.
    virtual double PixelsPerUnit(int axis) = 0;
    virtual std::string UnitName() = 0;
};
