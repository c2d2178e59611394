// The preferences dialog on a new project, headless: what each field shows
// and stores, the corrections of out-of-range values, the meshes redrawn
// when the diagonals option changes, OK and Cancel through command 615, and
// the page list that shows one page at a time.
#include "dialogs/ADialogServices.h"
#include "dialogs/APrefsDialog.h"
#include "dialogs/APrefsIcons.h"
#include "document/layers/ALayerManager.h"
#include "framework/Commands.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One degree in radians, pi / 180.
constexpr double kDegree = 0.017453292519943295;

// Opens the dialog without its modal loop, so a test can set fields by name, call Confirm in place
// of OK and read the outcome from the document's own preferences. The dialog pointer is set while
// a dialog is open and null after Confirm.
class PrefsDialogTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ADialogServices::InstallOnce();
    }
    void TearDown() override {
        // A dialog the test left open is closed before the base fixture takes down the document it
        // was made on.
        if (dialog != nullptr) dialog->Close(0);
        dialog = nullptr;
        NewProjectTest::TearDown();
    }
    APreferences& Stored() { return document->GetPreferences(); }
    APrefsDialog& Open() {
        // Opening again closes the dialog before it without ApplyValues, so edits not confirmed
        // are dropped.
        if (dialog != nullptr) dialog->Close(0);
        dialog = new APrefsDialog(document.get());
        dialog->OpenWindow();
        dialog->Show();
        kit::testing::Drain();
        return *dialog;
    }
    // OK without its modal run: the values read and put back.
    void Confirm() {
        // The values are applied before the window closes, because they are read from its fields.
        dialog->ApplyValues();
        dialog->Close(0);
        dialog = nullptr;
    }
    std::string Field(const char* name) {
        std::string text;
        dialog->GetFieldText(name, text);
        return text;
    }
    // Widgets are found by their full resource name, such as "Ok*TButton", whereas the dialog's
    // own field calls take the bare name.
    kit::Widget* Child(const std::string& name) { return kit::testing::FindChild(dialog->GetKitWindow(), name); }

    APrefsDialog* dialog = nullptr;
};

TEST_F(PrefsDialogTest, AnglesShowInDegreesAndAreStoredInRadians) {
    Open();
    EXPECT_EQ(Field("MinAngle"), "22.5");
    EXPECT_EQ(Field("MaxAngle"), "165");
    EXPECT_EQ(Field("CopyArcAngle"), "18");
    EXPECT_EQ(Field("NumSmoothIter"), "3");
    EXPECT_EQ(Field("ExportDelimiter"), "^t");
    dialog->SetFieldText("MinAngle", "30");
    dialog->SetFieldText("MaxAngle", "not a number");
    dialog->SetFieldText("ExportDelimiter", ";");
    Confirm();
    // The 30 typed in degrees is kept as about 0.5236.
    EXPECT_DOUBLE_EQ(Stored().minAngle, 30 * kDegree);
    // No bounds on these angles: what does not read is 0.
    EXPECT_DOUBLE_EQ(Stored().maxAngle, 0.0);
    EXPECT_EQ(Stored().exportDelimiter, ";");
}

// The arc segment angle of contour copying lies within 1 to 30 degrees: a
// value outside is named in an alert and folded into the range.
TEST_F(PrefsDialogTest, TheArcAngleIsFoldedIntoOneToThirtyDegrees) {
    // A value above 30 loses 30 until it fits: 100 goes to 70, 40 and then 10, and 60 stops at 30
    // instead of going on to 0. A value below 1 becomes 1, so 0, 0.5 and -45 all end there. Both
    // ends, 1 and 30, are accepted without an alert.
    const struct {
        const char* typed;
        double stored;  // degrees
        bool alert;
    } cases[] = {{"45", 15, true},  {"0", 1, true},   {"-45", 1, true}, {"30", 30, false},
                 {"1", 1, false},   {"31", 1, true},  {"100", 10, true}, {"0.5", 1, true},
                 // 60 degrees taken to radians and back is 59.99999999999999:
                 // it folds as the 60 typed.
                 {"60", 30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Open();
        dialog->SetFieldText("CopyArcAngle", c.typed);
        // The answer is laid ready before Confirm, since the alert comes up while the values are
        // being applied.
        kit::testing::AnswerAlert(1);
        const std::size_t alerts = kit::testing::Alerts().size();
        Confirm();
        // Compared with a small tolerance, because the trip between degrees and radians can change
        // the last digits.
        EXPECT_NEAR(Stored().arcSpliceAngle, c.stored * kDegree, 1e-12);
        // Alerts gathers across the cases, hence the count taken before. ASSERT stops the test
        // here if the alert is missing, so the text below is not read from an older one.
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + (c.alert ? 1 : 0));
        if (c.alert) {
            EXPECT_EQ(kit::testing::Alerts().back().text, "Arc segment angle must be in the range 1..30");
        }
    }
}

