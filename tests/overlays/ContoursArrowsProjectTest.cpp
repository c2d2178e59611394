// A contour map and an arrow field as a person makes them, end to end in a
// project: a mesh and a "Maps" layer, a "Contours Map" frame whose dialog
// chooses the value, turns automatic levels off, sets the delta and the
// algorithm and copies the lines; an "Arrows Diagram" frame of the mesh's
// two velocity components; the window shows both charts as stored, and the
// project saved and opened again shows them the same, headless and on a
// display.
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "expression/AExpression.h"
#include "framework/SystemServices.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/nbook.h"
#include "kit/widgets/ted.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AArrowsOverlay.h"
#include "overlays/AContoursOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/meshlayers/MeshLayerFixture.h"
#include "tests/overlays/ChartPictures.h"
#include "tests/overlays/DialogChildren.h"
#include "tests/support/ExpectedFiles.h"

#include <gtest/gtest.h>

namespace {

// Both tests compare against these same two pictures, so the headless drawing and the one on the
// display have to agree with one stored file each.
constexpr const char* kStoredContours = "overlays/ContoursChart.png";
constexpr const char* kStoredArrows = "overlays/ArrowsChart.png";
// Each rectangle both places a chart and cuts it out of the client picture afterwards, so moving
// one also changes what is compared with the stored file.
const ARealRect kContoursChart(0.5, 6.0, 6.5, 5.5);
const ARealRect kArrowsChart(7.0, 6.0, 6.5, 5.5);

// The project: the mesh "Aquifer" (6 x 4 cells, node parameters "Head" and
// its flow "VX", "VY", hidden) and the current "Maps" layer "Charts".
APictLayer* AquiferProject(AMeshDocument& project) {
    // AquiferProject of overlaytest hands the mesh back through this argument; the tests here need
    // just the layer it returns.
    AMeshLayer* mesh = nullptr;
    // The flow is the negative gradient of Head: x² - 2y has the gradient (2x, -2), which gives
    // (-2x, 2). Over x from 0 to 6 and y from 0 to 4, Head runs from 0 - 8 = -8 to 36 - 0 = 36,
    // the limits the levels use below.
    return overlaytest::AquiferProject(project, {{"Head", "X() * X() - 2 * Y()"}, {"VX", "-2 * X()"}, {"VY", "2"}},
                                       mesh);
}

using overlaytest::ChartOf;
using overlaytest::HeadlessClient;
using overlaytest::ShowDrawing;

// The settings the dialogs below leave, for the display test.
void AsTheDialogsLeaveThem(AContoursOverlay& contours, AArrowsOverlay& arrows) {
    // These values repeat what the first test types into the dialog, and both tests share the
    // stored pictures, so a change in one place needs the same change in the other. The names of
    // the arrows' two values are left to the caller.
    contours.StoreBoundRect(kContoursChart);
    contours.SetValueParameter("Head");
    // Automatic levels are turned off because a Compute with them on takes minimum, maximum and
    // delta from the values and would replace the three set next.
    contours.SetAutoCalc(false);
    contours.SetMinimum(-8.0);
    contours.SetMaximum(36.0);
    contours.SetDelta(4.0);
    contours.SetAlgorithm("Linear");
    arrows.StoreBoundRect(kArrowsChart);
}

// Its tests hand the kit a pointer to a Steps object on their own stack, which is why the fixture
// has a TearDown of its own.
class ContoursArrowsProjectTest : public projecttest::ProjectTest {
protected:
    void TearDown() override {
        // A failed ASSERT leaves the test while the supplier still points at a local that is gone.
        // It is cleared before the base class takes the project down, so that nothing asks it for
        // input.
        kit::SetInputSupplier(nullptr);
        ProjectTest::TearDown();
    }
};

using overlaytest::ClickInDialog;

kit::Widget* Child(const char* dialogName, const char* name) { return overlaytest::DialogChild(dialogName, name); }

TEST_F(ContoursArrowsProjectTest, ContoursAndArrowsAreMadeShownSavedAndShownAgain) {
    AMeshDocument* project = NewProject();
    APictLayer* maps = AquiferProject(*project);
    ASSERT_NE(maps, nullptr);
    auto* contours = dynamic_cast<AContoursOverlay*>(NewOverlayOfKind("Contours Map", maps));
    ASSERT_NE(contours, nullptr);
    // The frame gets its place before the dialog runs, as it would from a user who drags the frame
    // first.
    contours->StoreBoundRect(kContoursChart);
    constexpr const char* kDialog = "dContoursInfoDBox";
    editortest::Steps steps;
    // The dialog blocks inside InfoDialog, so its whole use is packed into one step that the kit's
    // input supplier runs meanwhile. The step captures by reference and must not outlive this test
    // body.
    steps.steps = {[&] {
        // The choice is set up before the click that opens the pop-up, because the click has to
        // find its answer ready. The same order is kept for the algorithm below.
        kit::testing::ChoosePopUp("Head");
        ClickInDialog(kDialog, "Value*CBox");
        // The level fields are on the second page, counted from 0. The page is turned and the
        // pending events are drained before its controls are clicked.
        NBOOK_ActivateNthPage(Child(kDialog, "NBook*Notebook"), 1);
        kit::testing::Drain();
        ClickInDialog(kDialog, "AutoCalc*TButton");
        TED_SetStr(Child(kDialog, "Min*TField"), "-8");
        TED_SetStr(Child(kDialog, "Max*TField"), "36");
        TED_SetStr(Child(kDialog, "Delta*TField"), "4");
        kit::testing::ChoosePopUp("Linear");
        ClickInDialog(kDialog, "Algorithm*CBox");
        ClickInDialog(kDialog, "Copy*TButton");
        ClickInDialog(kDialog, "Ok*TButton");
    }};
    kit::SetInputSupplier(&steps);
    ASSERT_TRUE(contours->InfoDialog(maps));
    kit::SetInputSupplier(nullptr);
    // InfoDialog could return before the step ran; this shows that the settings checked below
    // really came from the step.
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(contours->GetAlgorithm(), "Linear");
    EXPECT_EQ(contours->GetMinimum(), -8.0);
    EXPECT_EQ(contours->GetMaximum(), 36.0);
    EXPECT_EQ(contours->GetDelta(), 4.0);
    // From -8 to 36 by 4 there are 44 / 4 + 1 = 12 levels, both ends included.
    EXPECT_EQ(contours->GetLevels().size(), 12u);
    // The copy came before OK: the automatic levels' lines.
    EXPECT_FALSE(GetClipboardText().empty());
    maps->AddToContainer(NewPictPostProcForOverlay(maps, contours));

    auto* arrows = dynamic_cast<AArrowsOverlay*>(NewOverlayOfKind("Arrows Diagram", maps));
    ASSERT_NE(arrows, nullptr);
    arrows->StoreBoundRect(kArrowsChart);
    editortest::Steps arrowSteps;
    // OK is pressed with nothing changed, so the value names checked afterwards are the defaults.
    arrowSteps.steps = {[&] { ClickInDialog("dArrowInfoDBox", "Ok*TButton"); }};
    kit::SetInputSupplier(&arrowSteps);
    ASSERT_TRUE(arrows->InfoDialog(maps));
    kit::SetInputSupplier(nullptr);
    EXPECT_EQ(arrows->GetXValueName(), "Head");
    // The first two of the layer's parameters by default; the flow instead.
    arrows->SetXValueName("VX");
    arrows->SetYValueName("VY");
    // The names were changed after the dialog had closed, so the arrows are computed again by hand
    // before they are drawn.
    arrows->Compute(maps, 0, nullptr);
    // One arrow base stands at each node: 6 x 4 cells have 7 x 5 = 35 nodes.
    EXPECT_EQ(arrows->GetScreenBases().size(), 35u);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, arrows));

    ShowDrawing(*project);
    kit::testing::Drain();
    // Both charts are cut from this one picture, and the queue is drained first so that no pending
    // event changes the drawing later.
    const kit::CairoSurface client = HeadlessClient(*project);
    const kit::CairoSurface madeContours = ChartOf(*project, *maps, client, kContoursChart);
    const kit::CairoSurface madeArrows = ChartOf(*project, *maps, client, kArrowsChart);
    testsupport::ExpectPictureLikeStored(madeContours, testsupport::DataPath(kStoredContours));
    testsupport::ExpectPictureLikeStored(madeArrows, testsupport::DataPath(kStoredArrows));

    AMeshDocument* reopened = Open(Save(*project));
    ASSERT_NE(reopened, nullptr);
    auto* readMaps = dynamic_cast<APictLayer*>(reopened->GetLayerManager()->FindLayerByName("Charts"));
    ASSERT_NE(readMaps, nullptr);
    reopened->GetLayerManager()->SetCurrentLayer(readMaps);
    ShowDrawing(*reopened);
    kit::testing::Drain();
    const kit::CairoSurface again = HeadlessClient(*reopened);
    // The stored files are matched by likeness, but the reopened project must give the very same
    // pixels: both pictures come from the same headless drawing in one run.
    EXPECT_TRUE(madeContours.SamePixels(ChartOf(*reopened, *readMaps, again, kContoursChart)));
    EXPECT_TRUE(madeArrows.SamePixels(ChartOf(*reopened, *readMaps, again, kArrowsChart)));
}

