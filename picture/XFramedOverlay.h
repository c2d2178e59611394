// What a post-processing frame asks of the overlay it owns.  The overlays
// live above the picture layer; the frame knows them only through this
// interface, which their base class implements.
#pragma once

#include "document/layers/XSelectionHandler.h"
#include "framework/AResourceIds.h"
#include "framework/AView.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

class ADragSelectInfo;
class ALayer;
class AObject;
class XSaveable;

class XFramedOverlay {
public:
    virtual ~XFramedOverlay() = default;

    // The overlay's part that the object stream writes and reads.
    virtual XSaveable* Saveable() = 0;

    // Draws when its plot meets the update rectangle.
    virtual void DrawIfVisible(ALayer* layer, const ALocalRect& update, std::int32_t selected,
                               std::int32_t flag) = 0;
    // Moves the chart by a real offset.
    virtual void MoveBy(const ARealPoint& delta) = 0;
    // The picture rectangle of the whole chart.
    virtual ARealRect GetBoundRect() = 0;
    // With clear set the chart no longer lies over its source data.
    virtual void SetBoundRect(const ARealRect& rect, std::int32_t clear) = 0;
    // What a transform of the frame changes of the chart, kept: calling the
    // answer puts it back and places the chart again.  This base keeps the
    // bound rectangle.
    virtual std::function<void()> KeepFrame() {
        return [this, rect = GetBoundRect()] {
            SetBoundRect(rect, 0);
            UpdateMapping();
            UpdateLayout(nullptr, 1);
        };
    }
    virtual void UpdateMapping() = 0;
    // Places the chart again: a null layer keeps the host layer; the flag
    // tells that the bounds changed.
    virtual void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) = 0;
    virtual void Compute(ALayer* layer, std::int32_t flag, AObject* progress) = 0;
    // The chart name and ":", and the chart's keys, of the picture
    // description.
    virtual void WriteChartName(std::ostream& out) = 0;
    virtual void WriteChartBody(std::ostream& out) = 0;
    virtual void RenameSourceLayer(const std::string& oldName, const std::string& newName) = 0;
    virtual bool InfoDialog(ALayer* layer) = 0;
    // A handle of the chart's own under the pixel (0 for none).
    virtual std::int32_t HitHandle(ALayer* layer, ALocalPoint pixel) = 0;
    virtual bool HasOwnDrag() = 0;
    virtual ADragSelectInfo* NewDragInformation(ALayer* layer, ALocalPoint pixel,
                                                XSelectionHandler* container) = 0;
    virtual ACursorId GetCursor(ALayer* layer, ASelectionPart part, int partKind) = 0;
    virtual std::int32_t GetDrawBoundingBox() = 0;
    // The overlay's own selection drawing invalidated.
    virtual void RedrawSelection(ALayer* layer) = 0;
    // Passed on by the frame when it joins a layer.
    virtual void FrameHook(ALayer* layer) = 0;
};
