// The rotation drag of a 3D chart on a real display: the selected chart
// turned with the mouse shows the turning wire cube while the pointer
// holds, and is drawn again in the new view on release.
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/A3DOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/meshlayers/MeshLayerFixture.h"

#include <gtest/gtest.h>

namespace {

class ThreeDDragUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a 3D chart's rotation drag"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

TEST_F(ThreeDDragUnderXvfb, TheCubeTurnsWhileDraggedAndTheSurfaceIsRedrawnOnRelease) {
    ALayerManager* layers = document->GetLayerManager();
    auto* mesh = dynamic_cast<AMeshLayer*>(layers->AddLayer("Aquifer", "Mesh", nullptr));
    ASSERT_NE(mesh, nullptr);
    meshtest::TriangleGrid(mesh->GetGraphicMesh(), 6, 4);
    mesh->GetLayerInfo().GetParameterList().DeleteAll();
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    auto* expression = new AExpression(mesh, real);
    expression->SetText("X() * X() - 2 * Y()");
    mesh->AddParameter(ALayer::kNodeParameters, "Head", "m", real, expression);
    auto* maps = dynamic_cast<APictLayer*>(layers->AddLayer("Charts", "Maps", nullptr));
    ASSERT_NE(maps, nullptr);
    layers->SetCurrentLayer(maps);
    mesh->SetVisible(0);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    auto* overlay = dynamic_cast<A3DOverlay*>(NewOverlayOfKind(A3DOverlay::kKindName, maps));
    ASSERT_NE(overlay, nullptr);
    overlay->StoreBoundRect(ARealRect(1.0, 1.0, 10.0, 9.0));
    overlay->SetShowLegend(0);
    overlay->Compute(maps, 0, nullptr);
    APictPostProc* frame = NewPictPostProcForOverlay(maps, overlay);
    maps->AddToContainer(frame);
    frame->Select(maps);
    document->GetMainWindow()->Show();
    layers->InvalidateDrawing();
    ProcessQueue();

    kit::Widget* area = maps->GetPort();
    const ARealRect plot = overlay->GetPlotRect();
    const ALocalPoint centre =
        projecttest::PortPointOf(*maps, plot.x + plot.width / 2.0, plot.y + plot.height / 2.0);
    const ALocalPoint from{centre.x + 10, centre.y};
    const ALocalPoint to{centre.x + 80, centre.y};
    const AXformMatrix start = overlay->GetViewMatrix();
    const kit::CairoSurface before = Screen();
    const kit::CairoSurface during = DragOnScreen(area, from, to, kit::Point{10, 0});
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());
    // While the pointer holds the chart keeps its view and the cube shows:
    // some of its edges cross the plot around the centre.
    int cubeDiffers = 0;
    for (int dx = -40; dx <= 40; dx += 10) {
        for (int dy = -40; dy <= 40; dy += 10) {
            cubeDiffers += DiffersAround(during, before, area, ALocalPoint{centre.x + dx, centre.y + dy}, 4) ? 1 : 0;
        }
    }
    EXPECT_GT(cubeDiffers, 0);
    // Released: turned about an axis in the drawing plane, and drawn anew.
    EXPECT_NE(overlay->GetViewMatrix(), start);
    EXPECT_TRUE(DiffersAround(after, before, area, centre, 30));
    // The cube is gone: the picture is the chart's own, as a fresh drawing
    // of the turned chart shows it.
    layers->InvalidateDrawing();
    ProcessQueue();
    const kit::CairoSurface redrawn = Screen();
    EXPECT_FALSE(DiffersAround(after, redrawn, area, centre, 30));
}

}  // namespace
