// A person's session on the lists dialog, played by the script player:
// clicks, typing, Tab and a choice inside "More", then OK.  The snapshots
// taken on the way are compared with stored pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListsTestSupport.h"
#include "SnapshotSupport.h"
#include "framework/ACBoxView.h"

namespace {

using Strings = std::vector<std::string>;

using snapshot_test::ExpectLikeStored;

// Plays one script of clicks, keys and typing into the lists dialog and checks what it leaves
// behind. The script is handed over before RunModal, which plays it while the dialog runs and
// returns once the last line has clicked OK. The values are then read from the dialog, and the two
// snapshots are compared with stored pictures.
class ListsScriptTest : public lists_test::ListsTest {};

TEST_F(ListsScriptTest, APlayedSessionGivesTheValuesTypedAndChosen) {
    dialog->SetListStrings("Names", {"a1", "a2", "b1", "b2"});
    Child<AListBox>("Names*ListBox")->SetEditable(1);
    auto* kind = Child<ACBoxView>("Kind*CBox");
    // Labels count from 1 and indexes from 0, so "Item 23" is expected at index 22.
    for (int i = 1; i <= 45; ++i) kind->AddItem("Item " + std::to_string(i), i, -1);

    const std::string folder = testing::TempDir();
    const std::string edit = folder + "/lists_cell_in_edit.png";
    const std::string popup = folder + "/lists_grouped_popup.png";
    const std::string script =
        "click dLists/Names*ListBox at 50 27\n"
        "click dLists/Names*ListBox at 50 27\n"
        "type dLists/Names*ListBox typed\n"
        "snapshot dLists " + edit + "\n"
        "key dLists/Names*ListBox Tab\n"
        "type dLists/Names*ListBox second\n"
        "click dLists/Value*TField\n"
        "type dLists/Value*TField 2.5\n"
        "click dLists/Kind*CBox\n"
        "snapshot PopUp " + popup + "\n"
        "popup \"Item 23\"\n"
        "click dLists/Ok*TButton\n";
    kit::testing::PlayScriptText(script, "lists.script");
    EXPECT_EQ(dialog->RunModal(), 1);
    kit::testing::StopScript();

    // ValidateValues filled this list during OK. The clicks opened the third row, so "typed"
    // replaced "b1"; Tab moved on to the fourth, where "second" replaced "b2".
    EXPECT_EQ(dialog->seen, (Strings{"a1", "a2", "typed", "second"}));
    double value = 0;
    EXPECT_EQ(dialog->GetFieldReal("Value", value), 1);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(dialog->GetComboLabel("Kind"), "Item 23");
    EXPECT_EQ(dialog->GetComboIndex("Kind"), 22);
    ExpectLikeStored(edit, "ListCellInEdit.png");
    ExpectLikeStored(popup, "GroupedPopUp.png");
}

}  // namespace
