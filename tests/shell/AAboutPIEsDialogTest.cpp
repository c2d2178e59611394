// The plug-in list dialog over loaded plug-ins.
#include "shell/AAboutPIEsDialog.h"

#include "kit/res/res.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "shell/APIEManager.h"
#include "tests/shell/PlugInFolder.h"

#include <gtest/gtest.h>

namespace {

// The darkest channel of the pixels of a list row (the list lies at 12, 12
// in the dialog).
int DarkestInRow(const kit::CairoSurface& surface, int row) {
    // The search starts at 255, the highest value a channel can have, so a row without any darker
    // pixel gives 255.
    int darkest = 255;
    // Rows count from 1: row 1 starts at y 12 and row 2 at 12 + kListRowHeight.
    const int top = 12 + (row - 1) * kit::kListRowHeight;
    for (int y = top; y < top + kit::kListRowHeight; ++y) {
        for (int x = 12; x < 192; ++x) {
            const std::uint32_t pixel = surface.Pixel(x, y);
            // Three channels of 8 bits are compared one by one; the top byte of the pixel is left
            // out, so it can't pass for a dark colour.
            for (int shift : {0, 8, 16}) darkest = std::min(darkest, static_cast<int>((pixel >> shift) & 0xff));
        }
    }
    return darkest;
}

// Both files are made from the same library, so they collide. a.pie is kept and b.pie is removed,
// although b.pie was put into the folder first; the list still shows both.
TEST(AAboutPIEsDialogTest, RemovedLibrariesAreGreyAndAPickedRowShowsItsInformation) {
    kit::testing::Reset();
    kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
    shelltest::PlugInFolder folder;
    folder.Add("nn2d", "b.pie");
    folder.Add("nn2d", "a.pie");
    APIEManager manager;
    manager.LoadPIEs(folder.Path());
    // The removal has to come before the dialog, or b.pie would have no removed state to show.
    manager.RemoveCollidingPIEs();

    AAboutPIEsDialog* dialog = AAboutPIEsDialog::Make(manager);
    dialog->OpenWindow();
    dialog->Show();
    kit::testing::Drain();
    std::vector<std::string> rows;
    dialog->GetListStrings("PIEs", rows, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"a.pie", "b.pie"}));
    APIEsListBox* list = dialog->ModuleList();
    ASSERT_NE(list, nullptr);
    // -1 stands for a row without a colour of its own.
    EXPECT_EQ(list->RowColor(1), -1);
    EXPECT_EQ(list->RowColor(2), APIEsListBox::kRemovedColor);
    // Black text on the kept row, grey (0x90) text on the removed one.
    const kit::CairoSurface shown = kit::testing::CaptureWindow(dialog->GetKitWindow());
    EXPECT_LT(DarkestInRow(shown, 1), 0x40);
    EXPECT_GE(DarkestInRow(shown, 2), 0x80);
    // The upper bound shows that the text was drawn at all: a blank white row would give 255 and
    // pass the check before this one.
    EXPECT_LE(DarkestInRow(shown, 2), 0xa0);

    // A click on the second row.
    kit::testing::Click(list->GetKitWidget(), {.at = kit::Point{50, static_cast<std::int16_t>(kit::kListRowHeight + 9)}});
    // The click is handled in the event queue's turn, so the field is read after draining.
    kit::testing::Drain();
    std::string information;
    dialog->GetFieldText("Information", information);
    EXPECT_EQ(information, manager.FindPIEModule("b.pie")->InfoText());
    EXPECT_TRUE(information.starts_with("Velmo encountered problems loading the following PIE, and removed it:\n"));

    dialog->Close(0);
    kit::testing::Drain();
    kit::res::CloseAllLibraries();
    kit::testing::Reset();
}

TEST(AAboutPIEsDialogTest, ClosingTheShownListWithOkOrEscapeFreesIt) {
    kit::testing::Reset();
    kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
    shelltest::PlugInFolder folder;
    folder.Add("nn2d", "a.pie");
    APIEManager manager;
    manager.LoadPIEs(folder.Path());
    for (const char* script : {"click dPIEsListDBox/Ok*TButton\n", "key dPIEsListDBox Escape\n"}) {
        SCOPED_TRACE(script);
        // The script is set up before the dialog opens and begins by waiting for its window, so
        // the click or the key can't come too early.
        kit::testing::PlayScriptText(std::string("wait window dPIEsListDBox\n") + script, "close.script");
        ShowAboutPIEsDialog(manager);
        kit::testing::StopScript();
        kit::testing::Drain();
        // Each round must leave no window behind, or the next round's wait would find the old one.
        EXPECT_EQ(kit::testing::FindWindow("dPIEsListDBox"), nullptr);
    }
    kit::res::CloseAllLibraries();
    kit::testing::Reset();
}

}  // namespace
