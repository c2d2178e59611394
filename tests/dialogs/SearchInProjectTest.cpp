// The search in a project as a person meets it: the layers offer Find once
// the dialogs are installed, a search of fifty valued contours selects what
// the dialog asked for and shows it on the map, and the request is saved
// with the project.
#include "tests/dialogs/SearchFixture.h"

#include "dialogs/ASearchDialog.h"
#include "document/layers/ALayerInfo.h"
#include "tests/document/MenuItemRecord.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Drives the Find command of the layers and reads the outcome from the menu item, the selection of
// the contours and the search request kept in the layer's info. One test answers the dialog with a
// played script, another with a step function that works its controls directly. The order matters:
// contours and densities come first, then the current layer, then the prepared answers, and last
// the command that opens the dialog and takes them. The queue is emptied before a result is read.
constexpr std::int32_t kFind = 120;
const char* const kNames[] = {"Old well", "Deep Well", "Wells", "Spring"};

class SearchInProjectTest : public searchtest::SearchTest {
protected:
    // Called again after each change to a layer, so that the check sees the item as it stands
    // after the change.
    const AMenuItemRecord& Item(std::int32_t number) { return projecttest::RefreshedMenuItem(*application, number); }
    void MakeCurrent(ALayer* layer) {
        document->GetLayerManager()->SetCurrentLayer(layer);
        layer->SetVisible(1);
    }
    // Fifty unit squares in ten columns and five rows; contour k is named
    // kNames[k % 4] and has the density k % 8.
    AContourLayer* FiftyContours() {
        AContourLayer* layer = AddContourLayer();
        AExpression* density = AddParameter(layer, 16, "Density", "0");
        for (int k = 0; k < 50; ++k) {
            // k % 10 picks the column and k / 10 the row: contour 23 has its corner at x = 0.5 +
            // 1.3 * 3 = 4.4 and y = 0.8 + 2.2 * 2 = 5.2. The steps exceed the side of 1, so
            // neighbours do not touch.
            const double x = 0.5 + 1.3 * (k % 10);
            const double y = 0.8 + 2.2 * (k / 10);
            AGraphicContour* contour =
                AddContour(layer, APolygon{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}}, kNames[k % 4]);
            // The contour's own value stands in place of the parameter's "0": contour 13 gets 13 %
            // 8 = 5.
            layer->EnsureContourFamily().SetContourValue(density, contour, GeneralValue::Real(k % 8));
        }
        return layer;
    }
    // Runs Find on the current layer, the user's steps answering its dialog.
    void Find(ALayer* layer, editortest::Steps& steps) {
        // The steps must be in place before the command, since the dialog it opens is answered
        // from them.
        kit::SetInputSupplier(&steps);
        layer->DoMenuCommand(kFind);
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        // A step left over means that the dialog it was meant for did not take it, and the search
        // did not run as planned.
        EXPECT_TRUE(steps.AllTaken());
    }
    // The density between 2 and 5, the name ending with "well" as typed.
    static void AskForDensityAndWell() {
        auto* dialog = dynamic_cast<ASearchDialog*>(editortest::OpenDialog("dSearchDBox"));
        // A fatal check returns from this step only; the test that queued the step goes on.
        ASSERT_NE(dialog, nullptr);
        dialog->SetButtonSelected("Param1", 1);
        dialog->SelectComboLabel("Param1Label", "Density");
        dialog->SetFieldText("Param1From", "2");
        dialog->SetFieldText("Param1To", "5");
        dialog->SetButtonSelected("Name", 1);
        // The match is chosen by its index, and the same 3 is expected as nameMatch in the saved
        // request.
        dialog->SelectComboIndex("NameMatch", 3);
        dialog->SetFieldText("Name", "well");
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
    }
    // Gives positions in the family. They can be compared with k because FiftyContours adds its
    // contours in the order of k.
    static std::set<int> Selected(AGraphicContourFamily& family) {
        std::set<int> selected;
        for (int i = 0; i < family.ContourCount(); ++i) {
            if (family.GraphicContourAt(i)->IsSelected() != 0) selected.insert(i);
        }
        return selected;
    }
};

