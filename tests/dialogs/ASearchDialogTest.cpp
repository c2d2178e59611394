// The search dialog on the request it edits: what it shows for each kind of
// object and parameter, the icon box, and that storing gives the request
// back.
#include "tests/dialogs/SearchFixture.h"

#include "dialogs/ASearchDialog.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/cbox.h"
#include "framework/ACBoxView.h"
#include "kit/objects/menu.h"
#include "kit/widgets/tbut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SearchDialogTest : public searchtest::SearchTest {
protected:
    // A dialog left open by a test is closed before the base takes down the layers it works on. A
    // test that closes its dialog itself must set the pointer to null, or it would be closed
    // twice.
    void TearDown() override {
        if (dialog != nullptr) dialog->Close(0);
        SearchTest::TearDown();
    }
    // The dialog of the kind opened on the request.
    ASearchDialog* Open(ALayer* layer, std::int32_t objectKind) {
        // The dialog works directly on the fixture's request, so a test can see what opening alone
        // has changed. Events still waiting are handled before the pointer is returned, so that
        // visibility can be tested at once.
        dialog = new ASearchDialog("DialogMod", "dSearchDBox", layer, objectKind, &request);
        dialog->OpenWindow();
        kit::testing::Drain();
        return dialog;
    }
    kit::Widget* Child(const std::string& name) { return kit::testing::FindChild(dialog->GetKitWindow(), name); }
    bool Shown(const std::string& name) {
        // A name that doesn't exist fails the test. Otherwise a misspelt name would pass for a
        // hidden control and satisfy each EXPECT_FALSE.
        kit::Widget* child = Child(name);
        EXPECT_NE(child, nullptr) << name;
        return child != nullptr && WGT_IsVisible(child);
    }
    // Reads the labels from the kit's box by moving its current entry through all of them. A box
    // that is missing gives an empty list, which then fails the comparison in the test.
    std::vector<std::string> ComboLabels(const std::string& name) {
        ACBoxView* combo = dynamic_cast<ACBoxView*>(dialog->FindChild(name));
        std::vector<std::string> labels;
        if (combo == nullptr) return labels;
        kit::Widget* box = combo->GetKitWidget();
        for (int i = 0; i < combo->GetItemCount(); ++i) {
            CBOX_GoIndex(box, i);
            labels.push_back(CBOX_CurGetLabel(box));
        }
        return labels;
    }

    // Outlives the dialog that holds its address: TearDown closes the dialog while the fixture's
    // members still exist.
    ASearchRequest request;
    ASearchDialog* dialog = nullptr;
};

TEST_F(SearchDialogTest, AMeshWithoutParametersTurnsTheCriteriaOff) {
    AMeshLayer* mesh = AddMeshLayer();
    // Two criteria are switched on, though the layer has no parameter they could refer to. Storing
    // must switch them off, or the search would test parameters that aren't there.
    request.Criterion(0).enabled = 1;
    request.Criterion(2).enabled = 1;
    Open(mesh, 0);
    EXPECT_EQ(dialog->HasNoParams(), 1);
    EXPECT_TRUE(Shown("NoParams*Panel"));
    EXPECT_FALSE(Shown("Parameters*Panel"));
    dialog->StoreRequest();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(request.Criterion(i).enabled, 0);
    // The test never sets the kinds; 48, layer plus element, comes from the object kind given to
    // the dialog.
    EXPECT_EQ(request.paramKinds, 48);
}

