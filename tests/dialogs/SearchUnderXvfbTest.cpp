// The search on a real display: an information layer of contours with
// densities, Find of its Edit menu, the dialog filled by a person's clicks
// and keys (a script), and the contours it selects.  The dialog as the
// screen showed it is the stored picture.
#include "tests/dialogs/SearchFixture.h"

#include "kit/objects/win.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class SearchUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the search dialog"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

TEST_F(SearchUnderXvfb, DensityAndNameSelectTheirContours) {
    ADialogServices::InstallOnce();
    auto* layer = dynamic_cast<AContourLayer*>(document->GetLayerManager()->AddLayer("Wells", "Information", nullptr));
    ASSERT_NE(layer, nullptr);
    AGraphicContourFamily& family = layer->EnsureContourFamily();
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    auto* density = new AExpression(layer, real);
    layer->AddParameter(16, "Density", "", real, density);
    density->SetText("0");
    const char* const names[] = {"Old well", "Deep Well", "Wells", "Spring"};
    for (int k = 0; k < 16; ++k) {
        const double x = 1 + 3 * (k % 4);
        const double y = 1 + 3 * (k / 4);
        AGraphicContour* contour = family.NewContour(APolygon{{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y}});
        contour->SetName(names[k % 4]);
        family.AddLayerContour(layer, contour, false);
        family.SetContourValue(density, contour, GeneralValue::Real(k % 8));
    }
    document->GetLayerManager()->SetCurrentLayer(layer);
    if (kit::Window* layers = WIN_FindOpen("LayersWindow")) WIN_Minimize(layers);

    const std::string shot = testing::TempDir() + "search-dialog-xvfb.png";
    kit::testing::PlayScriptText(searchtest::DensityAndWellScript(shot), "search.script");
    layer->DoMenuCommand(120);
    ProcessQueue();
    kit::testing::StopScript();

    std::set<int> selected;
    for (int i = 0; i < family.ContourCount(); ++i) {
        if (family.GraphicContourAt(i)->IsSelected() != 0) selected.insert(i);
    }
    EXPECT_EQ(selected, (std::set<int>{4, 5, 12, 13}));
    testsupport::ExpectLikeStored(shot, "dialogs/SearchDialog.png");
}

}  // namespace
