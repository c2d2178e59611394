// What the mouse machinery, the rulers and the zoom field ask of the
// project's scale manager (the drawing scale, its units and its print
// area).  The project's scale manager derives from this class; the real
// points and rectangles are those of the geometry kernel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/AView.h"
#include "framework/base/AObject.h"

struct ARealPoint;
struct ARealRect;
class ACommand;
class ACommandHandler;
class AScroller;

// The state of a scale manager and of its scroller at one moment, taken at
// construction ("before"), for undoable zooms.
class AScaleManagerStateInfoBase : public AObject {
public:
    // Records the present state as "after" and applies "before".
    virtual void Restore() = 0;
    // Applies "after" again.
    virtual void Reapply() = 0;
};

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

    // The print area (real units) and the rectangle within which its edges
    // may be dragged.
    virtual ARealRect GetPrintArea() const = 0;
    // Tells the dependents 5840, stores the area limited to the bounds, has
    // the scroller draw its rulers again and tells the dependents 5830.
    virtual void SetPrintArea(const ARealRect& area, AScroller* scroller) = 0;
    virtual ARealRect GetPrintAreaBounds() = 0;
    // How far from an edge (along x, along y) a press still grabs it.
    virtual ARealPoint GetPrintAreaTolerance() = 0;
    // Pixels kept between opposite edges of the print area.
    virtual std::int16_t GetMinPrintAreaSpan() = 0;
    // The real coordinate of the edge of a rectangle shown on that side of
    // the screen, which depends on which way each axis runs.
    virtual double PrintAreaLeft(const ARealRect& r) = 0;
    virtual double PrintAreaRight(const ARealRect& r) = 0;
    virtual double PrintAreaTop(const ARealRect& r) = 0;
    virtual double PrintAreaBottom(const ARealRect& r) = 0;
    // Moves that edge to the coordinate, the opposite edge staying.
    virtual void MovePrintAreaLeft(ARealRect& r, double value) = 0;
    virtual void MovePrintAreaRight(ARealRect& r, double value) = 0;
    virtual void MovePrintAreaTop(ARealRect& r, double value) = 0;
    virtual void MovePrintAreaBottom(ARealRect& r, double value) = 0;

    // The scale manager's and the scroller's state now, for undo.
    virtual std::unique_ptr<AScaleManagerStateInfoBase> NewStateInfo(AScroller* scroller) = 0;
    // The command (number 1111) that opens the print-area dialog of the
    // document; none while the document has no such dialog.
    virtual ACommand* NewPrintAreaDialogCommand(ACommandHandler* document) { (void)document; return nullptr; }
};