TEST_F(SearchDialogTest, EachObjectKindShowsItsTestsAndWords) {
    const struct {
        std::int32_t kind;
        const char* numberLabel;
        const char* number2Label;
        bool name;
        bool number2;
        bool contour;
        bool searchForBox;
    } cases[] = {
        {0, "Element Number", "Element ***", true, false, false, true},
        {1, "Node Number", "Node ***", true, false, false, true},
        {2, "Block Column", "Block Row", false, true, false, false},
        {3, "Contour ***", "Contour ***", true, false, true, false},
    };
    // One grid layer serves all four rounds, because the tests and words shown follow from the
    // object kind passed in, not from the type of the layer.
    AGridLayer* grid = AddGridLayer({0, 1, 2, 3}, {0, 1, 2, 3, 4, 5});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Open(grid, c.kind);
        EXPECT_EQ(TBUT_GetLabel(Child("Number*TButton")), c.numberLabel);
        // The label is compared even where the second number panel is hidden, since a hidden
        // button still has its text.
        EXPECT_EQ(TBUT_GetLabel(Child("Number2*TButton")), c.number2Label);
        EXPECT_EQ(Shown("Name*Panel"), c.name);
        EXPECT_EQ(Shown("Number2*Panel"), c.number2);
        EXPECT_EQ(Shown("Contour*Panel"), c.contour);
        EXPECT_EQ(Shown("SearchFor*CBox"), c.searchForBox);
        // Box and text area exclude each other: only elements and nodes offer a choice, and the
        // other kinds show fixed text in its place.
        EXPECT_EQ(Shown("SearchFor*TArea"), !c.searchForBox);
        dialog->Close(0);
        // Tells TearDown that this dialog is already closed.
        dialog = nullptr;
    }
}

TEST_F(SearchDialogTest, ARowShowsTheControlsOfItsParameterType) {
    AContourLayer* layer = AddContourLayer();
    AddParameter(layer, 16, "Density", "1");
    AddParameter(layer, 16, "Owner", "\"x\"", "String");
    AddParameter(layer, 16, "Pumped", "1 > 0", "Boolean");
    // Criterion 0 fills the controls whose names carry a 1, criterion 1 those with a 2, and so on.
    // The three rows get a text, a boolean and a number.
    AParameterRequest& text = request.Criterion(0);
    text.paramName = "Owner";
    text.rangeType = 3;
    text.fromText = "WELL";
    request.Criterion(1).paramName = "Pumped";
    // For a boolean, isParam holds the value looked for: 0 is false, which is the second entry of
    // its combo, index 1.
    request.Criterion(1).isParam = 0;
    request.Criterion(2).paramName = "Density";
    request.Criterion(2).rangeType = 0;
    Open(layer, 3);
    // A text that ends with: the text field, no To.
    for (const char* shown : {"DoesParam1*CBox", "RangeTypeStr1*CBox", "Param1String*TField"}) EXPECT_TRUE(Shown(shown));
    for (const char* hidden : {"IsParam1*CBox", "RangeType1*CBox", "Param1From*TField", "Param1To*TField",
                               "Param1To*TArea", "Param1Bool*CBox"}) {
        EXPECT_FALSE(Shown(hidden)) << hidden;
    }
    // A text takes its match from a range box of its own, and 3 is "ends with" as in a name test.
    EXPECT_EQ(dialog->GetComboIndex("RangeTypeStr1"), 3);
    std::string field;
    dialog->GetFieldText("Param1String", field);
    EXPECT_EQ(field, "WELL");
    // A boolean: its combo only, at "false".
    EXPECT_TRUE(Shown("Param2Bool*CBox"));
    for (const char* hidden : {"IsParam2*CBox", "DoesParam2*CBox", "RangeType2*CBox", "RangeTypeStr2*CBox",
                               "Param2From*TField", "Param2String*TField", "Param2To*TField"}) {
        EXPECT_FALSE(Shown(hidden)) << hidden;
    }
    EXPECT_EQ(dialog->GetComboIndex("Param2Bool"), 1);
    // A number between: From, To and the range box.
    for (const char* shown : {"IsParam3*CBox", "RangeType3*CBox", "Param3From*TField", "Param3To*TField"})
        EXPECT_TRUE(Shown(shown)) << shown;
    // Another range kind hides To.
    dialog->SelectComboIndex("RangeType3", 2);
    // The handler is called by hand with the box as its sender, as a choice by the user would do.
    dialog->RangeTypeChanged(dialog->FindChild("RangeType3*CBox"), 0);
    EXPECT_FALSE(Shown("Param3To*TField"));
    // The request never switched this criterion on. Changing its range kind did, and storing
    // passes that on as enabled.
    EXPECT_EQ(dialog->IsButtonSelected("Param3"), 1);

    dialog->StoreRequest();
    EXPECT_EQ(request.Criterion(0).rangeType, 3);
    // Storing also notes the data type of the chosen parameter, found here by its name.
    EXPECT_EQ(request.Criterion(0).dataHandler, ADataHandlerManager::FindByName("String"));
    EXPECT_EQ(request.Criterion(1).isParam, 0);
    EXPECT_EQ(request.Criterion(2).rangeType, 2);
    EXPECT_EQ(request.Criterion(2).enabled, 1);
}

