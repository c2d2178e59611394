// Charts in a project's window: the project of the charts (a hidden mesh
// and a "Maps" layer), the drawing shown over the area 14 x 12, a chart's
// box cut out of the window's client area, and the client area of a
// headless window.
#pragma once

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "kit/objects/wgt.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/testing/Capture.h"
#include "meshlayers/AMeshLayer.h"
#include "picture/APictLayer.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/meshlayers/MeshLayerFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace overlaytest {

// The mesh "Aquifer" (6 x 4 cells, node parameters of the expressions, unit
// "m", hidden) and the current "Maps" layer "Charts"; answers the picture
// layer.
inline APictLayer* AquiferProject(AMeshDocument& project,
                                  const std::vector<std::pair<std::string, std::string>>& parameters,
                                  AMeshLayer*& mesh) {
    ALayerManager* layers = project.GetLayerManager();
    mesh = dynamic_cast<AMeshLayer*>(layers->AddLayer("Aquifer", "Mesh", nullptr));
    if (mesh == nullptr) return nullptr;
    meshtest::TriangleGrid(mesh->GetGraphicMesh(), 6, 4);
    mesh->GetLayerInfo().GetParameterList().DeleteAll();
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    for (const auto& [name, text] : parameters) {
        auto* expression = new AExpression(mesh, real);
        expression->SetText(text);
        mesh->AddParameter(ALayer::kNodeParameters, name, "m", real, expression);
    }
    auto* maps = dynamic_cast<APictLayer*>(layers->AddLayer("Charts", "Maps", nullptr));
    if (maps == nullptr) return nullptr;
    layers->SetCurrentLayer(maps);
    mesh->SetVisible(0);
    return maps;
}

inline void ShowDrawing(AMeshDocument& document) {
    static_cast<AScaleManager*>(document.GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document.GetMainWindow()->Show();
    document.GetLayerManager()->InvalidateDrawing();
}

// The chart's box (with two pixels around it) cut out of a picture of the
// window's client area.
inline kit::CairoSurface ChartOf(AMeshDocument& document, ALayer& layer, const kit::CairoSurface& client,
                                 const ARealRect& chart) {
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

}  // namespace overlaytest
