// An open values window follows the layers dialog: a parameter added there
// is a column of the table at once, and renamed there it shows its new name
// in the table and in the chart page's lists, without reopening the window.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersDialog.h"
#include "dialogs/LayersDialogTypes.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "framework/AListBox.h"
#include "framework/AOINotebook.h"
#include "document/project/ADataValuesWindow.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace ld = layersdialog;

class ValuesWindowFollowsParametersTest : public projecttest::NewProjectTest {
protected:
    // The base class makes the application and the document used here. Events still waiting from
    // that are deleted without being run, so that RunQueue later handles what the test itself
    // caused.
    void SetUp() override {
        NewProjectTest::SetUp();
        ADialogServices::InstallOnce();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        manager = document->GetLayerManager();
        mesh = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use mesh
        // without a check.
        ASSERT_NE(mesh, nullptr);
        meshtest::Lattice(mesh->GetGraphicMesh(), 1, 1, 0.0, 0.0, 1.0);
        manager->SetCurrentLayer(mesh);
    }
    void RunQueue() {
        while (!application->QueueIsEmpty()) application->RunNextEvent();
    }
    // Runs the layers dialog on the mesh layer's row; the person's edit,
    // then OK.
    void InTheLayersDialog(std::function<void(ALayersDialog&)> edit) {
        // The command runs the dialog to its end inside DoIt, and the step does its work during
        // that call. The edit may therefore write to the caller's locals by reference.
        editortest::Steps person;
        person.steps = {[&] {
            auto* dialog = dynamic_cast<ALayersDialog*>(editortest::OpenDialog(ALayersDialog::kResourceName));
            ASSERT_NE(dialog, nullptr);
            // Rows count from 1. The mesh layer's row is found by name and made current before the
            // edit, which relies on it through GetLayerRow.
            for (std::int32_t r = 1; r <= dialog->CountRows(); ++r)
                if (dialog->Row(r).GetName() == "TriMesh") dialog->SetCurrentLayerRow(r);
            edit(*dialog);
            // The edit's own events are handled before OK is clicked.
            kit::testing::Drain();
            kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
        }};
        kit::SetInputSupplier(&person);
        ADoLayersDialogCommand command(520, document.get());
        command.DoIt();
        // The steps are local to this function, so the kit must not keep a pointer to them.
        kit::SetInputSupplier(nullptr);
        EXPECT_TRUE(person.AllTaken());
        kit::testing::Drain();
    }
    // The column titles as the chart page lists them.
    std::vector<std::string> ListedColumns(ADataValuesWindow& window) {
        std::vector<std::string> titles;
        const std::string name = std::string(ADataValuesWindow::kColumnsList) + "*ListBox";
        auto* list = dynamic_cast<AListBox*>(window.FindChild(name));
        // A missing list gives an empty result; the test still fails on it, as it expects at least
        // the added column later.
        if (list == nullptr) return titles;
        kit::Widget* rows = list->GetKitWidget();
        // Collecting starts at row 2, so the first row of the list is left out. Each row is made
        // current to read its text, so the list's current cell ends on the last row.
        for (int row = 2; row <= LBOX_GetUsedRows(rows); ++row) {
            LBOX_GoColRow(rows, 1, row);
            titles.push_back(list->GetCurrentText(LBOX_CurQueryCell(rows)));
        }
        return titles;
    }

    ALayerManager* manager = nullptr;
    AMeshLayer* mesh = nullptr;
};

TEST_F(ValuesWindowFollowsParametersTest, TheNodeTableTakesAParameterAddedAndRenamedInTheLayersDialog) {
    mesh->DoMenuCommand(cmd::kNodeValuesWindow);
    // The menu command leaves its work in the queue, and the window is looked up after that has
    // run.
    RunQueue();
    auto* window = dynamic_cast<ADataValuesWindow*>(mesh->ValuesWindowState(AMeshLayer::kNodeTableWord).window);
    ASSERT_NE(window, nullptr);
    auto* notebook = dynamic_cast<AOINotebook*>(window->FindChild(ADataValuesWindow::kNotebook));
    ASSERT_NE(notebook, nullptr);
    // The page with the lists is opened before they are read.
    notebook->ActivatePage(ADataValuesWindow::kTitlesPage);
    kit::testing::Drain();
    // Counts and titles are compared with what the window has now, so the test does not depend on
    // how many columns a mesh starts with.
    const std::int32_t columns = window->GetColumnCount();
    const std::vector<std::string> before = ListedColumns(*window);

    // Stays -1 when the new parameter is not found, which the assertion after the dialog catches.
    std::int32_t added = -1;
    InTheLayersDialog([&](ALayersDialog& dialog) {
        kit::testing::Click(kit::testing::FindChild(dialog.GetKitWindow(), ld::kNewParamButton));
        kit::testing::Drain();
        const std::int32_t count = dialog.Row(dialog.GetLayerRow()).CountParameters(ALayerInfo::kAllKinds);
        for (std::int32_t i = 0; i < count; ++i)
            if (dialog.GetParameterName(i, 0) == "New Parameter") added = i;
    });
    ASSERT_GE(added, 0);
    EXPECT_EQ(window->GetColumnCount(), columns + 1);
    // The old titles must keep their order, with the new one last.
    std::vector<std::string> expected = before;
    expected.push_back("New Parameter");
    EXPECT_EQ(ListedColumns(*window), expected);

    // The index found in the first run of the dialog is used again in this second run, so it
    // relies on the parameter keeping its place.
    InTheLayersDialog([&](ALayersDialog& dialog) { dialog.SetParameterName("Head", added, 0, true, true); });
    EXPECT_EQ(window->GetColumnCount(), columns + 1);
    expected.back() = "Head";
    EXPECT_EQ(ListedColumns(*window), expected) << "the renamed column";
    // Row 0 holds the titles, and the last column's number equals the count, so the renamed column
    // is columns + 1.
    EXPECT_EQ(window->CellText(0, columns + 1), "Head");
    window->Close(0);
}

}  // namespace
