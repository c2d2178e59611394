// The expression editor on a real display: the global-variables dialog
// (command of the Project menu) opens in an SDL window under a private Xvfb
// server; the user opens the calculator of a variable's value, builds
// Sqrt(X() * X()) from the lists and the buttons and confirms both dialogs.
// The variable then holds the text, and the editor as the screen showed it
// is the stored picture.
#include "dialogs/ADialogServices.h"
#include "dialogs/AExprDialog.h"
#include "document/functions/AVariableFunCx.h"
#include "document/project/AGlobalVariablesList.h"
#include "expression/AExprListItemInfo.h"
#include "expression/ExpressionValues.h"
#include "framework/Commands.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogstest::ClickCell;
using editortest::OpenDialog;

class ExprEditorUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the expression editor"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

AExprDialog* Editor() { return dynamic_cast<AExprDialog*>(OpenDialog(AExprDialog::kResourceName)); }
kit::Widget* EditorChild(const char* name) { return Editor()->FindChild(name)->GetKitWidget(); }

// Activates the entry whose inserted text begins so.
void InsertEntry(const std::string& begin) {
    AExprDialog* editor = Editor();
    for (int i = 0; i < editor->CountItems(); ++i) {
        const AExprListItemInfo& item = editor->ItemAt(i);
        for (int k = 0; k < item.Rows().Count(); ++k) {
            if (item.Rows()[k].rfind(begin, 0) != 0) continue;
            ClickCell(EditorChild("Main*ListBox"), 1, i + 1, 6, false);
            ClickCell(EditorChild("Second*ListBox"), 1, k + 1, 6, true);
            return;
        }
    }
    ADD_FAILURE() << "no entry " << begin;
}

TEST_F(ExprEditorUnderXvfb, AVariableGetsTheExpressionBuiltFromButtonsAndLists) {
    ADialogServices::InstallOnce();
    AVariableFunCx& variables = *document->GetGlobalVariables();
    variables.AddVariable("Radius", expr::RealHandler(), "1", "No Layer");

    kit::CairoSurface shot;
    kit::Rect box{};
    editortest::Steps user;
    user.steps = {
        [] {
            // A window manager places the layers window over the dialogs.
            if (kit::Window* layers = WIN_FindOpen("LayersWindow")) WIN_Minimize(layers);
            ADialogBox* globals = OpenDialog("dGlobalsDialogBox");
            ASSERT_NE(globals, nullptr);
            auto* list = dynamic_cast<AGlobalVariablesList*>(globals->FindChild("Globals*GlobalVariablesList"));
            ASSERT_NE(list, nullptr);
            ClickCell(list->GetKitWidget(), AGlobalVariablesList::kValueColumn, 1, -4, false);
        },
        [&] {
            ASSERT_NE(Editor(), nullptr);
            InsertEntry("Sqrt(");
            InsertEntry("X(");
            kit::testing::Click(EditorChild("Mul*TButton"));
            kit::testing::Drain();
            InsertEntry("X(");
            box = WGT_GetBox(Editor()->GetKitWindow());
            shot = WholeScreen();
            kit::testing::Click(EditorChild("Ok*TButton"));
        },
        [] { kit::testing::Click(OpenDialog("dGlobalsDialogBox")->FindChild("Ok*TButton")->GetKitWidget()); },
    };
    kit::SetInputSupplier(&user);
    document->DoMenuCommand(cmd::kGlobalVariables);
    ProcessQueue();
    kit::SetInputSupplier(nullptr);

    EXPECT_TRUE(user.AllTaken());
    EXPECT_EQ(variables.ValueText("Radius"), "Sqrt(X() * X())");
    ASSERT_FALSE(shot.IsNull());
    testsupport::ExpectPictureLikeStored(kit::testsupport::Crop(shot, box),
                                         testsupport::DataPath("dialogs/ExpressionEditor.png"));
}

}  // namespace