TEST_F(PrefsDialogTest, SmoothingAndEdgeGrowthAreCorrectedSilently) {
    // Smoothing has a floor of 2, which also replaces text that is not a number. Edge growth
    // outside 0 to 10 falls back to 5 and not to the nearer end: 11 and -1 both give 5, while 10
    // and 0 are kept.
    const struct {
        const char* smoothing;
        std::int32_t storedSmoothing;
        std::int32_t growth;
        std::int32_t storedGrowth;
    } cases[] = {{"1", 2, 11, 5}, {"2", 2, -1, 5}, {"abc", 2, 10, 10}, {"7", 7, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.smoothing);
        Open();
        dialog->SetFieldText("NumSmoothIter", c.smoothing);
        dialog->SetSliderValue("MaxEdgeGrowth", c.growth);
        const std::size_t alerts = kit::testing::Alerts().size();
        Confirm();
        EXPECT_EQ(Stored().numSmoothIterations, c.storedSmoothing);
        EXPECT_EQ(Stored().maxEdgeGrowth, c.storedGrowth);
        // Unlike the arc angle, these corrections raise no alert.
        EXPECT_EQ(kit::testing::Alerts().size(), alerts);
    }
}

TEST_F(PrefsDialogTest, TheGridRuleIsTheLitButtonOrNeither) {
    // Rule 0 is the centre button, 1 the out button and -1 neither. Setting the buttons from code
    // can light both, and then the centre one wins.
    const struct {
        int centre;
        int out;
        std::int32_t rule;
    } cases[] = {{1, 0, 0}, {0, 1, 1}, {1, 1, 0}, {0, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Open();
        dialog->SetButtonSelected("AGGCenterInactive", c.centre);
        dialog->SetButtonSelected("AGGOutInactive", c.out);
        Confirm();
        EXPECT_EQ(Stored().aggInactive, c.rule);
        // Opened again the buttons show the rule.
        Open();
        // The stored rule decides what is lit, not the buttons as they were left: after both were
        // set, the new dialog lights the centre one alone.
        EXPECT_EQ(dialog->IsButtonSelected("AGGCenterInactive"), c.rule == 0 ? 1 : 0);
        EXPECT_EQ(dialog->IsButtonSelected("AGGOutInactive"), c.rule == 1 ? 1 : 0);
    }
}

// The person clicks the grid rules: lighting one puts the other out, and a
// lit one clicked again leaves neither; the slider takes the step clicked.
TEST_F(PrefsDialogTest, ClickedGridRulesExcludeEachOtherAndTheSliderTakesTheStep) {
    Open();
    // Row 4 of the page list is the Grid page; the dialog opens on the first page, so the rules
    // have to be brought into view before they can be clicked.
    dialogstest::ClickCell(dialog->FindChild("Prefs*PrefsIcons")->GetKitWidget(), 1, 4, 4, false);
    // Gives the state after the click as centre first, out second, whichever of the two was
    // clicked.
    const auto click = [&](const char* name) {
        kit::testing::Click(Child(name));
        kit::testing::Drain();
        return std::vector<int>{dialog->IsButtonSelected("AGGCenterInactive"),
                                dialog->IsButtonSelected("AGGOutInactive")};
    };
    EXPECT_EQ(click("AGGOutInactive*TButton"), (std::vector<int>{0, 1}));
    EXPECT_EQ(click("AGGCenterInactive*TButton"), (std::vector<int>{1, 0}));
    EXPECT_EQ(click("AGGCenterInactive*TButton"), (std::vector<int>{0, 0}));
    // Back to the first page, Mesh, for the slider.
    dialogstest::ClickCell(dialog->FindChild("Prefs*PrefsIcons")->GetKitWidget(), 1, 1, 4, false);
    kit::testing::Pointer nearEnd;
    // A point near the slider's far end, which the click should turn into the highest step, 10.
    nearEnd.at = kit::Point{150, 10};
    kit::testing::Click(Child("MaxEdgeGrowth*Slider"), nearEnd);
    kit::testing::Drain();
    Confirm();
    // The last click on the rules put the lit one out, so neither is stored.
    EXPECT_EQ(Stored().aggInactive, -1);
    EXPECT_EQ(Stored().maxEdgeGrowth, 10);
}

TEST_F(PrefsDialogTest, EveryCheckButtonEditsItsOwnFlag) {
    Open();
    // Four flags are edited and three others checked for no change, so a button tied to the wrong
    // flag shows up as a change missing in one place or appearing in another.
    dialog->SetButtonSelected("EnhancedCleanup", 1);
    dialog->SetButtonSelected("SmallSegment", 0);
    dialog->SetButtonSelected("CopyIcon", 0);
    dialog->SetButtonSelected("AllowRotatedGrid", 0);
    Confirm();
    EXPECT_EQ(Stored().enhancedCleanup, 1);
    EXPECT_EQ(Stored().smallSegmentsAffectDensity, 0);
    EXPECT_FALSE(Stored().copyIcon);
    EXPECT_FALSE(Stored().allowRotatedGrid);
    // The rest as they were.
    EXPECT_TRUE(Stored().copyName);
    EXPECT_EQ(Stored().c2cDistanceAffectDensity, 1);
    EXPECT_TRUE(Stored().quadriClear);
}

TEST_F(PrefsDialogTest, OnlyAChangedDiagonalsOptionMarksTheMeshesForRedrawing) {
    std::vector<AMeshLayer*> meshes;
    ALayerManager* manager = document->GetLayerManager();
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        if (auto* mesh = dynamic_cast<AMeshLayer*>(manager->GetLayer(i))) meshes.push_back(mesh);
    }
    ASSERT_EQ(meshes.size(), 2u);
    // The meshes must start out optimized, or finding them not optimized at the end would prove
    // nothing.
    for (AMeshLayer* mesh : meshes) ASSERT_TRUE(mesh->GetGraphicMesh().IsOptimized());
    Open();
    // First an edit that has nothing to do with diagonals: pressing OK with other changes must
    // leave the meshes as they are.
    dialog->SetFieldText("MinAngle", "20");
    Confirm();
    for (AMeshLayer* mesh : meshes) EXPECT_TRUE(mesh->GetGraphicMesh().IsOptimized());
    Open();
    dialog->SetButtonSelected("BWDiagonals", 0);
    Confirm();
    EXPECT_FALSE(Stored().includeDiagonal);
    // Losing the optimized state is the sign that a mesh is to be drawn anew, and both meshes have
    // to show it.
    for (AMeshLayer* mesh : meshes) EXPECT_FALSE(mesh->GetGraphicMesh().IsOptimized());
}

