// The project window showing the "Grid" layer's sample grid over a drawing
// of 14 x 12, with the page breaks and the print area in view, for the
// tests that compare what a part of the map or a scroll draws with the map
// drawn whole.
#pragma once

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/AScroller.h"
#include "kit/objects/object.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/grid/GridProjectFixture.h"
#include "tests/grid/GridTestSupport.h"

#include <gtest/gtest.h>

namespace gridtest {

class MapDrawingTest : public GridProjectTest {
protected:
    // Shows the sample grid turned by the angle (radians), at the zoom when
    // it is above zero, and draws the window.
    void ShowMap(double angle, double zoom) {
        GiveSampleGrid(*layer, angle);
        ALayerManager* manager = document->GetLayerManager();
        manager->SetCurrentLayer(layer);
        layer->SetVisible(1);
        document->SetFirstDisplayFlag(1);   // page breaks
        document->SetSecondDisplayFlag(1);  // the print area
        scale = static_cast<AScaleManager*>(document->GetScaleManager());
        scale->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        document->GetMainWindow()->Show();
        view = document->GetDrawingScroller();
        ASSERT_NE(view, nullptr);
        scale->SetPrintArea(ARealRect(1.0, 1.5, 9.0, 8.0), view);
        if (zoom > 0.0) scale->SetZoom(zoom, view, nullptr, 1);
        window = WGT_GetWindow(view->GetKitWidget());
        ASSERT_NE(window, nullptr);
        manager->InvalidateDrawing();
        kit::testing::Drain();
    }

    AScaleManager* scale = nullptr;
    AScroller* view = nullptr;
    kit::Window* window = nullptr;
};

}  // namespace gridtest
