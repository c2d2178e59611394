// A colour map as a person makes one, end to end in a project: a mesh and
// a "Maps" layer, a "Color Map" frame from the kind registry, its dialog
// choosing the parameter, OK computing under the progress dialog, the
// window showing the coloured triangles, the axes and the 11-swatch legend;
// then the project saved and opened again shows the same picture (stored),
// headless and on a display.
#include "document/layers/ALayerManager.h"
#include "framework/ACommandHandler.h"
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
    // A new project of the aquifer with a colour map of the kind registry
    // on its "Maps" layer, not yet computed.
    void MakeChart() {
        project = NewProject();
        maps = AquiferProject(*project, mesh);
        ASSERT_NE(maps, nullptr);
        overlay = dynamic_cast<AColorMapOverlay*>(NewOverlayOfKind("Color Map", maps));
        ASSERT_NE(overlay, nullptr);
        overlay->StoreBoundRect(kChart);
    }
    // The "Maps" layer of the project saved and opened again.
    APictLayer* ReopenedMaps(AMeshDocument*& reopened) {
        reopened = Open(Save(*project));
        if (reopened == nullptr) return nullptr;
        return dynamic_cast<APictLayer*>(reopened->GetLayerManager()->FindLayerByName("Charts"));
    }

    AMeshDocument* project = nullptr;
    AMeshLayer* mesh = nullptr;
    APictLayer* maps = nullptr;
    AColorMapOverlay* overlay = nullptr;
};

TEST_F(ColorMapProjectTest, AColourMapIsMadeShownSavedAndShownAgain) {
    ASSERT_NO_FATAL_FAILURE(MakeChart());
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
    AMeshDocument* reopened = nullptr;
    APictLayer* readMaps = ReopenedMaps(reopened);
    ASSERT_NE(readMaps, nullptr);
    reopened->GetLayerManager()->SetCurrentLayer(readMaps);
    ShowDrawing(*reopened);
    kit::testing::Drain();
    EXPECT_TRUE(made.SamePixels(ChartOf(*reopened, *readMaps, HeadlessClient(*reopened))));
}

// Ctrl-C during the evaluation that the dialog's OK starts keeps the chart
// as it was: its cells, and the value and the conditions they were classed
// by, also in the project's file.
TEST_F(ColorMapProjectTest, ABreakAfterTheDialogKeepsTheChartsValueAndConditions) {
    ASSERT_NO_FATAL_FAILURE(MakeChart());
    overlay->SetValueName("Head");
    overlay->Compute(maps, 1, nullptr);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, overlay));
    ASSERT_EQ(overlay->CountCells(), 48);
    std::vector<std::int32_t> colours;
    for (std::int32_t i = 0; i < overlay->CountCells(); ++i) colours.push_back(overlay->CellColor(i));

    editortest::Steps steps;
    steps.steps = {[&] {
        ADialogBox* dialog = editortest::OpenDialog("dColorMapInfoDBox");
        ASSERT_NE(dialog, nullptr);
        kit::testing::ChoosePopUp("Depth");
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Value*CBox"));
        kit::testing::ChoosePopUp(">");
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "ExcludeWhat1*CBox"));
        kit::testing::Drain();
        TED_SetStr(kit::testing::FindChild(dialog->GetKitWindow(), "Exclude1*TField"), "2");
        // The person presses Ctrl-C as the evaluation starts.
        gAbortRequested = 1;
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
        kit::testing::Drain();
    }};
    kit::SetInputSupplier(&steps);
    ASSERT_TRUE(overlay->InfoDialog(maps));
    kit::SetInputSupplier(nullptr);
    gAbortRequested = 0;
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(overlay->GetValueName(), "Head");
    EXPECT_EQ(overlay->GetConditions().GetType1(), AOverlayValidRangInfo::kNone);
    ASSERT_EQ(overlay->CountCells(), 48);
    for (std::int32_t i = 0; i < overlay->CountCells(); ++i) EXPECT_EQ(overlay->CellColor(i), colours[i]) << i;

    AMeshDocument* reopened = nullptr;
    APictLayer* readMaps = ReopenedMaps(reopened);
    ASSERT_NE(readMaps, nullptr);
    auto* read = dynamic_cast<APictPostProc*>(readMaps->GetContainer().GetObject(0));
    ASSERT_NE(read, nullptr);
    auto* readOverlay = dynamic_cast<AColorMapOverlay*>(read->GetOverlay());
    ASSERT_NE(readOverlay, nullptr);
    EXPECT_EQ(readOverlay->GetValueName(), "Head");
    EXPECT_EQ(readOverlay->CountCells(), 48);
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
