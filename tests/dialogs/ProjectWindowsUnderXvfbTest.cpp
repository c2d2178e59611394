// A project's windows on a real display, as a person uses them: a drawing
// three pages wide prints each part on its own page; a values window opens
// beside the layers window without hiding it, follows a parameter renamed
// in the layers dialog, and Layers > Layers Window leaves the layers window
// where it is.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersDialog.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "document/project/AMeshDocument.h"
#include "framework/AListBox.h"
#include "framework/AOINotebook.h"
#include "framework/Commands.h"
#include "document/project/ADataValuesWindow.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/kit/TempFolder.h"
#include "tests/meshlayers/WidePrint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class ProjectWindowsUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "printing and the values window"; }
    int ScreenWidth() const override { return 1280; }
    int ScreenHeight() const override { return 900; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ADialogServices::InstallOnce();
        mesh = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->FindLayerByName("TriMesh"));
        ASSERT_NE(mesh, nullptr);
    }
    AMeshLayer* mesh = nullptr;
};

TEST_F(ProjectWindowsUnderXvfb, ADrawingThreePagesWidePrintsEachPartOnItsOwnPage) {
    if (!pdftest::HavePdfTools()) VELMO_SKIP_WITHOUT_TOOL() << "pdfinfo or pdftoppm is not installed: printed files are not read";
    document->GetMainWindow()->Show();
    ProcessQueue();
    kittest::TempFolder folder;
    wideprint::ExpectEachPartOnItsOwnPage(*document, *mesh, folder.Path().string());
}

TEST_F(ProjectWindowsUnderXvfb, AValuesWindowLeavesTheLayersWindowInPlaceAndFollowsARename) {
    meshtest::Lattice(mesh->GetGraphicMesh(), 1, 1, 0.0, 0.0, 1.0);
    document->GetLayerManager()->SetCurrentLayer(mesh);
    document->GetMainWindow()->Show();
    // A new project opens its layers window by itself.
    ProcessQueue();
    AWindow* layers = document->GetLayersWindow();
    ASSERT_NE(layers, nullptr);
    kit::Window* layersKit = layers->GetKitWindow();
    const kit::Rect placed = WIN_QueryAbsFrame(layersKit);

    mesh->DoMenuCommand(cmd::kNodeValuesWindow);
    ProcessQueue();
    auto* values = dynamic_cast<ADataValuesWindow*>(mesh->ValuesWindowState(AMeshLayer::kNodeTableWord).window);
    ASSERT_NE(values, nullptr);
    EXPECT_FALSE(WIN_IsMinimized(layersKit)) << "the values window hid the layers window";
    // Layers > Layers Window, again and again, the window as it was, hidden
    // (as another project's window hides it) or closed: it comes back where
    // it was.
    for (int again = 0; again < 6; ++again) {
        SCOPED_TRACE(again);
        if (again % 3 == 1) WIN_Minimize(layersKit);
        if (again % 3 == 2) document->GetLayersWindow()->Close(1);
        ProcessQueue();
        document->DoMenuCommand(cmd::kLayersWindow);
        ProcessQueue();
        ASSERT_NE(document->GetLayersWindow(), nullptr);
        layersKit = document->GetLayersWindow()->GetKitWindow();
        const kit::Rect now = WIN_QueryAbsFrame(layersKit);
        EXPECT_EQ(now.x, placed.x);
        EXPECT_EQ(now.y, placed.y);
        EXPECT_FALSE(WIN_IsMinimized(layersKit));
    }

    // A parameter added, then renamed, in the layers dialog: the table and
    // the chart page's list of columns follow each time.
    auto* notebook = dynamic_cast<AOINotebook*>(values->FindChild(ADataValuesWindow::kNotebook));
    ASSERT_NE(notebook, nullptr);
    notebook->ActivatePage(ADataValuesWindow::kTitlesPage);
    ProcessQueue();
    const auto inTheLayersDialog = [&](std::function<void(ALayersDialog&)> edit) {
        editortest::Steps person;
        person.steps = {[&] {
            auto* dialog = dynamic_cast<ALayersDialog*>(editortest::OpenDialog(ALayersDialog::kResourceName));
            ASSERT_NE(dialog, nullptr);
            for (std::int32_t r = 1; r <= dialog->CountRows(); ++r)
                if (dialog->Row(r).GetName() == "TriMesh") dialog->SetCurrentLayerRow(r);
            edit(*dialog);
            kit::testing::Drain();
            kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
        }};
        kit::SetInputSupplier(&person);
        ADoLayersDialogCommand command(520, document.get());
        command.DoIt();
        kit::SetInputSupplier(nullptr);
        ProcessQueue();
        EXPECT_TRUE(person.AllTaken());
    };
    const auto lastListedColumn = [&] {
        const std::string name = std::string(ADataValuesWindow::kColumnsList) + "*ListBox";
        auto* list = dynamic_cast<AListBox*>(values->FindChild(name));
        if (list == nullptr) return std::string();
        LBOX_GoColRow(list->GetKitWidget(), 1, LBOX_GetUsedRows(list->GetKitWidget()));
        return list->GetCurrentText(LBOX_CurQueryCell(list->GetKitWidget()));
    };
    const std::int32_t columns = values->GetColumnCount();
    const std::int32_t parameters = mesh->GetLayerInfoConst().CountParameters(ALayerInfo::kAllKinds);
    inTheLayersDialog([&](ALayersDialog& dialog) { dialog.InsertParameter(parameters, "Head", 0); });
    EXPECT_EQ(values->GetColumnCount(), columns + 1);
    EXPECT_EQ(lastListedColumn(), "Head");
    inTheLayersDialog([&](ALayersDialog& dialog) { dialog.SetParameterName("Level", parameters, 0, true, true); });
    EXPECT_EQ(values->GetColumnCount(), columns + 1);
    EXPECT_EQ(lastListedColumn(), "Level");
    EXPECT_FALSE(WIN_IsMinimized(layersKit));
    EXPECT_EQ(WIN_GetLabel(layersKit), "Layers of " + document->GetName());
    values->Close(0);
}

}  // namespace
