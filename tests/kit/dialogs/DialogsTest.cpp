/*
 * Runs the kit's alerts, file dialogs and pop-up menus without a display and checks what their
 * callers get back. A test either queues an answer, which the dialog takes by itself, or installs
 * a PersonBackend, which sends clicks or keys to the open window when the program polls for input.
 * Both must be in place before the call that runs the dialog, because that call blocks until the
 * dialog ends. What was asked, and whether it was answered, is read afterwards from the Alerts,
 * FileDialogs and PopUps records.
 */
#include "../KitFixture.h"
#include "../TempFolder.h"

#include "kit/objects/Backend.h"
#include "kit/dialogs/alrtw.h"
#include "kit/dialogs/filew.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

#include <stdexcept>

namespace {

using kittest::KitTest;

// answer serves twice: it is the button number that is queued and the result that is expected.
struct AlertCase {
    const char* name;
    kit::AlertWindow* alert;
    int answer;
};

class AlertAnswers : public KitTest, public testing::WithParamInterface<AlertCase> {};

TEST_P(AlertAnswers, QueuedAnswerEndsTheRunAndTheTextIsRecordedLiterally) {
    const AlertCase& c = GetParam();
    // The percent signs, the "@1" and the line break would come out changed if the text were used
    // as a format or had arguments put into it.
    const std::string text = "100%s done, %n %d%% of \"@1\"\nsecond line";
    kit::testing::AnswerAlert(c.answer);
    EXPECT_EQ(ALRTW_Process(c.alert, text), c.answer);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    const auto& record = kit::testing::Alerts()[0];
    EXPECT_EQ(record.text, text);
    EXPECT_EQ(record.answer, c.answer);
    EXPECT_TRUE(record.answered);
    EXPECT_EQ(kit::testing::Beeps(), 1);
    EXPECT_EQ(WIN_GetNumOpen(), 0);  // the alert's window is gone
}

// The numbers belong to the kind of alert: 1 is OK in an info alert but No in a confirm alert, and
// 4 occurs only with the warning.
INSTANTIATE_TEST_SUITE_P(
    Table, AlertAnswers,
    testing::Values(AlertCase{"Info", ALRTW_DefInfoAlrtW, 1}, AlertCase{"WarningConfirmed", ALRTW_DefWarningAlrtW, 4},
                    AlertCase{"WarningCancelled", ALRTW_DefWarningAlrtW, 3}, AlertCase{"ConfirmYes", ALRTW_DefConfirmAlrtW, 2},
                    AlertCase{"ConfirmNo", ALRTW_DefConfirmAlrtW, 1}, AlertCase{"ConfirmCancel", ALRTW_DefConfirmAlrtW, 3}),
    [](const testing::TestParamInfo<AlertCase>& info) { return std::string(info.param.name); });

class DialogsTest : public KitTest {};

TEST_F(DialogsTest, UnansweredAlertTakesTheCancelButtonAndSaysSo) {
    // With nobody to answer, an alert does not block. It ends with Cancel, 3, where it has that
    // button, and with its single button, 1, in the info alert.
    EXPECT_EQ(ALRTW_Process(ALRTW_DefConfirmAlrtW, "Save changes?"), 3);
    EXPECT_EQ(ALRTW_Process(ALRTW_DefWarningAlrtW, "Really?"), 3);
    EXPECT_EQ(ALRTW_Process(ALRTW_DefInfoAlrtW, "Done."), 1);
    ASSERT_EQ(kit::testing::Alerts().size(), 3u);
    for (const auto& r : kit::testing::Alerts()) EXPECT_FALSE(r.answered);
    // The labels are recorded in the order Cancel, No, Yes, which does not follow their answer
    // numbers 3, 1, 2.
    EXPECT_EQ(kit::testing::Alerts()[0].buttons, (std::vector<std::string>{"Cancel", "No", "Yes"}));
}

TEST_F(DialogsTest, AnswersByButtonLabelAndRefusesAnswersThatAreNoButton) {
    kit::testing::AnswerAlertButton("No");
    EXPECT_EQ(ALRTW_Process(ALRTW_DefConfirmAlrtW, "Keep?"), 1);
    kit::testing::AnswerAlert(4);
    // 4 is the warning's OK, but no button of an info alert. The call throws instead of picking
    // another button, and the window and the modal level must be undone while the exception passes
    // through.
    EXPECT_THROW(ALRTW_Process(ALRTW_DefInfoAlrtW, "Only OK"), std::invalid_argument);
    EXPECT_EQ(WIN_GetNumOpen(), 0);
    EXPECT_EQ(WIN_GetModalDepth(), 0);
}

TEST_F(DialogsTest, OneButtonAlertKeepsItsLastAnswerUntilTerminated) {
    kit::AlertWindow* alert = ALRTW_Create();
    ALRTW_SetInfo(alert, "OK", 3);
    EXPECT_EQ(ALRTW_Process(alert, "Error -998 occured"), 1);
    EXPECT_EQ(kit::testing::Alerts()[0].icon, 3);
    EXPECT_EQ(kit::testing::Alerts()[0].buttons, (std::vector<std::string>{"OK"}));
    // The answer outlives the run: giving up the alert returns the 1 of its last button once more.
    EXPECT_EQ(ALRTW_Terminate(alert), 1);
}

// A display with a person who answers the kit's dialog window by clicking a
// button or pressing a key when it shows up.
class PersonBackend : public kit::HeadlessBackend {
public:
    // Makes a dialog without a queued answer wait for input through PollInput instead of ending at
    // once as unanswered.
    bool Interactive() const override { return true; }
    // Acts once. It answers false until the named window is open and again after its one action.
    // typed goes before button and button before key, so a test fills in just the one it needs.
    bool PollInput(int) override {
        kit::Window* w = WIN_FindOpen(window);
        if (!w || done) return false;
        // Set before the input is sent, so that a poll made while the click or key is being
        // handled cannot send it again.
        done = true;
        if (!typed.empty()) {
            kit::testing::Type(w, typed);  // to the window: its focus takes the keys
            kit::testing::Key(w, kit::kKeyReturn);
        } else if (!button.empty()) {
            kit::testing::Click(PANEL_FindChild(w, button));
        } else {
            kit::testing::Key(w, key);
        }
        return true;
    }
    std::string window;
    std::string button;
    std::string typed;
    int key = 0;
    bool done = false;
};

// button and key are alternatives: an empty button makes the backend press key, and a key of 0
// goes with a button to click.
struct PersonCase {
    const char* name;
    kit::AlertWindow* alert;
    const char* button;
    int key;
    int answer;
};

class PersonAnswers : public KitTest, public testing::WithParamInterface<PersonCase> {};

TEST_P(PersonAnswers, AlertWindowEndsWithTheButtonOrKeyOfThePerson) {
    const PersonCase& c = GetParam();
    auto person = std::make_unique<PersonBackend>();
    // The fields are filled in before InstallBackend takes the object over; person is null after
    // the move.
    person->window = "Alert";
    person->button = c.button;
    person->key = c.key;
    kit::InstallBackend(std::move(person));
    EXPECT_EQ(ALRTW_Process(c.alert, "Question"), c.answer);
    EXPECT_TRUE(kit::testing::Alerts().at(0).answered);
}

// Return must give the same 2 as a click on Yes, and Escape on the warning gives its Cancel, 3.
INSTANTIATE_TEST_SUITE_P(
    Table, PersonAnswers,
    testing::Values(PersonCase{"ClickYes", ALRTW_DefConfirmAlrtW, "Yes*TButton", 0, 2},
                    PersonCase{"ClickNo", ALRTW_DefConfirmAlrtW, "No*TButton", 0, 1},
                    PersonCase{"ReturnIsTheDefault", ALRTW_DefConfirmAlrtW, "", kit::kKeyReturn, 2},
                    PersonCase{"EscapeCancels", ALRTW_DefWarningAlrtW, "", kit::kKeyEscape, 3},
                    PersonCase{"ClickOk", ALRTW_DefWarningAlrtW, "OK*TButton", 0, 4}),
    [](const testing::TestParamInfo<PersonCase>& info) { return std::string(info.param.name); });

TEST_F(DialogsTest, PersonTypesNothingAndCancelsTheFileDialog) {
    auto person = std::make_unique<PersonBackend>();
    person->window = "FileDialog";
    person->button = "Cancel*TButton";
    kit::InstallBackend(std::move(person));
    // The pattern may be null, which offers no filters. A cancel is std::nullopt, so it cannot be
    // mistaken for an empty name.
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", nullptr), std::nullopt);
}

TEST_F(DialogsTest, PersonTypesANameOverTheProposedOneAndPressesReturn) {
    auto person = std::make_unique<PersonBackend>();
    person->window = "FileDialog";
    // The proposed name starts out selected in the field that has the focus, so the typed text
    // replaces "Untitled.lwb" instead of being added to it.
    person->typed = "new.lwb";
    kit::InstallBackend(std::move(person));
    kittest::TempFolder projects;
    FILEW_SetCurrentDir(projects.Path().string());
    EXPECT_EQ(FILEW_GetFileName("Save as:", "Untitled.lwb", nullptr, FILEW_Save), projects / "new.lwb");
}

TEST_F(DialogsTest, FileDialogTakesTheAnswerForItsPromptAndKeepsTheFolder) {
    FILEW_SearchPattern pattern;
    FILEW_SearchPatternAddFilter(&pattern, "Velmo Projects (*.lwb)", "*.lwb", "LWkd");
    FILEW_SearchPatternAddFilter(&pattern, "All Files (*.*)", "*.*", "LWkd");
    FILEW_SetCurrentDir("/data/projects");
    // Queued in the opposite order of use: the prompt given with an answer decides which dialog
    // takes it.
    kit::testing::AnswerFile("/tmp/other.exp", "Enter export file name:");
    kit::testing::AnswerFile("sub/a.lwb", "Choose file to open:");

    // The relative answer is joined to the current folder, and the folder of the result,
    // /data/projects/sub, becomes the current one.
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern, FILEW_Open), "/data/projects/sub/a.lwb");
    EXPECT_EQ(FILEW_GetCurrentDir(), "/data/projects/sub");
    const auto& record = kit::testing::FileDialogs().at(0);
    EXPECT_EQ(record.prompt, "Choose file to open:");
    EXPECT_EQ(record.filters.size(), 2u);
    EXPECT_EQ(record.filters[0], (FILEW_Filter{"Velmo Projects (*.lwb)", "*.lwb", "LWkd"}));
    EXPECT_TRUE(record.answered);

    EXPECT_EQ(FILEW_GetFileName("Enter export file name:", "Layer.exp", nullptr, FILEW_Save), "/tmp/other.exp");
    EXPECT_EQ(kit::testing::FileDialogs().at(1).initialName, "Layer.exp");
    EXPECT_EQ(kit::testing::FileDialogs().at(1).mode, FILEW_Save);
}

