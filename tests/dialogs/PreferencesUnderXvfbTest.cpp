// The preferences dialog and the project window's layer choice on a real
// display (SDL under a private Xvfb server): the page list of the dialog
// shows the page of the row clicked, and choosing a layer in the window's
// layer choice makes it the current layer.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersCBox.h"
#include "dialogs/APrefsDialog.h"
#include "document/layers/ALayerManager.h"
#include "framework/Commands.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using editortest::OpenDialog;

// Works the preferences dialog and the main window's layer choice on a real screen and checks what
// the document holds afterwards. In the first test a scripted step is set as input supplier before
// the menu command opens the dialog, and its findings are kept in locals until the dialog is gone.
// The second test lays the answer to a pop-up ready and then clicks the control that opens it.
class PreferencesUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the preferences dialog and the layer choice"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
};

TEST_F(PreferencesUnderXvfb, ThePageListSwitchesPagesAndOkStoresTheirFields) {
    ADialogServices::InstallOnce();
    bool exportShown = false;
    bool meshHidden = false;
    long changedPixels = 0;
    editortest::Steps user;
    user.steps = {
        [&] {
            // The pictures are cut from the whole screen, so a layers window lying over the dialog
            // would get into them.
            if (kit::Window* layers = WIN_FindOpen("LayersWindow")) WIN_Minimize(layers);
            ADialogBox* dialog = OpenDialog(APrefsDialog::kResourceName);
            ASSERT_NE(dialog, nullptr);
            // Read once and used for both pictures, so the same area is compared before and after
            // the click.
            const kit::Rect box = WGT_GetBox(dialog->GetKitWindow());
            const kit::CairoSurface before = kit::testsupport::Crop(WholeScreen(), box);
            dialogstest::ClickCell(dialog->FindChild("Prefs*PrefsIcons")->GetKitWidget(), 1, 3, 6, false);
            kit::testing::Drain();
            const kit::CairoSurface after = kit::testsupport::Crop(WholeScreen(), box);
            changedPixels = before.CountDifferences(after);
            exportShown = WGT_IsVisible(dialog->FindChild("Export*Panel")->GetKitWidget());
            meshHidden = !WGT_IsVisible(dialog->FindChild("Mesh*Panel")->GetKitWidget());
            // Set on the page just shown; OK must carry it into the document's preferences, which
            // are read at the end.
            dialog->SetFieldText("ExportDelimiter", ",");
            kit::testing::Click(dialog->FindChild("Ok*TButton")->GetKitWidget());
        },
    };
    kit::SetInputSupplier(&user);
    document->DoMenuCommand(cmd::kPreferences);
    ProcessQueue();
    kit::SetInputSupplier(nullptr);

    EXPECT_TRUE(user.AllTaken());
    EXPECT_TRUE(exportShown);
    EXPECT_TRUE(meshHidden);
    // Shows that the screen was really redrawn, which the visibility of the panels alone would not
    // prove.
    EXPECT_GT(changedPixels, 0);
    EXPECT_EQ(document->GetPreferences().exportDelimiter, ",");
}

TEST_F(PreferencesUnderXvfb, TheLayerChoiceOfTheWindowChangesTheCurrentLayer) {
    ADialogServices::InstallOnce();
    ALayerManager* manager = document->GetLayerManager();
    ALayer* maps = manager->FindLayerByName("Maps");
    ASSERT_NE(maps, nullptr);
    manager->SetLayerVisible(maps, 1);
    // If the layer were current already, the final check would pass without any choice being made.
    ASSERT_NE(manager->GetCurrentLayer(), maps);
    document->GetMainWindow()->Show();
    ProcessQueue();
    auto* combo = dynamic_cast<ALayersCBox*>(document->FindNamedWindow("A*LayersCBox"));
    ASSERT_NE(combo, nullptr);
    // Must come before the click, since the pop-up takes its answer while it is open.
    kit::testing::ChoosePopUp("Maps");
    kit::testing::Click(combo->GetKitWidget());
    ProcessQueue();
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(kit::testing::PopUps().empty());
    EXPECT_EQ(kit::testing::PopUps().back().labels.back(), "Layers...");
    EXPECT_EQ(manager->GetCurrentLayer(), maps);
    EXPECT_EQ(combo->GetChosenLabel(), "Maps");
}

}  // namespace