TEST_F(SearchDialogTest, ATextCriterionKeepsItsMatchWhenOtherRangesChange) {
    AContourLayer* layer = AddContourLayer();
    AddParameter(layer, 16, "Owner", "\"x\"", "String");
    AddParameter(layer, 16, "Density", "1");
    AParameterRequest& text = request.Criterion(0);
    text.paramName = "Owner";
    // Each row has two range boxes, one for numbers and one for texts, but a single rangeType in
    // the request. If a refresh read the wrong box, this 3 would be lost.
    text.rangeType = 3;
    request.Criterion(1).paramName = "Density";
    Open(layer, 3);
    // Its hidden range box shows "between"; another range choice and then
    // another row's parameter refresh every row.
    dialog->SelectComboIndex("NumRangeType", 2);
    dialog->RangeTypeChanged(dialog->FindChild("NumRangeType*CBox"), 0);
    dialog->ParamLabelChanged(dialog->FindChild("Param2Label*CBox"), 0);
    EXPECT_EQ(dialog->GetComboIndex("RangeTypeStr1"), 3);
    dialog->StoreRequest();
    EXPECT_EQ(request.Criterion(0).rangeType, 3);
    EXPECT_EQ(request.numRangeType, 2);
}

TEST_F(SearchDialogTest, SwitchingToNodesRefillsTheParameterLists) {
    AMeshLayer* mesh = AddMeshLayer();
    // Of the three, a search for elements offers kinds 32 and 16, a search for nodes 64 and 16.
    // Zone, the layer's, is in both lists.
    AddParameter(mesh, 32, "Rate", "1");
    AddParameter(mesh, 16, "Zone", "2");
    AddParameter(mesh, 64, "Head", "3");
    request.searchFor = 0;
    request.boundary = 1;
    request.Criterion(0).paramName = "Head";  // not an element parameter
    Open(mesh, 0);
    EXPECT_EQ(ComboLabels("Param1Label*CBox"), (std::vector<std::string>{"Rate", "Zone"}));
    // A parameter the list lacks comes back as the list's first.
    EXPECT_EQ(request.Criterion(0).paramName, "Rate");
    dialog->SelectComboIndex("SearchFor", 1);
    dialog->SearchForChanged(dialog->FindChild("SearchFor*CBox"), 0);
    // The handler writes the new choice and its kinds, 64 + 16 = 80, into the request straight
    // away, without a StoreRequest.
    EXPECT_EQ(request.searchFor, 1);
    EXPECT_EQ(request.paramKinds, 80);
    for (const char* combo : {"Param1Label*CBox", "Param2Label*CBox", "Param3Label*CBox"})
        EXPECT_EQ(ComboLabels(combo), (std::vector<std::string>{"Zone", "Head"})) << combo;
    EXPECT_EQ(TBUT_GetLabel(Child("Number*TButton")), "Node Number");
    // The other tests stay.
    EXPECT_EQ(dialog->IsButtonSelected("Boundary"), 1);
}