// Command 615 runs the dialog modally: Cancel keeps the project's
// preferences, OK stores what the fields say.
TEST_F(PrefsDialogTest, TheCommandStoresOnOkOnly) {
    // Cancel goes first, while the stored value is still the 3 of a new project; after the OK
    // case, 9 would be there already and Cancel could not be told from OK.
    const struct {
        const char* button;
        std::int32_t smoothing;
    } cases[] = {{"Cancel*TButton", 3}, {"Ok*TButton", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The script is laid ready before the command, because the modal dialog holds the test's
        // own code until it closes. Ctrl+A selects the old text, so the 9 typed replaces the 3
        // instead of joining it.
        kit::testing::PlayScriptText(std::string("key PreferencesDialogBox/NumSmoothIter*TField Ctrl+A\n") +
                                         "type PreferencesDialogBox/NumSmoothIter*TField 9\n" +
                                         "click PreferencesDialogBox/" + c.button + "\n",
                                     "prefs.script");
        document->DoMenuCommand(cmd::kPreferences);
        while (!application->QueueIsEmpty()) application->RunNextEvent();
        kit::testing::StopScript();
        // Either button must have taken the dialog down by the time the queue is empty.
        EXPECT_EQ(kit::testing::FindWindow(APrefsDialog::kResourceName), nullptr);
        EXPECT_EQ(Stored().numSmoothIterations, c.smoothing);
    }
}

// The page list: one row per page icon, each showing its own panel only.
TEST_F(PrefsDialogTest, EachRowOfThePageListShowsItsPanelOnly) {
    Open();
    auto* pages = dynamic_cast<APrefsIcons*>(dialog->FindChild("Prefs*PrefsIcons"));
    ASSERT_NE(pages, nullptr);
    const std::vector<std::string> rows = {"Mesh", "Copy", "Export", "Grid"};
    ASSERT_EQ(pages->GetIconCount(), static_cast<int>(rows.size()));
    // Collects all visible panels and not just the expected one, so a page left showing behind
    // another is noticed.
    const auto shown = [&] {
        std::vector<std::string> names;
        for (const std::string& row : rows) {
            if (WGT_IsVisible(Child(row + "*Panel"))) names.push_back(row);
        }
        return names;
    };
    EXPECT_EQ(shown(), std::vector<std::string>{"Mesh"});
    // The rows are visited out of order, and row 2 twice running: clicking the page already shown
    // must not hide it. Rows count from 1, so row 3 is rows[2], "Export".
    for (int row : {3, 4, 2, 2, 1}) {
        SCOPED_TRACE(row);
        dialogstest::ClickCell(pages->GetKitWidget(), 1, row, 4, false);
        EXPECT_EQ(shown(), std::vector<std::string>{rows[static_cast<std::size_t>(row - 1)]});
        EXPECT_EQ(pages->GetShownPanel(), Child(rows[static_cast<std::size_t>(row - 1)] + "*Panel"));
    }
}

// A list of one row has no page to hide: every panel stays as the resource
// shows it.
TEST_F(PrefsDialogTest, AOneRowPageListHidesNothing) {
    // A small resource made for this test, with one icon but two panels. Other*Panel has no row of
    // its own, so it would vanish if the list hid all panels but the chosen one.
    kit::res::OpenLibraryText("OnePageTest",
                              "module OnePageMod\n"
                              "icon Only*OneIcon file PrefsMesh.png\n"
                              "dialog dOnePage box 0 0 240 200 label \"One\" {\n"
                              "  panel Only*Panel box 60 0 160 90 {\n"
                              "    textarea A*TArea box 0 0 100 20 label \"A\"\n"
                              "  }\n"
                              "  panel Other*Panel box 60 100 160 90 {\n"
                              "    textarea B*TArea box 0 0 100 20 label \"B\"\n"
                              "  }\n"
                              "  listbox One*PrefsIcons box 0 0 44 200\n"
                              "}\n",
                              std::string(VELMO_SOURCE_DIR) + "/resources/OnePage.dat");
    // A plain dialog box with no document behind it; the page list does its work without the
    // preferences dialog around it.
    auto* one = new ADialogBox(nullptr, 0, "OnePageMod", "dOnePage");
    one->OpenWindow();
    one->Show();
    kit::testing::Drain();
    auto* pages = dynamic_cast<APrefsIcons*>(one->FindChild("One*PrefsIcons"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetIconCount(), 1);
    kit::Window* window = one->GetKitWindow();
    EXPECT_TRUE(WGT_IsVisible(kit::testing::FindChild(window, "Only*Panel")));
    EXPECT_TRUE(WGT_IsVisible(kit::testing::FindChild(window, "Other*Panel")));
    // Opening is one moment when panels could be hidden and choosing a row is the other, so
    // Other*Panel is checked after both.
    dialogstest::ClickCell(pages->GetKitWidget(), 1, 1, 4, false);
    EXPECT_TRUE(WGT_IsVisible(kit::testing::FindChild(window, "Other*Panel")));
    // The fixture does not know this dialog, so the test closes it, and does so before the library
    // it was built from.
    one->Close(0);
    kit::res::CloseLibrary("OnePageTest");
}

TEST_F(PrefsDialogTest, LooksAsStored) {
    Open();
    // A click on the first row puts the page list in a known state before the picture is taken.
    dialogstest::ClickCell(dialog->FindChild("Prefs*PrefsIcons")->GetKitWidget(), 1, 1, 4, false);
    const std::string shot = testing::TempDir() + "preferences.png";
    kit::testing::SaveWindowPng(dialog->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "dialogs/snapshots/PreferencesDialog.png");
}

}  // namespace
