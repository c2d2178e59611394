// Pictures of charts in a project's window: the drawing shown over 14 x 12,
// a chart's box cut out of the window's client area, and that client area
// captured headless.
#pragma once

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/kit/backend/Xvfb.h"

namespace charttest {

inline void ShowDrawing(AMeshDocument& document) {
    static_cast<AScaleManager*>(document.GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document.GetMainWindow()->Show();
    document.GetLayerManager()->InvalidateDrawing();
}

// The chart's box cut out of a picture of the window's client area.
inline kit::CairoSurface ChartOf(const ARealRect& chart, AMeshDocument& document, ALayer& layer,
                                 const kit::CairoSurface& client) {
    const ALocalPoint a = projecttest::PortPointOf(layer, chart.x, chart.y + chart.height);
    const ALocalPoint b = projecttest::PortPointOf(layer, chart.x + chart.width, chart.y);
    kit::Point at{static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y)};
    kit::Point to{static_cast<std::int16_t>(b.x), static_cast<std::int16_t>(b.y)};
    WGT_ConvertWgtToAbs(layer.GetPort(), at);
    WGT_ConvertWgtToAbs(layer.GetPort(), to);
    kit::Point origin{};
    WGT_ConvertWgtToAbs(document.GetMainWindow()->GetKitWindow(), origin);
    return kit::testsupport::Crop(client, kit::Rect{static_cast<std::int16_t>(at.x - origin.x - 2),
                                                    static_cast<std::int16_t>(at.y - origin.y - 2),
                                                    static_cast<std::int16_t>(to.x - at.x + 5),
                                                    static_cast<std::int16_t>(to.y - at.y + 5)});
}

// The window's client area, headless (the capture holds the menu bar).
inline kit::CairoSurface HeadlessClient(AMeshDocument& document) {
    kit::Window* window = document.GetMainWindow()->GetKitWindow();
    const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
    const kit::Rect box = WGT_GetBox(window);
    return kit::testsupport::Crop(
        shot, kit::Rect{0, static_cast<std::int16_t>(shot.Height() - box.h), static_cast<std::int16_t>(shot.Width()),
                        box.h});
}

}  // namespace charttest