TEST_F(DialogsTest, CancelledOrUnansweredFileDialogAnswersNone) {
    // A queued cancel and no answer at all both give std::nullopt; the answered flag in the record
    // tells them apart.
    kit::testing::CancelFile();
    EXPECT_EQ(FILEW_GetFileName("Save as:", "x.lwb", nullptr, FILEW_Save), std::nullopt);
    EXPECT_TRUE(kit::testing::FileDialogs().at(0).answered);
    EXPECT_EQ(FILEW_GetDirectoryName("Choose a folder:", 0), std::nullopt);
    EXPECT_FALSE(kit::testing::FileDialogs().at(1).answered);
    EXPECT_TRUE(kit::testing::FileDialogs().at(1).folder);
    FILEW_SearchPattern pattern;
    FILEW_SearchPatternAddFilter(&pattern, "a", "*.a", "");
    FILEW_ResetSearchPattern(&pattern);
    EXPECT_TRUE(pattern.filters.empty());
}

TEST_F(DialogsTest, PopUpMenuIsChosenByTheDriverOrDismissed) {
    kit::Menu* m = MENU_Load("TestMod", "mPop");
    MENU_SetPosMode(m, 4);
    MENU_SetMenuOrigin(m, {40, 50});
    kit::testing::ChoosePopUp("Two");
    MENU_OpenProcess(m);
    EXPECT_EQ(MENU_ChosenGetId(m), 2);
    EXPECT_EQ(MENU_ChosenGetLabel(m), "Two");

    MENU_OpenProcess(m);  // nobody chooses
    // Closing the menu without a choice resets the chosen id, so the 2 of the run before is not
    // left standing.
    EXPECT_EQ(MENU_ChosenGetId(m), -1);
    EXPECT_FALSE(kit::testing::PopUps().back().answered);

    // Two choices are queued for a single run: the first opens the submenu and the second, by id,
    // picks "Deeper" in it.
    kit::testing::ChoosePopUp("More");  // a submenu opens and takes the next choice
    kit::testing::ChoosePopUpId(41);
    MENU_OpenProcess(m);
    EXPECT_EQ(MENU_ChosenGetLabel(m), "Deeper");

    kit::testing::ChoosePopUp("Off");
    EXPECT_THROW(MENU_OpenProcess(m), std::invalid_argument);  // a disabled item cannot be chosen
    // A separator keeps its place as "-", and the disabled item is listed too, although it cannot
    // be chosen.
    EXPECT_EQ(kit::testing::PopUps()[0].labels, (std::vector<std::string>{"One", "Two", "-", "Off", "More"}));
    MENU_Terminate(m);
}

// Global because a notify procedure is a plain function pointer and cannot carry captured state;
// the test empties it before use.
std::vector<int> gPlaced;
std::intptr_t PlacingProc(kit::Object* o, int code) {
    gPlaced.push_back(code);
    // Passing the code on keeps the menu's normal behaviour, so that it still opens and closes
    // while being watched.
    return o->DefaultNotify(code);
}

TEST_F(DialogsTest, PopUpMenuIsToldCreationOnceAndPlacementEachTime) {
    gPlaced.clear();
    kit::Menu* m = MENU_Create();
    MENU_AddItem(m, "a", 1);
    WGT_SetNfyProc(m, &PlacingProc);
    MENU_OpenProcess(m);
    MENU_OpenProcess(m);
    // Two openings give a single 0, for creation, and one 152 per opening, for placement.
    EXPECT_EQ(gPlaced, (std::vector<int>{0, 152, 152}));
    MENU_Terminate(m);
}

}  // namespace
