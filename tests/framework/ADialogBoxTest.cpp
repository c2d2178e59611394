/*
 * Drives dialogs and alerts built from test resources through key presses, clicks and direct
 * calls, and checks both the toolkit widgets and the order of the dialog's operations.
 * RecordingDialog logs validating, applying, restoring and the end of editing, which shows the
 * path an OK, a Cancel or a refused value takes. Opening a dialog already logs a restore, so many
 * tests clear the log after Open. Input is queued, so it takes effect when the test drains the
 * queue or starts a modal run. The help page opener is global and is set back to null by the tests
 * that use it.
 */
#include "framework/ADialogBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "framework/AAlert.h"
#include "kit/dialogs/answers.h"
#include "kit/events/event.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/slidr.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/tbut.h"
#include "kit/widgets/ted.h"

namespace {

using windows_test::kModule;
using Log = std::vector<std::string>;

// A dialog that records its subclass operations and can refuse to validate.
class RecordingDialog : public ADialogBox {
public:
    RecordingDialog(const std::string& module, const std::string& name, Log& log)
        : ADialogBox(nullptr, 0, module, name), log_(log) {}
    // The entry is logged before the result is given, so a refused attempt is visible too. With
    // valid at 0, a confirming key must leave the dialog open.
    int ValidateValues() override {
        log_.push_back("validate");
        return valid;
    }
    void RestoreValues() override { log_.push_back("restore"); }
    void ApplyValues() override { log_.push_back("apply"); }
    void EndEditing() override { log_.push_back("end editing"); }

