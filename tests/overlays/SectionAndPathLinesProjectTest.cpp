// A cross section and path lines as a person makes them in a project: a
// path polygon drawn and selected on the "Maps" layer, a "Cross Section"
// frame that takes it, its dialog choosing three strata parameters and the
// filled mode with vertical lines, "Copy"; then two "Path Lines Diagram" frames over a uniform
// and a rotating field.  The charts are stored pictures, headless and on a
// display, and come back the same from the saved project.
#include "document/layers/ALayerManager.h"
#include "expression/AExpression.h"
#include "framework/ADialogBox.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/platform/clipboard.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/ACrossSectionOverlay.h"
#include "overlays/AFlowLinesOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"
#include "picture/APictPostProc.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/meshlayers/MeshLayerFixture.h"
#include "tests/meshlayers/NodeParameters.h"
#include "tests/overlays/ChartPictures.h"
#include "tests/support/ExpectedFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The headless test and the display test both compare with these two files, so storing a new
// picture changes what each of them accepts.
constexpr const char* kStoredSection = "overlays/CrossSectionChart.png";
constexpr const char* kStoredPathLines = "overlays/PathLinesCharts.png";
// Above the meshes and the path, which lie below y = 4.
const ARealRect kSectionChart(0.5, 8.5, 13.0, 3.3);
// The numbers are x, y, width and height. The two frames fill the strip that kPathLinesCharts cuts
// out: 0.5 + 6.3 ends at 6.8, the second runs from 7.2 to 13.5, and 0.5 + 13.0 is 13.5 too. Move
// one and the strip must follow.
const ARealRect kUniformChart(0.5, 4.6, 6.3, 3.7);
const ARealRect kRotatingChart(7.2, 4.6, 6.3, 3.7);
const ARealRect kPathLinesCharts(0.5, 4.6, 13.0, 3.7);

// Returns null both when the layer could not be added and when it is of another type, since the
// cast of a null pointer is null. The mesh is hidden but still serves as a source: the charts find
// it by its layer name.
AMeshLayer* GridMesh(ALayerManager& layers, const char* name,
                     const std::vector<std::pair<std::string, std::string>>& parameters) {
    auto* mesh = dynamic_cast<AMeshLayer*>(layers.AddLayer(name, "Mesh", nullptr));
    if (mesh == nullptr) return nullptr;
    meshtest::TriangleGrid(mesh->GetGraphicMesh(), 6, 4);
    meshtest::SetNodeParameters(*mesh, parameters, "m");
    mesh->SetVisible(0);
    return mesh;
}

// The project's layers: the strata mesh "Aquifer", the fields "Uniform"
// and "Rotating" (6 x 4 cells each, hidden) and the current "Maps" layer
// "Charts" holding the selected path.
APictLayer* SectionProject(AMeshDocument& project) {
    ALayerManager* layers = project.GetLayerManager();
    // By these formulas the curves cross along the path. At its start (0.2, 0.5) Top is 10.05,
    // Conductivity 0.1 and Bottom 1.99; at its end (5.8, 3.5) they are 8.15, 20.3 and 2.81, so
    // Conductivity climbs from below both to above both.
    if (GridMesh(*layers, "Aquifer", {{"Top", "10 - 0.5 * X() + 0.3 * Y()"}, {"Conductivity", "X() * Y()"},
                                      {"Bottom", "2 + 0.2 * X() - 0.1 * Y()"}}) == nullptr ||
        GridMesh(*layers, "Uniform", {{"U", "1"}, {"V", "0"}}) == nullptr ||
        GridMesh(*layers, "Rotating", {{"U", "2 - Y()"}, {"V", "X() - 3"}}) == nullptr)
        return nullptr;
    auto* maps = dynamic_cast<APictLayer*>(layers->AddLayer("Charts", "Maps", nullptr));
    if (maps == nullptr) return nullptr;
    layers->SetCurrentLayer(maps);
    const ARealPoint path[] = {{0.2, 0.5}, {3.1, 2.2}, {5.8, 3.5}};
    ARealRect extent;
    std::vector<std::unique_ptr<APictObject>> objects;
    objects.emplace_back(maps->MakePolygonObject(3, path, extent));
    // The polygon has to be selected, not merely added: a section frame made afterwards on this
    // layer takes its path from the selection.
    maps->AddAsSelection(objects);
    return maps;
}

// A path-lines frame over the field of the layer, as its dialog leaves it
// with the defaults.
void AddPathLines(APictLayer& maps, const char* field, const ARealRect& chart) {
    auto* lines = dynamic_cast<AFlowLinesOverlay*>(NewOverlayOfKind(AFlowLinesOverlay::kKindName, &maps));
    // A failed assertion leaves only this helper. The calling test goes on without the chart and
    // then fails at the picture as well.
    ASSERT_NE(lines, nullptr);
    lines->StoreBoundRect(chart);
    lines->SetSourceLayerName(field);
    lines->SetShowHeadTitle(1);
    lines->SetHeadTitle(field);
    // No dialog runs here, so the lines are computed by this call, once the frame's rectangle and
    // source layer are set.
    lines->Compute(&maps, 1, nullptr);
    maps.AddToContainer(NewPictPostProcForOverlay(&maps, lines));
}