TEST_F(SearchDialogTest, TheIconBoxHoldsTheIconsMenuWithASeparatorBeforeTheLast) {
    AContourLayer* layer = AddContourLayer();
    request.icon = 1;
    // Number 0 stands for no icon and must select the "No icon" entry, not the first icon.
    request.iconNumber = 0;
    Open(layer, 3);
    const std::vector<std::string> labels = ComboLabels("Icons*CBox");
    // The checks below index the list directly, so a shorter one ends the test here. Ten icons,
    // the separator and the last entry make twelve.
    ASSERT_GE(labels.size(), 12u);
    EXPECT_EQ(labels[0], "Well");
    EXPECT_EQ(labels[9], "Transient");
    EXPECT_EQ(labels[ASearchDialog::kNoIconEntry], "No icon");
    kit::Menu* menu = CBOX_GetMenu(Child("Icons*CBox"));
    MENU_GoIndex(menu, 10);
    EXPECT_TRUE(MENU_CurIsSeparator(menu));
    EXPECT_EQ(dialog->GetComboIndex("Icons"), ASearchDialog::kNoIconEntry);
    dialog->SelectComboIndex("Icons", 4);
    dialog->StoreRequest();
    // Icon numbers start at 1 and entries at 0, so entry 4 is icon 5.
    EXPECT_EQ(request.iconNumber, 5);
}

TEST_F(SearchDialogTest, StoringGivesTheRequestBack) {
    AContourLayer* layer = AddContourLayer();
    AddParameter(layer, 16, "Density", "1");
    // Most fields get a value that differs from what an untouched dialog would store, such as
    // negated tests and a negative number, so a field that is not carried over shows up.
    request.boundary = 1;
    request.areBoundary = 0;
    request.name = 1;
    request.nameDoes = 0;
    request.nameMatch = 2;
    request.namePattern = "OLD";
    request.number = 1;
    request.isNumber = 0;
    request.numRangeType = 4;
    request.numberFrom = -7;
    request.contour = 1;
    request.isContour = 0;
    request.contourType = 2;
    request.icon = 1;
    request.iconIs = 0;
    request.iconNumber = 10;
    request.selectionMode = 1;
    AParameterRequest& criterion = request.Criterion(1);
    criterion.enabled = 1;
    criterion.paramName = "Density";
    criterion.rangeType = 0;
    criterion.fromText = "2";
    criterion.toText = "5";
    // Copied before the dialog opens, because the dialog writes into the request itself.
    const ASearchRequest before = request;
    Open(layer, 3);
    // Only the range kind "between" needs a To value. This one is 4, so numberTo is hidden and
    // stays out of the comparison below.
    EXPECT_FALSE(Shown("NumberTo*TField"));
    // A pattern typed in lower case is kept upper-cased.
    dialog->SetFieldText("Name", "old");
    dialog->StoreRequest();
    // Lays the whole-number fields side by side in one vector, so that a single comparison covers
    // them and a failure prints them all.
    const auto fields = [](const ASearchRequest& r) {
        return std::vector<std::int32_t>{r.searchFor, r.paramKinds, r.boundary, r.areBoundary, r.name, r.nameDoes,
                                         r.nameMatch, r.number, r.isNumber, r.numRangeType, r.numberFrom,
                                         r.contour, r.isContour, r.contourType, r.icon, r.iconIs, r.iconNumber,
                                         r.selectionMode};
    };
    ASearchRequest expected = before;
    // These two are set by the dialog from its object kind: contours, with layer parameters only.
    expected.searchFor = 3;
    expected.paramKinds = 16;
    EXPECT_EQ(fields(request), fields(expected));
    EXPECT_EQ(request.namePattern, "OLD");
    EXPECT_EQ(request.Criterion(1).enabled, 1);
    EXPECT_EQ(request.Criterion(1).fromText, "2");
    EXPECT_EQ(request.Criterion(1).toText, "5");
    // Storing also turns the text of a limit into a value of the parameter's type: "5" becomes
    // 5.0.
    EXPECT_EQ(request.Criterion(1).toValue.RealValue(), 5.0);
    // Criteria that were off must stay off, even though the layer has a parameter that their lists
    // can show.
    EXPECT_EQ(request.Criterion(0).enabled, 0);
}

}  // namespace