    int valid = 1;

private:
    Log& log_;
};

// The opener is passed as a plain function, which cannot carry a test's own list, so the pages go
// to this shared one. Tests empty it before they count.
std::vector<std::string>& OpenedPages() {
    static std::vector<std::string> pages;
    return pages;
}

void RecordPage(const std::string& page) { OpenedPages().push_back(page); }

class ADialogBoxTest : public windows_test::WindowsTest {
protected:
    // Opens and shows a dialog whose log is the fixture's. The tests do not delete the dialog but
    // end it with Close(0).
    RecordingDialog* Open(const std::string& name, const std::string& module = kModule) {
        auto* dialog = new RecordingDialog(module, name, log);
        dialog->OpenWindow();
        dialog->Show();
        return dialog;
    }
    Log log;
};

// ---- keys and modal runs

struct KeyCase {
    const char* what;
    int keyCode;
    // With 0 the default button is switched off, and the key under test is then expected to do
    // nothing.
    int defaultButton;
    // What RunModal returns: 1 when the dialog was confirmed, 0 when it was cancelled.
    int answer;
    Log calls;
};

TEST_F(ADialogBoxTest, ReturnAndEnterConfirmAndEscapeCancels) {
    const KeyCase cases[] = {
        {"Return", kit::kKeyReturn, 1, 1, {"validate", "apply", "end editing"}},
        {"Enter", kit::kKeyEnter, 1, 1, {"validate", "apply", "end editing"}},
        {"the further confirming key", kit::kKeyCtrlReturn, 1, 1, {"validate", "apply", "end editing"}},
        {"Escape", kit::kKeyEscape, 1, 0, {"end editing"}},
        {"Return without default button, then Escape", kit::kKeyReturn, 0, 0, {"end editing"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // "dNoOk" has no OK button: the keys do not need one.
        RecordingDialog* dialog = Open("dNoOk");
        dialog->SetDefaultButton(c.defaultButton != 0);
        // Drops the "restore" entry that opening wrote, so only the effects of the keys are
        // compared.
        log.clear();
        // Queued before RunModal, which blocks until something ends the dialog; the run finds the
        // key waiting.
        kit::testing::Key(dialog->GetKitWindow(), c.keyCode);
        // Return does not end the run without a default button, so an Escape is queued behind it.
        // The log then holds only "end editing", with no validation from the Return.
        if (c.defaultButton == 0) kit::testing::Key(dialog->GetKitWindow(), kit::kKeyEscape);
        EXPECT_EQ(dialog->RunModal(), c.answer);
        EXPECT_EQ(log, c.calls);
        dialog->Close(0);
    }
}

TEST_F(ADialogBoxTest, TabAndShiftTabWalkTheShownEnabledFieldsAndCheckBoxesRoundTheEnd) {
    // The renumber dialog: two text fields among check boxes.
    RecordingDialog* dialog = Open("dRenumberDBox", "Mesh");
    kit::Window* window = dialog->GetKitWindow();
    // Kit takes the full child name with its kind after the star, while SetFieldText and its like
    // take the bare name and are meant for one kind.
    kit::Widget* elements = Kit(dialog, "MinElemNum*TField");
    kit::Widget* nodes = Kit(dialog, "MinNodeNum*TField");
    kit::Widget* renumberElements = Kit(dialog, "RenumElems*TButton");
    kit::Widget* renumberNodes = Kit(dialog, "RenumNodes*TButton");
    kit::Widget* optimize = Kit(dialog, "Optimize*TButton");
    dialog->SetFieldText("MinElemNum", "10");
    dialog->SetFieldText("MinNodeNum", "20");
    log.clear();
    // Sends one Tab, lets it be handled and returns the widget that then has the focus. Without
    // the Drain the focus read would still be the old one.
    const auto press = [&](int mods) {
        kit::testing::Key(window, kit::kKeyTab, 0, mods);
        kit::testing::Drain();
        return WGT_GetFocus(window);
    };
    EXPECT_EQ(press(0), renumberElements) << "from no focus, the first";
    EXPECT_EQ(press(0), elements);
    EXPECT_EQ(dialog->GetFieldSelection("MinElemNum"), "10") << "its text selected";
    EXPECT_EQ(press(0), renumberNodes);
    EXPECT_EQ(press(0), nodes);
    EXPECT_EQ(dialog->GetFieldSelection("MinNodeNum"), "20");
    EXPECT_EQ(press(0), optimize);
    EXPECT_EQ(press(0), renumberElements) << "round the end";
    EXPECT_EQ(press(kit::kModShift), optimize) << "and back";
    EXPECT_EQ(press(kit::kModShift), nodes);
    // Moving back to the field selected its "20" again, so the typed character replaces it and the
    // text is "7", not "207".
    kit::testing::Type(window, "7");
    kit::testing::Drain();
    std::string typed;
    dialog->GetFieldText("MinNodeNum", typed);
    EXPECT_EQ(typed, "7") << "typing replaces the selected text";
    // The focus is on the node field, and one step back would be this check box. Disabled, it is
    // skipped and the element field before it gets the focus.
    dialog->DisableChild("RenumNodes*TButton");
    EXPECT_EQ(press(kit::kModShift), elements) << "a disabled child is passed over";
    // This is the first stop of the round, so stepping back from the element field now passes over
    // it and wraps to the last one.
    dialog->HideChild("RenumElems*TButton");
    EXPECT_EQ(press(kit::kModShift), optimize) << "so is a hidden one";
    EXPECT_TRUE(log.empty()) << "Tab neither confirms nor cancels";
    dialog->Close(0);
}

// Space ticks the check box that has the focus, and takes off the tick;
// a radio button becomes chosen.
TEST_F(ADialogBoxTest, SpaceTicksTheFocusedCheckBox) {
    RecordingDialog* dialog = Open("dRenumberDBox", "Mesh");
    kit::Window* window = dialog->GetKitWindow();
    // Fixes the starting state, so that the first Space must tick the box and the second must
    // clear it.
    dialog->SetButtonSelected("RenumElems", 0);
    log.clear();
    // With no focus set, Tab goes to the first stop, which is this check box.
    kit::testing::Key(window, kit::kKeyTab);
    kit::testing::Drain();
    ASSERT_EQ(WGT_GetFocus(window), Kit(dialog, "RenumElems*TButton"));
    for (int ticked : {1, 0}) {
        kit::testing::Type(window, " ");
        kit::testing::Drain();
        EXPECT_EQ(dialog->IsButtonSelected("RenumElems"), ticked);
    }
    EXPECT_TRUE(log.empty()) << "Space neither confirms nor cancels";
    dialog->Close(0);
}

// A dialog that nobody gave a focus starts its modal run with its first
// text field focused and its text selected, ready to be typed over.
TEST_F(ADialogBoxTest, AModalRunStartsAtTheFirstTextField) {
    RecordingDialog* dialog = Open("dRenumberDBox", "Mesh");
    kit::Window* window = dialog->GetKitWindow();
    dialog->SetFieldText("MinElemNum", "10");
    // Opening and showing give no focus; it is the modal run that sets it.
    EXPECT_EQ(WGT_GetFocus(window), nullptr);
    // Queued ahead of the run, so the characters are handled once the run has focused the field
    // and selected its "10". They replace it and leave "25"; the Escape behind them ends the run.
    kit::testing::Type(window, "25");
    kit::testing::Key(window, kit::kKeyEscape);
    EXPECT_EQ(dialog->RunModal(), 0);
    EXPECT_EQ(WGT_GetFocus(window), Kit(dialog, "MinElemNum*TField"));
    std::string typed;
    dialog->GetFieldText("MinElemNum", typed);
    EXPECT_EQ(typed, "25");
    dialog->Close(0);
}

TEST_F(ADialogBoxTest, ADialogThatDoesNotValidateStaysOpen) {
    RecordingDialog* dialog = Open("dNoOk");
    dialog->valid = 0;
    log.clear();
    kit::testing::Key(dialog->GetKitWindow(), kit::kKeyReturn);
    // The Return is refused by validation and leaves the run going, so this Escape is what ends it
    // with answer 0.
    kit::testing::Key(dialog->GetKitWindow(), kit::kKeyEscape);
    EXPECT_EQ(dialog->RunModal(), 0);
    EXPECT_EQ(log, (Log{"validate", "end editing"}));
    dialog->Close(0);
}

// ---- standard buttons

TEST_F(ADialogBoxTest, TheStandardButtonsRunTheirOperations) {
    SetHelpPageOpener(&RecordPage);
    OpenedPages().clear();
    RecordingDialog* dialog = Open("dAllButtons");
    EXPECT_EQ(log, (Log{"restore"})) << "opening restores the values";
    // One dialog takes all six clicks in turn. Cancel skips validation, Revert ends editing before
    // it restores, and Done applies without ending the editing. Help logs nothing because its
    // effect is the opened page.
    const struct {
        const char* button;
        Log calls;
    } cases[] = {
        {"Ok*TButton", {"validate", "apply", "end editing"}},
        {"Cancel*TButton", {"end editing"}},
        {"Revert*TButton", {"end editing", "restore"}},
        {"Done*TButton", {"validate", "apply"}},
        {"Apply*TButton", {}},
        {"Help*TButton", {}},
    };
    for (const auto& c : cases) {
        log.clear();
        Click(dialog, c.button);
        EXPECT_EQ(log, c.calls) << c.button;
    }
    // The page is named after the dialog resource with ".html" added, and a single entry shows
    // that none of the other buttons opened one.
    EXPECT_EQ(OpenedPages(), (std::vector<std::string>{"dAllButtons.html"}));
    SetHelpPageOpener(nullptr);
    dialog->Close(0);
}

TEST_F(ADialogBoxTest, DoneAppliesOnlyWhenTheDialogHasApply) {
    RecordingDialog* dialog = Open("dDoneOnly");
    log.clear();
    // Here the click is not handled and not even validation runs, whereas the same button in
    // "dAllButtons" validates and applies.
    EXPECT_EQ(Click(dialog, "Done*TButton"), 0);
    EXPECT_TRUE(log.empty());
    dialog->Close(0);
}

TEST_F(ADialogBoxTest, TheHelpButtonOfTheSearchDialogOpensItsPage) {
    SetHelpPageOpener(&RecordPage);
    OpenedPages().clear();
    RecordingDialog* dialog = Open("dSearchDBox", "DialogMod");
    Click(dialog, "Help*TButton");
    EXPECT_EQ(OpenedPages(), (std::vector<std::string>{"dSearchDBox.html"}));
    SetHelpPageOpener(nullptr);
    // The opener is gone by now, so the count must stay at the one page opened before.
    Click(dialog, "Help*TButton");
    EXPECT_EQ(OpenedPages().size(), 1u) << "without an opener nothing opens";
    dialog->Close(0);
}

TEST_F(ADialogBoxTest, ADialogWithADocumentFindsNoStandardButtonsOfItsOwn) {
    windows_test::RecordingDocument document;
    // Constructed with the document, its children live in the document.
    struct DocumentDialog : ADialogBox {
        explicit DocumentDialog(ACommandHandler* next) : ADialogBox(next, 0, kModule, "dAllButtons") {}
    };
    auto* withDocument = new DocumentDialog(&document);
    withDocument->OpenWindow();
    EXPECT_NE(withDocument->FindChild("Ok*TButton"), nullptr);
    // FindChild also reaches children held by the document, but HasChild asks the dialog alone.
    // Standard buttons are bound only when the dialog itself has them, which is why the click
    // below gives 0.
    EXPECT_EQ(withDocument->HasChild("Ok*TButton"), 0);
    EXPECT_EQ(Click(withDocument, "Ok*TButton"), 0) << "no handler was bound";
    withDocument->Close(0);
}

// ---- accessors

TEST(DialogRealText, TrimsTrailingZerosOnlyWithoutExponent) {
    // "%8.2lf" turns 2.0 into a padded "2.00", from which blanks, zeros and the bare point are
    // removed to give "2", while 100 keeps its zeros because no point precedes them. "1.200e+03"
    // has an exponent and stays whole. "%d" and "%g %g" do not fit a single real value, and the
    // result is the same as with no format.
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {0.25, nullptr, "0.25"},       {100.0, nullptr, "100"},         {2.5, nullptr, "2.5"},
        {3.0, nullptr, "3"},           {-0.5, nullptr, "-0.5"},         {1.5e20, nullptr, "1.5e+20"},
        {1e-7, nullptr, "1e-07"},      {3.14159, "%8.2lf", "3.14"},     {2.0, "%8.2lf", "2"},
        {1200.0, "%.3e", "1.200e+03"}, {0.5, "%6.3G", "0.5"},           {10.0, "%f", "10"},
        {2.5, "%d", "2.5"},            {2.5, "%g %g", "2.5"},
    };
    for (const auto& c : cases) {
        // A null format is replaced by a word here because a null character pointer must not be
        // streamed.
        EXPECT_EQ(DialogRealText(c.value, c.format), c.text) << c.value << " " << (c.format ? c.format : "none");
    }
}

TEST_F(ADialogBoxTest, FieldsShowAndReadNumbers) {
    RecordingDialog* dialog = Open("dValues");
    // Reading the widget directly checks what is really shown, independent of the dialog's own
    // getters.
    kit::Widget* field = Kit(dialog, "Value*TField");
    dialog->SetFieldReal("Value", 0.25);
    EXPECT_EQ(TED_GetStr(field), "0.25");
    dialog->SetFieldReal("Value", 100.0);
    EXPECT_EQ(TED_GetStr(field), "100");
    dialog->SetFieldInteger("Value", 42);
    EXPECT_EQ(TED_GetStr(field), "42");

    // The whole text, blanks around it aside, is the number or none is read.
    const struct {
        const char* text;
        int realRead;
        double real;
        int integerRead;
        std::int32_t integer;
    } reads[] = {
        {"", 0, 0.0, 0, 0},          {"  12 ", 1, 12.0, 1, 12},  {"  12abc", 0, 0.0, 0, 0},
        {"1o0", 0, 0.0, 0, 0},       {"-2.5e1", 1, -25.0, 0, 0}, {"abc", 0, 0.0, 0, 0},
        {"12 m", 0, 0.0, 0, 0},
    };
    for (const auto& r : reads) {
        dialog->SetFieldText("Value", r.text);
        // Both values start at 99, so a failed read shows that it stores 0 instead of leaving the
        // caller's value. "-2.5e1" reads as the real -25 but is refused as an integer, which then
        // becomes 0.
        double real = 99.0;
        std::int32_t integer = 99;
        EXPECT_EQ(dialog->GetFieldReal("Value", real), r.realRead) << r.text;
        EXPECT_EQ(real, r.real) << r.text;
        EXPECT_EQ(dialog->GetFieldInteger("Value", integer), r.integerRead) << r.text;
        EXPECT_EQ(integer, r.integer) << r.text;
    }
    dialog->Close(0);
}

// A field given a number refuses, at OK, a text that is no number, or a
// number that is not finite (nothing can be drawn or saved with it): the
// alert, the dialog open with the field's text selected; an empty field is
// the dialog's to judge; a field given a text is no number field.
TEST_F(ADialogBoxTest, OkRefusesANumberFieldThatHoldsNoNumber) {
    // "1e999" overflows to infinity and is refused like "-inf", while "1e-320" is tiny but still
    // finite and passes.
    const struct {
        const char* name;
        bool giveNumber;
        const char* typed;
        bool refused;
    } cases[] = {
        {"a typo", true, "1o0", true},         {"a number", true, "100", false},
        {"nothing", true, "", false},          {"a text field", false, "1o0", false},
        {"beyond the largest double", true, "1e999", true},
        {"infinity", true, "-inf", true},      {"not a number", true, "nan", true},
        {"the largest double", true, "1.7976931348623157e308", false},
        {"below the normal range", true, "1e-320", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the alerts of the previous case, so the count below belongs to this one.
        kit::dialogs::ClearRecords();
        RecordingDialog* dialog = Open("dValues");
        if (c.giveNumber) {
            dialog->SetFieldReal("Value", 1.0);
        } else {
            dialog->SetFieldText("Value", "a name");
        }
        // Changes the text in the widget itself, as typing would. Going through SetFieldText
        // instead would give the field a text and so end its being a number field.
        TED_SetStr(Kit(dialog, "Value*TField"), c.typed);
        log.clear();
        // The alert comes up inside DoOK and needs its answer there, so the answer is set
        // beforehand, and only where an alert is expected.
        if (c.refused) kit::testing::AnswerAlert(1);
        dialog->DoOK(nullptr, 0);
        const auto& alerts = kit::testing::Alerts();
        if (c.refused) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].text, "Please type a valid number");
            // The number check does not live in ValidateValues: RecordingDialog overrides that
            // without calling the base and returns 1, yet the text is still refused.
            EXPECT_EQ(log, Log{"validate"}) << "not applied";
            EXPECT_EQ(WGT_GetFocus(dialog->GetKitWindow()), Kit(dialog, "Value*TField"));
            EXPECT_EQ(dialog->GetFieldSelection("Value"), c.typed);
        } else {
            EXPECT_TRUE(alerts.empty());
            EXPECT_EQ(log, (Log{"validate", "apply", "end editing"}));
        }
        dialog->Close(0);
    }
}