// Runs the same project on an X server, with the settings made directly in place of the dialogs.
class ContoursArrowsUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "contours and arrows on a display"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

TEST_F(ContoursArrowsUnderXvfb, ContoursAndArrowsOnADisplayAreTheStoredPictures) {
    APictLayer* maps = AquiferProject(*document);
    ASSERT_NE(maps, nullptr);
    auto* contours = dynamic_cast<AContoursOverlay*>(NewOverlayOfKind("Contours Map", maps));
    auto* arrows = dynamic_cast<AArrowsOverlay*>(NewOverlayOfKind("Arrows Diagram", maps));
    ASSERT_NE(contours, nullptr);
    ASSERT_NE(arrows, nullptr);
    AsTheDialogsLeaveThem(*contours, *arrows);
    // No dialog has run here, so both overlays are computed explicitly before they get their
    // frames.
    contours->Compute(maps, 1, nullptr);
    arrows->SetXValueName("VX");
    arrows->SetYValueName("VY");
    arrows->Compute(maps, 0, nullptr);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, contours));
    maps->AddToContainer(NewPictPostProcForOverlay(maps, arrows));
    ShowDrawing(*document);
    // The screen is read after the queued events have been handled; earlier it could lack parts of
    // the charts.
    ProcessQueue();
    const kit::CairoSurface screen = Screen();
    testsupport::ExpectPictureLikeStored(ChartOf(*document, *maps, screen, kContoursChart),
                                         testsupport::DataPath(kStoredContours));
    testsupport::ExpectPictureLikeStored(ChartOf(*document, *maps, screen, kArrowsChart),
                                         testsupport::DataPath(kStoredArrows));
}

}  // namespace