class SectionAndPathLinesProjectTest : public projecttest::ProjectTest {
protected:
    void TearDown() override {
        // The supplier points to a Steps object local to the test. An assertion that fails while
        // the dialog runs skips the reset in the test body, and the pointer would outlive the
        // object.
        kit::SetInputSupplier(nullptr);
        ProjectTest::TearDown();
    }
};

// The section gets its settings through the dialog, the path lines through AddPathLines. Stored
// pictures are compared by likeness, the reopened project with the first one pixel for pixel.
TEST_F(SectionAndPathLinesProjectTest, StrataAndPathLinesAreMadeShownSavedAndShownAgain) {
    AMeshDocument* project = NewProject();
    APictLayer* maps = SectionProject(*project);
    ASSERT_NE(maps, nullptr);
    ASSERT_TRUE(AOverlayKindAvailable(ACrossSectionOverlay::kKindName, maps));
    auto* section = dynamic_cast<ACrossSectionOverlay*>(NewOverlayOfKind(ACrossSectionOverlay::kKindName, maps));
    ASSERT_NE(section, nullptr);
    // Nothing here sets a path, so the three vertices can only be those of the polygon
    // SectionProject selected.
    ASSERT_EQ(section->GetSectionPath().VertexCount(), 3);
    section->StoreBoundRect(kSectionChart);
    std::string copied;
    editortest::Steps steps;
    // InfoDialog runs the dialog until it is closed, so the clicks cannot follow the call. They
    // are handed over beforehand as one step, which runs while the dialog is open.
    steps.steps = {[&] {
        ADialogBox* dialog = editortest::OpenDialog(ACrossSectionOverlay::kDialogName);
        ASSERT_NE(dialog, nullptr);
        // The choice is laid down before the click, because the pop-up opens and wants its answer
        // within that click.
        kit::testing::ChoosePopUp("Aquifer");
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "SourceLayer*CBox"));
        // The change of layer must have been handled before "All" is pressed, as the parameters
        // taken are those of the chosen layer.
        kit::testing::Drain();
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "All*TButton"));
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Fill*TButton"));
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "VLines*TButton"));
        kit::testing::Drain();
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Copy*TButton"));
        kit::testing::Drain();
        // Read while the dialog is still open. A clipboard without text gives an empty string here
        // instead of throwing.
        copied = kit::clipboard::GetText().value_or(std::string());
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
        kit::testing::Drain();
    }};
    kit::SetInputSupplier(&steps);
    ASSERT_TRUE(section->InfoDialog(maps));
    kit::SetInputSupplier(nullptr);
    // Guards against a dialog that closed without the step having run.
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(section->GetSourceLayerName(), "Aquifer");
    // The order is the one in which SectionProject gave the parameters to the mesh.
    EXPECT_EQ(section->GetParameterNames(), (std::vector<std::string>{"Top", "Conductivity", "Bottom"}));
    EXPECT_EQ(section->GetUseFill(), 1);
    EXPECT_EQ(section->GetShowVerticalLines(), 1);
    // The path has only three vertices, so more than ten distances mean that the curves are also
    // sampled between them.
    ASSERT_GT(section->GetDistances().size(), 10u);
    // "Copy" ran before OK took the filled mode: the two bands between
    // neighbouring curves.
    section->SetUseFill(false);
    EXPECT_EQ(copied, section->SectionText());
    // Filled mode goes back on before the frame is drawn, since the stored picture shows the bands
    // filled.
    section->SetUseFill(true);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, section));
    AddPathLines(*maps, "Uniform", kUniformChart);
    // The field (2 - y, x - 3) vanishes at (3, 2), the middle of the 6 by 4 grid, and circles
    // round it: at (4, 2) it is (0, 1), at (3, 3) it is (-1, 0).
    AddPathLines(*maps, "Rotating", kRotatingChart);

    overlaytest::ShowDrawing(*project);
    kit::testing::Drain();
    const kit::CairoSurface client = overlaytest::HeadlessClient(*project);
    const kit::CairoSurface sectionShot = overlaytest::ChartOf(*project, *maps, client, kSectionChart);
    const kit::CairoSurface linesShot = overlaytest::ChartOf(*project, *maps, client, kPathLinesCharts);
    testsupport::ExpectPictureLikeStored(sectionShot, testsupport::DataPath(kStoredSection));
    testsupport::ExpectPictureLikeStored(linesShot, testsupport::DataPath(kStoredPathLines));

    // Saved and opened again: the same pictures from the stored curves and
    // lines.
    AMeshDocument* reopened = Open(Save(*project));
    ASSERT_NE(reopened, nullptr);
    auto* readMaps = dynamic_cast<APictLayer*>(reopened->GetLayerManager()->FindLayerByName("Charts"));
    ASSERT_NE(readMaps, nullptr);
    reopened->GetLayerManager()->SetCurrentLayer(readMaps);
    // The first project is drawn afresh beside the reopened one, so both pictures come from the
    // same kind of drawing and can be held to exact equality.
    overlaytest::ShowDrawing(*project);
    overlaytest::ShowDrawing(*reopened);
    kit::testing::Drain();
    const kit::CairoSurface before = overlaytest::HeadlessClient(*project);
    const kit::CairoSurface after = overlaytest::HeadlessClient(*reopened);
    EXPECT_TRUE(overlaytest::ChartOf(*project, *maps, before, kSectionChart)
                    .SamePixels(overlaytest::ChartOf(*reopened, *readMaps, after, kSectionChart)));
    EXPECT_TRUE(overlaytest::ChartOf(*project, *maps, before, kPathLinesCharts)
                    .SamePixels(overlaytest::ChartOf(*reopened, *readMaps, after, kPathLinesCharts)));
}

