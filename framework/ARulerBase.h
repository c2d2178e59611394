// What a scroller asks of its two rulers: drawing a ruler margin, a press
// or a double click in it, and the conversions between ruler and content
// pixels.  The rulers themselves work in real coordinates through the
// project's scale manager, so they are made by a maker that a library of
// real geometry installs; without one a scroller has no rulers.
#pragma once

#include <cstdint>

#include "framework/AView.h"
#include "framework/base/AObject.h"
#include "kit/objects/object.h"

class AScaleManagerBase;
class AScroller;

class ARulerBase : public AObject {
public:
    // 0 a horizontal ruler, any other value a vertical one.
    ARulerBase(std::int32_t orientation, AScroller* scroller) : fOrientation(orientation), fScroller(scroller) {}

    // Draws the ruler into a rectangle of its margin; the content origin is
    // the content pixel shown at the top left of the drawing.
    virtual void Draw(const kit::Rect& part, ALocalPoint contentOrigin) = 0;
    // The two print-area edges along the ruler's axis.
    virtual void DrawPrintAreaMarkers(const kit::Rect& part, ALocalPoint contentOrigin) = 0;
    // One tick at a real value, with its label unless noLabel.
    virtual void DrawHorizontalTick(const kit::Rect& part, ALocalPoint contentOrigin, double value,
                                    std::int32_t length, int noLabel) = 0;
    virtual void DrawVerticalTick(const kit::Rect& part, ALocalPoint contentOrigin, double value,
                                  std::int32_t length, int noLabel) = 0;
    virtual void SetScaleManager(AScaleManagerBase* manager) { fScaleManager = manager; }
    virtual std::int32_t GetOrientation() { return fOrientation; }
    // A press or a double click in the ruler's margin (scroller coordinates).
    virtual void MouseDown(kit::Point point) = 0;
    virtual void DoubleClick(kit::Point point) = 0;
    // p + scroll position - origin of the content part, and back (cut to
    // 16 bits); (0, 0) without a scroller.
    virtual void RulerToContent(ALocalPoint& content, kit::Point ruler);
    virtual void ContentToRuler(kit::Point& ruler, ALocalPoint content);

    AScaleManagerBase* GetScaleManager() const { return fScaleManager; }
    AScroller* GetScroller() const { return fScroller; }

    // The maker of the rulers of new scrollers (orientation, scroller).
    using Maker = ARulerBase* (*)(std::int32_t orientation, AScroller* scroller);
    static void SetMaker(Maker maker);
    // A new ruler from the maker, or none without a maker.
    static ARulerBase* Make(std::int32_t orientation, AScroller* scroller);

private:
    std::int32_t fOrientation;
    AScaleManagerBase* fScaleManager = nullptr;
    AScroller* fScroller;
};