TEST_F(SearchInProjectTest, FindIsOfferedWhereThereIsSomethingToSearch) {
    document->GetMainWindow()->Show();
    kit::testing::Drain();
    AMeshLayer* mesh = AddMeshLayer();
    MakeCurrent(mesh);
    EXPECT_EQ(Item(kFind).enabled, 0);
    // The same layer is asked before and after it gets its first cells, so only the content can
    // account for the change.
    meshtest::Lattice(mesh->GetGraphicMesh(), 1, 1, 0, 0, 1);
    EXPECT_EQ(Item(kFind).enabled, 1);

    AContourLayer* contours = AddContourLayer();
    MakeCurrent(contours);
    EXPECT_EQ(Item(kFind).enabled, 0);
    // A contour of a single point is enough to make the layer searchable.
    AddContour(contours, APolygon{{1, 1}}, "P");
    EXPECT_EQ(Item(kFind).enabled, 1);

    AGridLayer* grid = AddGridLayer({0, 1, 2}, {0, 1});
    MakeCurrent(grid);
    EXPECT_EQ(Item(kFind).enabled, 1);
}

TEST_F(SearchInProjectTest, FiftyContoursByDensityAndName) {
    AContourLayer* layer = FiftyContours();
    MakeCurrent(layer);
    const std::string shot = testing::TempDir() + "search-dialog.png";
    // Counted beforehand, so that the later check concerns alerts of this search and not earlier
    // ones.
    const std::size_t alerts = kit::testing::Alerts().size();
    kit::testing::PlayScriptText(searchtest::DensityAndWellScript(shot), "search.script");
    layer->DoMenuCommand(kFind);
    while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    kit::testing::StopScript();
    const ASearchRequest* request = layer->GetLayerInfoConst().GetSearchRequest();
    ASSERT_NE(request, nullptr);
    // The limit is kept as text, not as a number: "02" here, and "2" in the test where that was
    // typed.
    EXPECT_EQ(request->criteria[0]->fromText, "02");
    EXPECT_EQ(request->namePattern, "WELL");
    EXPECT_EQ(request->name, 1);
    EXPECT_EQ(request->criteria[0]->enabled, 1);
    EXPECT_EQ(kit::testing::Alerts().size(), alerts);
    std::set<int> expected;
    for (int k = 0; k < 50; ++k) {
        // Names 0 and 1 end with "well" in either case of letters, while "Wells" does not.
        // Together with the range from 2 to 5, both ends included, this leaves k % 8 equal to 4 or
        // 5: 4, 5, 12, 13 and so on to 44, 45.
        if (k % 4 <= 1 && k % 8 >= 2 && k % 8 <= 5) expected.insert(k);
    }
    ASSERT_EQ(expected.size(), 12u);
    // The first match is contour 4, so the index to go on from is 5.
    EXPECT_EQ(Selected(layer->EnsureContourFamily()), expected);
    // The first found was shown: find-next goes on after it.
    EXPECT_EQ(layer->GetSearchResumeIndex(), *expected.begin() + 1);
    projecttest::ExpectWindowLikeStored(*document, layer, "dialogs/SearchFiftyContours.png");
}

TEST_F(SearchInProjectTest, TheRequestIsSavedWithTheProject) {
    AContourLayer* layer = FiftyContours();
    MakeCurrent(layer);
    editortest::Steps steps;
    steps.steps = {&AskForDensityAndWell};
    Find(layer, steps);
    // The saved bytes are read into a second document, so the request checked below has been
    // through the file format and is not the one held in memory.
    std::unique_ptr<AMeshDocument> read = projecttest::ReadProject(application.get(), projecttest::SavedBytes(*document));
    ALayer* wells = read->GetLayerManager()->FindLayerByName("Wells");
    ASSERT_NE(wells, nullptr);
    const ASearchRequest* request = wells->GetLayerInfoConst().GetSearchRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->searchFor, 3);
    EXPECT_EQ(request->name, 1);
    EXPECT_EQ(request->nameMatch, 3);
    EXPECT_EQ(request->namePattern, "WELL");
    // Three criteria come back although the step filled in one, so those left unused are kept in
    // their places too.
    ASSERT_EQ(request->CountCriteria(), 3u);
    const AParameterRequest& criterion = request->criteria[0].operator*();
    EXPECT_EQ(criterion.enabled, 1);
    EXPECT_EQ(criterion.paramName, "Density");
    EXPECT_EQ(criterion.fromText, "2");
    EXPECT_EQ(criterion.toText, "5");
}

}  // namespace
