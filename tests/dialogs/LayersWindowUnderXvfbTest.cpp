// The layers window on a real display: it opens with the project beside
// the main window, and a click on a layer's eye hides the layer in the
// main window at once.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersWindow.h"
#include "dialogs/ALayersWindowList.h"
#include "document/layers/AScaleManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/document/ProjectUnderXvfb.h"

#include <gtest/gtest.h>

namespace {

class LayersWindowUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the layers window"; }
    int ScreenWidth() const override { return 1600; }
    int ScreenHeight() const override { return 900; }
};

TEST_F(LayersWindowUnderXvfb, ItOpensBesideTheProjectAndItsEyeHidesALayerAtOnce) {
    ADialogServices::InstallOnce();
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AContourLayer*>(manager->AddLayer("Wells", "Information", nullptr));
    ASSERT_NE(layer, nullptr);
    AGraphicContourFamily& family = layer->EnsureContourFamily();
    for (int k = 0; k < 4; ++k) {
        const double x = 2 + 3 * k;
        family.AddLayerContour(layer, family.NewContour(APolygon{{x, 2}, {x + 2, 2}, {x + 2, 8}, {x, 2}}), false);
    }
    manager->SetCurrentLayer(layer);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document->GetMainWindow()->Show();
    // A new project opens its layers window by itself.
    ProcessQueue();
    auto* window = dynamic_cast<ALayersWindow*>(document->GetLayersWindow());
    ASSERT_NE(window, nullptr);
    const kit::Rect main = WGT_GetBox(document->GetMainWindow()->GetKitWindow());
    const kit::Rect beside = WGT_GetBox(window->GetKitWindow());
    EXPECT_GE(beside.x, main.x + main.w - 8) << "the layers window lies right of the main window";
    EXPECT_EQ(WIN_GetLabel(window->GetKitWindow()), "Layers of " + document->GetName());

    const kit::CairoSurface shown = Screen();
    // The eye of the row of "Wells".
    kit::Widget* list = window->GetList()->GetKitWidget();
    int row = 0;
    for (int r = 1; r <= LBOX_GetUsedRows(list); ++r)
        if (window->GetList()->GetCurrentText(ACell{ALayersWindowList::kNameColumn, static_cast<std::int16_t>(r)}) ==
            "  Wells")
            row = r;
    ASSERT_GT(row, 0);
    dialogstest::ClickCell(list, ALayersWindowList::kEyeColumn, row, 4, false);
    ProcessQueue();
    EXPECT_EQ(layer->IsVisible(), 0);
    const kit::CairoSurface hidden = Screen();
    kit::Widget* area = layer->GetPort();
    EXPECT_TRUE(DiffersAround(shown, hidden, area, projecttest::PortPointOf(*layer, 4.0, 5.0), 1))
        << "the contour went from the main window";
}

}  // namespace