TEST_F(ADialogBoxTest, FieldSelectionsAndInsertion) {
    RecordingDialog* dialog = Open("dValues");
    dialog->SetFieldText("Value", "Head + Tail");
    // Positions count from 0 and the end is included, so 5 to 5 selects one character, the "+" of
    // "Head + Tail".
    dialog->SelectFieldRange("Value", 5, 5);
    EXPECT_EQ(dialog->GetFieldSelection("Value"), "+");
    // Replaces the selection and leaves the insertion point behind the "-", which is where the "!"
    // below goes.
    dialog->InsertFieldText("Value", "-");
    std::string text;
    dialog->GetFieldText("Value", text);
    EXPECT_EQ(text, "Head - Tail");
    dialog->InsertFieldText("Value", "!");
    dialog->GetFieldText("Value", text);
    EXPECT_EQ(text, "Head -! Tail") << "the insertion point follows the inserted text";
    dialog->SelectAllOfField("Value");
    EXPECT_EQ(dialog->GetFieldSelection("Value"), "Head -! Tail");
    dialog->SetFieldLabel("Value", "Amount");
    EXPECT_EQ(TED_GetLabel(Kit(dialog, "Value*TField")), "Amount");
    dialog->Close(0);
}

TEST_F(ADialogBoxTest, AreasButtonsSlidersAndWholeChildren) {
    RecordingDialog* dialog = Open("dValues");
    std::string text;
    dialog->GetAreaText("Shown", text);
    EXPECT_EQ(text, "resource text");
    // Areas show reals in the same trimmed form as fields, so 1.50 appears as "1.5".
    dialog->SetAreaReal("Shown", 1.50);
    dialog->GetAreaText("Shown", text);
    EXPECT_EQ(text, "1.5");
    dialog->SetAreaInteger("Shown", -7);
    dialog->GetAreaText("Shown", text);
    EXPECT_EQ(text, "-7");

    EXPECT_EQ(dialog->IsButtonSelected("Check"), 0);
    dialog->SetButtonSelected("Check", 1);
    EXPECT_EQ(dialog->IsButtonSelected("Check"), 1);
    dialog->SetButtonLabel("Check", "Checked");
    EXPECT_EQ(TBUT_GetLabel(Kit(dialog, "Check*TButton")), "Checked");

    EXPECT_EQ(dialog->GetSliderValue("Level"), 5);
    dialog->SetSliderValue("Level", 9);
    EXPECT_EQ(SLIDR_GetThumbPos(Kit(dialog, "Level*Slider")), 9);

    kit::Widget* plain = Kit(dialog, "Plain*Wgt");
    dialog->HideChild("Plain*Wgt");
    EXPECT_FALSE(WGT_IsVisible(plain));
    dialog->ShowChild("Plain*Wgt");
    EXPECT_TRUE(WGT_IsVisible(plain));
    dialog->DisableChild("Plain*Wgt");
    EXPECT_FALSE(WGT_IsEnabled(plain));
    dialog->EnableChild("Plain*Wgt");
    EXPECT_TRUE(WGT_IsEnabled(plain));
    dialog->FocusChild("Value*TField");
    EXPECT_EQ(WGT_GetFocus(dialog->GetKitWindow()), Kit(dialog, "Value*TField"));

    EXPECT_EQ(dialog->ChildExists("Plain*Wgt"), 1);
    // The lookup needs the full name with its kind; "Plain" alone matches no child.
    EXPECT_EQ(dialog->ChildExists("Plain"), 0);
    // Pairs a child of each kind with the toolkit getter for its text, to show that SetChildText
    // finds the right way to set it for all four.
    const struct {
        const char* child;
        std::string (*read)(kit::Widget*);
    } texts[] = {
        {"Shown*TArea", &TAREA_GetLabel},
        {"Value*TField", &TED_GetStr},
        {"Check*TButton", &TBUT_GetLabel},
        {"Plain*Wgt", &WGT_GetLabel},
    };
    for (const auto& t : texts) {
        dialog->SetChildText(t.child, "new text");
        EXPECT_EQ(t.read(Kit(dialog, t.child)), "new text") << t.child;
    }
    dialog->Close(0);
}

