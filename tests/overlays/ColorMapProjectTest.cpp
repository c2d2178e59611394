// A colour map as a person makes one, end to end in a project: a mesh and
// a "Maps" layer, a "Color Map" frame from the kind registry, its dialog
// choosing the parameter, OK computing under the progress dialog, the
// window showing the coloured triangles, the axes and the 11-swatch legend;
// then the project saved and opened again shows the same picture (stored),
// headless and on a display.
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/ted.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AColorMapOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/meshlayers/MeshLayerFixture.h"
#include "tests/overlays/ChartPictures.h"
#include "tests/support/ExpectedFiles.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kStoredMap = "overlays/ColorMapChart.png";
const ARealRect kChart(1.0, 1.0, 10.0, 8.0);

// The project of the colour map: the mesh "Aquifer" (6 x 4 cells, node
// parameters "Depth" and "Head", hidden) and the current "Maps" layer
// "Charts"; answers the picture layer.
APictLayer* AquiferProject(AMeshDocument& project, AMeshLayer*& mesh) {
    return overlaytest::AquiferProject(project, {{"Depth", "Y()"}, {"Head", "X() * X() - 2 * Y()"}}, mesh);
}

// The chart's box cut out of a picture of the window's client area.
kit::CairoSurface ChartOf(AMeshDocument& document, ALayer& layer, const kit::CairoSurface& client) {
    return overlaytest::ChartOf(document, layer, client, kChart);
}

using overlaytest::HeadlessClient;
using overlaytest::ShowDrawing;

class ColorMapProjectTest : public projecttest::ProjectTest {
protected:
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        ProjectTest::TearDown();
    }
};

TEST_F(ColorMapProjectTest, AColourMapIsMadeShownSavedAndShownAgain) {
    AMeshDocument* project = NewProject();
    AMeshLayer* mesh = nullptr;
    APictLayer* maps = AquiferProject(*project, mesh);
    ASSERT_NE(maps, nullptr);
    auto* overlay = dynamic_cast<AColorMapOverlay*>(NewOverlayOfKind("Color Map", maps));
    ASSERT_NE(overlay, nullptr);
    overlay->StoreBoundRect(kChart);
    editortest::Steps steps;
    steps.steps = {[&] {
        ADialogBox* dialog = editortest::OpenDialog("dColorMapInfoDBox");
        ASSERT_NE(dialog, nullptr);
        kit::testing::ChoosePopUp("Head");
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Value*CBox"));
        kit::testing::Drain();
        TED_SetStr(kit::testing::FindChild(dialog->GetKitWindow(), "Title*TField"), "Head [m]");
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
        kit::testing::Drain();
    }};
    kit::SetInputSupplier(&steps);
    ASSERT_TRUE(overlay->InfoDialog(maps));
    kit::SetInputSupplier(nullptr);
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(overlay->GetValueName(), "Head");
    EXPECT_EQ(overlay->GetSourceLayerName(), "Aquifer");
    EXPECT_EQ(overlay->CountCells(), 48);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, overlay));
    ShowDrawing(*project);
    kit::testing::Drain();
    EXPECT_EQ(overlay->GetLegendEntryCount(), AOverlay::kDefaultLegendEntries);
    EXPECT_FALSE(overlay->GetAxisTicks().empty());
    const kit::CairoSurface made = ChartOf(*project, *maps, HeadlessClient(*project));
    testsupport::ExpectPictureLikeStored(made, testsupport::DataPath(kStoredMap));

    // Saved and opened again: the same picture, with no source evaluated
    // (the mesh's values changed before saving).
    mesh->GetParameterExpressionByName(ALayer::kNodeParameters, "Head")->SetText("0");
    AMeshDocument* reopened = Open(Save(*project));
    ASSERT_NE(reopened, nullptr);
    auto* readMaps = dynamic_cast<APictLayer*>(reopened->GetLayerManager()->FindLayerByName("Charts"));
    ASSERT_NE(readMaps, nullptr);
    reopened->GetLayerManager()->SetCurrentLayer(readMaps);
    ShowDrawing(*reopened);
    kit::testing::Drain();
    EXPECT_TRUE(made.SamePixels(ChartOf(*reopened, *readMaps, HeadlessClient(*reopened))));
}

class ColorMapUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a colour map on a display"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

TEST_F(ColorMapUnderXvfb, AColourMapOnADisplayIsTheStoredPicture) {
    AMeshLayer* mesh = nullptr;
    APictLayer* maps = AquiferProject(*document, mesh);
    ASSERT_NE(maps, nullptr);
    auto* overlay = dynamic_cast<AColorMapOverlay*>(NewOverlayOfKind("Color Map", maps));
    ASSERT_NE(overlay, nullptr);
    // As the dialog leaves it.
    overlay->StoreBoundRect(kChart);
    overlay->SetHeadTitle("Head [m]");
    overlay->SetValueName("Head");
    overlay->Compute(maps, 1, nullptr);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, overlay));
    ShowDrawing(*document);
    ProcessQueue();
    testsupport::ExpectPictureLikeStored(ChartOf(*document, *maps, Screen()), testsupport::DataPath(kStoredMap));
}

}  // namespace