// Three shots of the same map area are compared: frame deselected, selected, and deselected again.
// The last must equal the first exactly, so nothing of the path may stay behind.
TEST_F(SectionAndPathLinesProjectTest, ASelectedSectionFrameShowsItsPathOnTheMap) {
    AMeshDocument* project = NewProject();
    AMeshLayer* mesh = nullptr;
    APictLayer* maps = overlaytest::AquiferProject(*project, {{"Top", "10 - X()"}}, mesh);
    ASSERT_NE(maps, nullptr);
    auto* section = dynamic_cast<ACrossSectionOverlay*>(NewOverlayOfKind(ACrossSectionOverlay::kKindName, maps));
    ASSERT_NE(section, nullptr);
    // The path of the section, not a picture object of the map: what shows
    // of it is the frame's own drawing.
    APolygon path;
    for (const ARealPoint& p : {ARealPoint{0.4, 0.6}, ARealPoint{3.0, 3.1}, ARealPoint{5.6, 1.2}}) path.AppendVertex(p);
    section->SetSectionPath(path);
    section->StoreBoundRect(kSectionChart);
    section->SetSourceLayerName("Aquifer");
    section->AddParameter("Top");
    section->Compute(maps, 1, nullptr);
    APictPostProc* frame = NewPictPostProcForOverlay(maps, section);
    maps->AddToContainer(frame);
    // Covers the path, which runs from x 0.4 to 5.6 and y 0.6 to 3.1, and stops well below the
    // chart at y = 8.5. What the frame draws at its own rectangle therefore cannot count as a
    // difference.
    const ARealRect around(0.0, 0.0, 6.2, 3.6);
    const auto shot = [&] {
        overlaytest::ShowDrawing(*project);
        kit::testing::Drain();
        return overlaytest::ChartOf(*project, *maps, overlaytest::HeadlessClient(*project), around);
    };
    maps->GetContainer().DeselectAll(maps, 0);
    const kit::CairoSurface unselected = shot();
    frame->Select(maps);
    const kit::CairoSurface selected = shot();
    EXPECT_GT(selected.CountDifferences(unselected), 100) << "the path and its vertices show";
    testsupport::ExpectPictureLikeStored(selected, testsupport::DataPath("overlays/CrossSectionPathSelected.png"));
    maps->GetContainer().DeselectAll(maps, 0);
    EXPECT_TRUE(shot().SamePixels(unselected)) << "deselected, the path goes";
}

// Draws on an Xvfb screen, and the test reads the picture back from there. The base class supplies
// the document, the event queue and the screen shot.
class SectionAndPathLinesUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a cross section and path lines on a display"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

TEST_F(SectionAndPathLinesUnderXvfb, TheChartsOnADisplayAreTheStoredPictures) {
    APictLayer* maps = SectionProject(*document);
    ASSERT_NE(maps, nullptr);
    auto* section = dynamic_cast<ACrossSectionOverlay*>(NewOverlayOfKind(ACrossSectionOverlay::kKindName, maps));
    ASSERT_NE(section, nullptr);
    // As the dialog leaves it.
    section->StoreBoundRect(kSectionChart);
    section->SetSourceLayerName("Aquifer");
    // Same parameters in the same order as "All" gives in the dialog; the picture is shared with
    // the headless test, so the settings must agree.
    for (const char* name : {"Top", "Conductivity", "Bottom"}) section->AddParameter(name);
    section->SetUseFill(true);
    section->SetShowVerticalLines(true);
    section->Compute(maps, 1, nullptr);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, section));
    AddPathLines(*maps, "Uniform", kUniformChart);
    AddPathLines(*maps, "Rotating", kRotatingChart);
    overlaytest::ShowDrawing(*document);
    // The drawing has to be painted before the screen is read.
    ProcessQueue();
    const kit::CairoSurface screen = Screen();
    testsupport::ExpectPictureLikeStored(overlaytest::ChartOf(*document, *maps, screen, kSectionChart),
                                         testsupport::DataPath(kStoredSection));
    testsupport::ExpectPictureLikeStored(overlaytest::ChartOf(*document, *maps, screen, kPathLinesCharts),
                                         testsupport::DataPath(kStoredPathLines));
}

}  // namespace