TEST_F(ADialogBoxTest, AccessorsOfMissingChildrenDoNothing) {
    RecordingDialog* dialog = Open("dValues");
    dialog->SetFieldText("Missing", "x");
    dialog->SetAreaText("Missing", "x");
    dialog->SetButtonSelected("Missing", 1);
    dialog->HideChild("Missing*Wgt");
    dialog->SetChildText("Missing*Wgt", "x");
    // Starts with a text, so that the empty result proves the getter clears its output for a
    // missing child. The real value below starts at 5.0 for the same reason.
    std::string text = "left";
    dialog->GetFieldText("Missing", text);
    EXPECT_EQ(text, "");
    double real = 5.0;
    EXPECT_EQ(dialog->GetFieldReal("Missing", real), 0);
    EXPECT_EQ(real, 0.0);
    EXPECT_EQ(dialog->IsButtonSelected("Missing"), 0);
    EXPECT_EQ(dialog->GetSliderValue("Missing"), 0);
    EXPECT_EQ(dialog->GetFieldSelection("Missing"), "");
    dialog->Close(0);
}

// ---- alerts

TEST_F(ADialogBoxTest, AnAlertAnswersWithTheButtonThatEndedIt) {
    auto* alert = new AAlert(nullptr, 0, kModule, "aAnswer");
    alert->OpenWindow();
    alert->Show();
    alert->SetAreaText("Text", "Go on?");
    alert->SetFieldText("Entry", "value");
    EXPECT_EQ(TAREA_GetLabel(Kit(alert, "Text*TArea")), "Go on?");
    EXPECT_EQ(TED_GetStr(Kit(alert, "Entry*TField")), "value");
    EXPECT_EQ(alert->GetAnswer(), "");

    // A press on the text is no answer.
    AOIWidget* text = alert->FindChild("Text*TArea");
    // Calls the notification directly with code 104. The result 0 means it was not taken as an
    // answer, and GetAnswer stays empty.
    EXPECT_EQ(text->ChildNotify("Text*TArea", text, 104, AOIWidget::kChildAsk), 0);
    EXPECT_EQ(alert->GetAnswer(), "");

    // A click on a button is handled, hence the 1, and its full child name becomes the answer.
    EXPECT_EQ(Click(alert, "Yes*TButton"), 1);
    EXPECT_EQ(alert->GetAnswer(), "Yes*TButton");
    // Keys get no Escape or Return handling of the alert's own.
    kit::testing::Key(alert->GetKitWindow(), kit::kKeyEscape);
    // The Escape must have been delivered before the window is checked, or the check would pass
    // without testing anything.
    kit::testing::Drain();
    EXPECT_TRUE(WIN_IsOpen(alert->GetKitWindow()));
    alert->Close(0);
}

}  // namespace
