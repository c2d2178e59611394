// The template editor on a real display: the document's command opens it on
// "TriMesh" in an SDL window under a private Xvfb server; the user builds a
// FILE with a LOOP, a LINE and an EXPR, gives the EXPR a number format in
// the number-format dialog and presses OK.  The layer's template then holds
// them, and the editor as the screen showed it is kept for a look
// (VELMO_TEST_SHOTS names the folder).
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "export/AExportDialog.h"
#include "framework/AEventHandler.h"
#include "framework/Commands.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using kit::testsupport::Crop;

constexpr int kFileRow = 1, kLoopRow = 2, kLineRow = 3, kExpressionRow = 4;

using editortest::ClickListRow;
using editortest::OpenDialog;

class TemplateEditorUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the template editor"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

TEST_F(TemplateEditorUnderXvfb, ALoopWithAFormattedExpressionGoesIntoTheLayersTemplate) {
    ALayer* triMesh = document->GetLayerManager()->FindLayerByName("TriMesh");
    ASSERT_NE(triMesh, nullptr);
    triMesh->GetLayerInfo().SetTemplateText("");
    document->GetLayerManager()->SetCurrentLayer(triMesh);

    editortest::Steps user;
    kit::CairoSurface shot;
    kit::Rect box{};
    const auto commands = [] { return OpenDialog(AExportDialog::kResourceName)->FindChild("Commands*ListBox")->GetKitWidget(); };
    for (int row : {kFileRow, kLoopRow, kLineRow, kExpressionRow}) user.steps.push_back([=] { ClickListRow(commands(), row); });
    user.steps.push_back([] {
        kit::testing::Click(OpenDialog(AExportDialog::kResourceName)->FindChild("ExprFormat*TButton")->GetKitWidget());
    });
    user.steps.push_back([] {
        ADialogBox* format = OpenDialog(AExportDialog::kNumberFormatDialog);
        ASSERT_NE(format, nullptr);
        format->SelectComboIndex("Type", 2);
        format->SetFieldText("TotalDigits", "12");
        format->SetFieldText("DecimalDigits", "4");
        kit::testing::Click(format->FindChild("Ok*TButton")->GetKitWidget());
    });
    user.steps.push_back([&] {
        ADialogBox* editor = OpenDialog(AExportDialog::kResourceName);
        box = WGT_GetBox(editor->GetKitWindow());
        shot = WholeScreen();
        kit::testing::Click(editor->FindChild("Ok*TButton")->GetKitWidget());
    });
    kit::SetInputSupplier(&user);
    document->DoMenuCommand(cmd::kTemplateEditor);
    ProcessQueue();
    kit::SetInputSupplier(nullptr);

    EXPECT_TRUE(user.AllTaken());
    EXPECT_EQ(triMesh->GetLayerInfo().GetTemplateText(),
              "Redirect output to: $BaseName$\n"
              "\tLoop for: Elements\n"
              "\t\tStart a new line\n"
              "\t\t\tExport expression: 0 [F12.4]\n"
              "\t\tEnd line\n"
              "\tEnd loop\n"
              "End file\n"
              "\n");
    EXPECT_EQ(WIN_FindOpen(AExportDialog::kResourceName), nullptr);

    ASSERT_FALSE(shot.IsNull());
    const kit::CairoSurface editor = Crop(shot, box);
    const char* keep = std::getenv("VELMO_TEST_SHOTS");
    const std::string dir = keep != nullptr ? std::string(keep) + "/" : testing::TempDir();
    EXPECT_TRUE(editor.WritePng(dir + "template-editor.png")) << dir;
    // The editor was drawn: its rows and panels are not one plain colour.
    long others = 0;
    for (int y = 0; y < editor.Height(); ++y)
        for (int x = 0; x < editor.Width(); ++x) others += editor.Pixel(x, y) != editor.Pixel(0, 0) ? 1 : 0;
    EXPECT_GT(others, editor.Width() * editor.Height() / 50);
}

}  // namespace
