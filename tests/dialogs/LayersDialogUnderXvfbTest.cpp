// The layers dialog on a real display: command 520 opens it in an SDL window
// under a private Xvfb server on a new project; the person picks the data
// layer's row, adds a layer, names it, adds two parameters, makes one an
// integer, moves the layer up and confirms.  The project's layers then
// follow, and the dialog as the screen showed it is the stored picture.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersDialog.h"
#include "dialogs/LayersDialogTypes.h"
#include "expression/ExpressionValues.h"
#include "framework/Commands.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using editortest::OpenDialog;
namespace ld = layersdialog;

class LayersDialogUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the layers dialog"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

ALayersDialog* Dialog() { return dynamic_cast<ALayersDialog*>(OpenDialog(ALayersDialog::kResourceName)); }

void Press(const char* name) {
    kit::testing::Click(Dialog()->FindChild(name)->GetKitWidget());
    kit::testing::Drain();
}

TEST_F(LayersDialogUnderXvfb, APersonAddsALayerWithParametersAndMovesItUp) {
    ADialogServices::InstallOnce();
    ALayerManager* manager = document->GetLayerManager();
    kit::CairoSurface shot;
    kit::Rect box{};
    editortest::Steps person;
    person.steps = {[&] {
        // A window manager places the layers window over the dialogs.
        if (kit::Window* layers = WIN_FindOpen("LayersWindow")) WIN_Minimize(layers);
        ALayersDialog* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        std::int32_t data = 0;
        for (std::int32_t r = 1; r <= dialog->CountRows(); ++r)
            if (dialog->Row(r).GetName() == "Data") data = r;
        ASSERT_GT(data, 0);
        editortest::ClickListRow(dialog->FindChild(ld::kLayersList)->GetKitWidget(), data);
        kit::testing::Drain();
        ASSERT_EQ(dialog->GetLayerRow(), data);
        Press(ld::kNewButton);
        dialog->SetLayerName(dialog->GetLayerRow(), "Recharge", true, true);
        Press(ld::kNewParamButton);
        Press(ld::kNewParamButton);
        dialog->SetParameterValueType(expr::IntegerHandler(), 2, 0);
        Press(ld::kUpButton);
        box = WGT_GetBox(dialog->GetKitWindow());
        shot = WholeScreen();
        Press("Ok*TButton");
    }};
    kit::SetInputSupplier(&person);
    document->DoMenuCommand(cmd::kLayersDialog);
    ProcessQueue();
    kit::SetInputSupplier(nullptr);

    EXPECT_TRUE(person.AllTaken());
    ALayer* recharge = manager->FindLayerByName("Recharge");
    ASSERT_NE(recharge, nullptr);
    ALayer* data = manager->FindLayerByName("Data");
    EXPECT_EQ(manager->IndexOfLayer(recharge) + 1, manager->IndexOfLayer(data)) << "moved above the data layer";
    const ALayerInfo& info = recharge->GetLayerInfoConst();
    ASSERT_EQ(info.CountParameters(ALayerInfo::kAllKinds), 3);
    EXPECT_EQ(info.GetParameterTypeName(ALayerInfo::kAllKinds, 2), "Integer");
    ASSERT_FALSE(shot.IsNull());
    testsupport::ExpectPictureLikeStored(kit::testsupport::Crop(shot, box),
                                         testsupport::DataPath("dialogs/LayersDialog.png"));
}

}  // namespace
