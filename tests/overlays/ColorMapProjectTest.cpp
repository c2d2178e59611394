// A colour map as a person makes one, end to end in a project: a mesh and
// a "Maps" layer, a "Color Map" frame from the kind registry, its dialog
// choosing the parameter, OK computing under the progress dialog, the
// window showing the coloured triangles, the axes and the 11-swatch legend;
// then the project saved and opened again shows the same picture (stored).
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AColorMapOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "kit/widgets/ted.h"
#include "tests/meshlayers/MeshLayerFixture.h"
#include "tests/support/ExpectedFiles.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kStoredMap = "overlays/ColorMapChart.png";
const ARealRect kChart(1.0, 1.0, 10.0, 8.0);

class ColorMapProjectTest : public projecttest::ProjectTest {
protected:
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        ProjectTest::TearDown();
    }

    // The chart's box cut out of the window's client area.
    static kit::CairoSurface ChartOf(AMeshDocument& document, ALayer& layer) {
        kit::Window* window = document.GetMainWindow()->GetKitWindow();
        const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
        const int bar = shot.Height() - WGT_GetBox(window).h;
        ALocalRect r;
        layer.RealRectToScreen(kChart, r);
        kit::Rect box;
        layer.LocalRectToPort(r, box);
        kit::Point at{box.x, box.y};
        WGT_ConvertWgtToAbs(layer.GetPort(), at);
        kit::Point origin{};
        WGT_ConvertWgtToAbs(window, origin);
        return kit::testsupport::Crop(shot, kit::Rect{static_cast<std::int16_t>(at.x - origin.x - 2),
                                                      static_cast<std::int16_t>(at.y - origin.y + bar - 2),
                                                      static_cast<std::int16_t>(box.w + 5),
                                                      static_cast<std::int16_t>(box.h + 5)});
    }

    static void Show(AMeshDocument& document) {
        static_cast<AScaleManager*>(document.GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        document.GetMainWindow()->Show();
        document.GetLayerManager()->InvalidateDrawing();
        kit::testing::Drain();
    }
};

TEST_F(ColorMapProjectTest, AColourMapIsMadeShownSavedAndShownAgain) {
    AMeshDocument* project = NewProject();
    ALayerManager* layers = project->GetLayerManager();
    // A mesh of 6 x 4 cells with two node parameters.
    auto* mesh = dynamic_cast<AMeshLayer*>(layers->AddLayer("Aquifer", "Mesh", nullptr));
    ASSERT_NE(mesh, nullptr);
    meshtest::TriangleGrid(mesh->GetGraphicMesh(), 6, 4);
    mesh->GetLayerInfo().GetParameterList().DeleteAll();
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    for (const auto& [name, text] : {std::pair{"Depth", "Y()"}, std::pair{"Head", "X() * X() - 2 * Y()"}}) {
        auto* expression = new AExpression(mesh, real);
        expression->SetText(text);
        mesh->AddParameter(ALayer::kNodeParameters, name, "m", real, expression);
    }
    auto* maps = dynamic_cast<APictLayer*>(layers->AddLayer("Charts", "Maps", nullptr));
    ASSERT_NE(maps, nullptr);
    layers->SetCurrentLayer(maps);
    mesh->SetVisible(0);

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
    Show(*project);
    EXPECT_EQ(overlay->GetLegendEntryCount(), AOverlay::kDefaultLegendEntries);
    EXPECT_FALSE(overlay->GetAxisTicks().empty());
    const kit::CairoSurface made = ChartOf(*project, *maps);
    testsupport::ExpectPictureLikeStored(made, testsupport::DataPath(kStoredMap));

    // Saved and opened again: the same picture, with no source evaluated
    // (the reopened project's mesh would give other values).
    mesh->GetParameterExpressionByName(ALayer::kNodeParameters, "Head")->SetText("0");
    const std::vector<char> bytes = Save(*project);
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr);
    auto* readMaps = dynamic_cast<APictLayer*>(reopened->GetLayerManager()->FindLayerByName("Charts"));
    ASSERT_NE(readMaps, nullptr);
    reopened->GetLayerManager()->SetCurrentLayer(readMaps);
    Show(*reopened);
    const kit::CairoSurface again = ChartOf(*reopened, *readMaps);
    EXPECT_TRUE(made.SamePixels(again));
}

}  // namespace
