// What the tools, the trackers and the selection ask of a layer of a
// project: its mouse path, its conversions, its drawing helpers, its cursor
// and its current tracker.  Every layer of a project derives from this view;
// the layers are the subviews of the project window's scrolled area.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/AView.h"

struct ARealPoint;
struct ARealRect;
class ACursorTool;
class AScaleManagerBase;
class AToolManager;
class ATracker;

class ALayerBase : public AView {
public:
    // How far the pointer moves from the press before a press is a drag.
    static constexpr int kDragDistance = 5;

    // A press at a port point: when the layer takes mouse input, a tool
    // answers kind 255 and the left button is down, a drag (Drag on the
    // tool of kind 2) or a click (Click on the tool of kind 1) in the
    // layer's coordinates, and the tool's answer; otherwise as a view.
    int MouseDown(kit::Point position) override;
    // Under the same conditions the tool of kind 4; otherwise as a view.
    int DoubleClick(kit::Point position) override;
    // Passes the position to the tool of kind 8 when it wants it: with 0
    // outside tracking, and while a tracker of the layer runs and allows
    // snapping, with the tracker's current point and 1.
    void MouseMoved(ALocalPoint& position, std::intptr_t value1, std::intptr_t value2,
                    std::intptr_t value3, std::intptr_t value4) override;

    // Whether the layer takes mouse input (a flag of its layer information).
    virtual int TakesMouseInput() = 0;
    // The document's tool manager (none while there is none).
    virtual AToolManager* GetToolManager() = 0;
    virtual AScaleManagerBase* GetScaleManager() = 0;
    // The tool of the tool manager for a kind mask (AToolManager's kinds).
    virtual ACursorTool* GetTool(int kindMask);
    // Follows the pointer while the button stays down: 1 as soon as the
    // larger of |dx| and |dy| from the press point reaches 5, 0 when the
    // button comes up first.
    virtual int WaitForDrag(ALocalPoint press);
    // The layer itself when it shows itself, else its parent layer's.
    virtual ALayerBase* GetDisplayLayer() { return this; }

    // The scale manager's conversions.
    virtual void PixelToReal(const ALocalPoint& pixel, ARealPoint& real) = 0;
    virtual void RealToPixel(const ARealPoint& real, ALocalPoint& pixel) = 0;
    virtual void RealRectToPixel(const ARealRect& real, ALocalRect& pixel) = 0;
    // The rotation of the layer's drawing (0.0 but for rotated grids); the
    // centre is left as it is at 0.
    virtual double GetRotation(ALocalPoint& centre) { (void)centre; return 0.0; }
    // The point rotated about the centre by the angle, through real
    // coordinates.
    virtual void ToScreenRect(ALocalPoint& out, const ALocalPoint& pixel, const ALocalPoint& centre,
                              double angle) = 0;

    // Drawing in the layer's port, from the layer's coordinates.
    virtual void DrawLine(const ALocalPoint& from, const ALocalPoint& to);
    // The lines from ends[2i] to ends[2i + 1]: the pixels of as many DrawLine
    // calls, drawn in one pass.
    virtual void DrawLines(const std::vector<ALocalPoint>& ends);
    // The smaller coordinates as origin, |d| + 1 as width and height.
    virtual void DrawRect(const ALocalRect& rect);
    // The four corners rotated about the centre by minus the angle, as a
    // closed polygon.
    virtual void DrawRotatedRect(const ALocalRect& rect, const ALocalPoint& centre, double angle);
    // A closed outline filled with the port's pattern; fewer than two points
    // draw nothing.
    virtual void DrawPolygon(const std::vector<ALocalPoint>& points);
    // Polygon i of counts[i] points, following polygon i - 1's: the pixels
    // of as many DrawPolygon calls, drawn in one pass.
    virtual void DrawPolygons(const std::vector<ALocalPoint>& points, const std::vector<int>& counts);
    // Part i of counts[i] points, following part i - 1's, each closed on its
    // own: one shape of separate pieces filled by the even-odd rule, in one
    // call (DRAW_PolygonPath).
    virtual void DrawPolygonPath(const std::vector<ALocalPoint>& points, const std::vector<int>& counts);
    // An open line through the points, segment by segment.
    virtual void DrawPolyline(const std::vector<ALocalPoint>& points);
    virtual void SetPen(kit::Pen* pen);
    virtual void SetCursor(kit::Cursor* cursor);
    // A rectangle of the layer's coordinates drawn again at the next update.
    using AView::InvalidateRect;
    virtual void InvalidateRect(const ALocalRect& rect);
    // The tracker that runs on the layer, read by its snapping.
    virtual void SetCurrentTracker(ATracker* tracker) { fCurrentTracker = tracker; }
    virtual ATracker* GetCurrentTracker() { return fCurrentTracker; }
    virtual void RefreshWindow() {}
    // A word of the layer that depends on the selection: a selection change
    // sets it to 0, and its undo puts it back.
    virtual std::int32_t GetSelectionWord() { return fSelectionWord; }
    virtual void SetSelectionWord(std::int32_t word) { fSelectionWord = word; }

private:
    ATracker* fCurrentTracker = nullptr;
    std::int32_t fSelectionWord = 0;
};
