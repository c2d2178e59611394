// A vertex of a contour dragged by the arrow on a real display: a project
// window on an SDL display under a private Xvfb server, captured from the
// screen while the pointer moves the vertex.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/layers/AScaleManager.h"
#include "framework/ProgramEntry.h"
#include "infolayers/AContourLayer.h"
#include "kit/backend/SdlBackend.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/kit/backend/Xvfb.h"

using contourtest::Square;

namespace {

class ContourDragUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a contour's vertex drag"; }
};

TEST_F(ContourDragUnderXvfb, ADraggedVertexShowsItsRubberLinesAndIsRedrawnWhereItIsDropped) {
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
    ASSERT_NE(layer, nullptr);
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    layer->SetShowContourValues(0);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    AGraphicContour* square = layer->NewContour(Square(2, 2, 4));
    layer->AddContour(square, true);
    AGraphicContourFamily* family = layer->GetContourFamily();
    family->SelectPart(layer, PartOfObject(square), 0);
    family->SelectPart(layer, PartOfObject(square), 3);
    document->GetMainWindow()->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint from = port(6, 6);
    const ALocalPoint to = port(8, 8);
    const kit::CairoSurface before = Screen();
    const kit::CairoSurface during = DragOnScreen(area, from, to);
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());
    ARealPoint moved;
    square->GetVertex(moved, 2);
    EXPECT_NEAR(moved.x, 8, 0.1);
    EXPECT_NEAR(moved.y, 8, 0.1);
    // Half-way along both rubber lines, from the neighbours to the pointer.
    const ALocalPoint left = port(2, 6), below = port(6, 2);
    const ALocalPoint midLeft{(left.x + to.x) / 2, (left.y + to.y) / 2};
    const ALocalPoint midBelow{(below.x + to.x) / 2, (below.y + to.y) / 2};
    for (const ALocalPoint& p : {midLeft, midBelow}) {
        EXPECT_TRUE(DiffersAround(during, before, area, p, 2)) << p.x << "," << p.y;
    }
    // Released: the vertex's old marker is gone and the contour shows its
    // new corner.
    EXPECT_TRUE(DiffersAround(after, before, area, from, 4));
    EXPECT_TRUE(DiffersAround(after, before, area, to, 4));
    // The old edge from the left neighbour is gone once the contour is
    // drawn again; the rubber lines left nothing behind.
    const ALocalPoint oldEdge = port(4, 6);
    EXPECT_TRUE(DiffersAround(after, before, area, oldEdge, 1));
}

}  // namespace
