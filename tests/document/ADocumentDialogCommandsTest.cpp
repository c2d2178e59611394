// The project's small dialogs: the print area, the drawing size and the
// scale and units.  A person's turns at the dialog are played by steps that
// type into its fields and press OK or Cancel; every refused entry shows
// its alert and the dialog opens again with the stored values.
#include "document/project/ADoDrawingSizeDialogCommand.h"
#include "document/project/ADoScaleNUnitsDialogCommand.h"
#include "document/project/ASetPrintAreaDialogCommand.h"

#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"
#include "framework/AOIWidget.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Step = std::function<int(ADialogBox&)>;
using Fields = std::map<std::string, std::string>;

// What a step returns is handed on as the result of RunDialog, so it tells the command how the
// dialog was closed.
constexpr int kOk = 1;
constexpr int kCancel = 0;

// The fields typed, then OK.
Step Type(const Fields& fields, int answer = kOk) {
    // The fields are captured by copy, as the step is run long after the call that made it.
    return [fields, answer](ADialogBox& dialog) {
        for (const auto& [name, text] : fields) dialog.SetFieldText(name, text);
        return answer;
    };
}

// A command whose dialog is answered by the steps, one a turn; a turn
// beyond them cancels.
template <class Command>
class Played : public Command {
public:
    // Only the turn at the dialog is replaced. Filling the fields, checking them, showing alerts
    // and storing the values remain the work of the real command.
    Played(AMeshDocument* document, std::vector<Step> steps)
        : Command(Command::kNumber, document), steps_(std::move(steps)) {}
    // Called once for each turn. The watched texts are read before the step types, so shown[0] is
    // what the dialog opened with and shown[1] what it showed after a refusal.
    int RunDialog(ADialogBox& dialog) override {
        shown.emplace_back();
        for (const char* name : watched) {
            std::string text;
            dialog.GetFieldText(name, text);
            shown.back()[name] = text;
        }
        // Cancelling once the steps are used up ends a command that would otherwise open its
        // dialog again after a refused entry.
        return turn_ < steps_.size() ? steps_[turn_++](dialog) : kCancel;
    }
    // The texts of the watched fields at each turn.
    std::vector<const char*> watched;
    std::vector<Fields> shown;

private:
    std::vector<Step> steps_;
    std::size_t turn_ = 0;
};

// Gives the alerts in the order they were shown, as far back as the last clearing of the records;
// the loops over cases clear them first.
std::vector<std::string> AlertTexts() {
    std::vector<std::string> texts;
    for (const auto& alert : kit::testing::Alerts()) texts.push_back(alert.text);
    return texts;
}

class DocumentDialogsTest : public projecttest::NewProjectTest {
protected:
    AScaleManager& Scale() { return *document->GetProjectScaleManager(); }
    // Every alert that the run may show is answered.
    template <class Command>
    void Run(Played<Command>& command, std::size_t alerts) {
        // The answers are given ahead, because the alerts come up inside DoIt, where the test has
        // no turn.
        for (std::size_t i = 0; i < alerts; ++i) kit::testing::AnswerAlert(1);
        command.DoIt();
    }
};

void ExpectRect(const ARealRect& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.x, x);
    EXPECT_DOUBLE_EQ(r.y, y);
    EXPECT_DOUBLE_EQ(r.width, w);
    EXPECT_DOUBLE_EQ(r.height, h);
}

// --- The print area ---

TEST_F(DocumentDialogsTest, ThePrintAreaMustBeAPositiveRectangleInsideTheDrawing) {
    Scale().SetDrawingArea(ARealRect(0.0, 0.0, 30.0, 20.0));
    const struct {
        const char* name;
        Fields typed;
        const char* alert;  // null: accepted
    } cases[] = {
        {"equal to the drawing", {{"PrintHOri", "0"}, {"PrintVOri", "0"}, {"PrintHExt", "30"}, {"PrintVExt", "20"}}, nullptr},
        {"inside", {{"PrintHOri", "5"}, {"PrintVOri", "2.5"}, {"PrintHExt", "10"}, {"PrintVExt", "4"}}, nullptr},
        {"beyond on the right",
         {{"PrintHOri", "0"}, {"PrintVOri", "0"}, {"PrintHExt", "30.000001"}, {"PrintVExt", "20"}},
         "Print area must be contained inside the document area."},
        {"beyond at the bottom",
         {{"PrintHOri", "0"}, {"PrintVOri", "-0.5"}, {"PrintHExt", "10"}, {"PrintVExt", "10"}},
         "Print area must be contained inside the document area."},
        {"width 0", {{"PrintHOri", "0"}, {"PrintVOri", "0"}, {"PrintHExt", "0"}, {"PrintVExt", "20"}},
         "Please type a positive number"},
        {"negative height", {{"PrintHOri", "0"}, {"PrintVOri", "0"}, {"PrintHExt", "5"}, {"PrintVExt", "-1"}},
         "Please type a positive number"},
        {"letters", {{"PrintHOri", "abc"}}, "Please type a valid number"},
        {"infinity", {{"PrintHExt", "inf"}}, "Please type a valid number"},
    };
    // The drawing is 30 by 20 from 0, 0. An area equal to it is accepted, while a width of
    // 30.000001 is refused, so the comparison allows less than a millionth of slack.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::dialogs::ClearRecords();
        // A known area that none of the accepted cases types, so it shows both that a refused
        // entry left it alone and that an accepted one replaced it.
        Scale().SetPrintArea(ARealRect(1.0, 1.0, 8.0, 6.0), nullptr);
        // A refused entry is followed by Cancel.
        Played<ASetPrintAreaDialogCommand> command(document.get(), {Type(c.typed)});
        // Must be set before the run, as the texts are recorded turn by turn.
        command.watched = {"PrintHOri", "PrintHExt", "DocHExt"};
        Run(command, c.alert != nullptr ? 1 : 0);
        if (c.alert == nullptr) {
            EXPECT_TRUE(AlertTexts().empty());
            std::vector<double> v;
            // An accepted case has to name all four fields, or at() throws. A refused case may
            // name just the wrong one; the others keep the stored values the dialog filled in.
            for (const char* f : {"PrintHOri", "PrintVOri", "PrintHExt", "PrintVExt"}) v.push_back(std::stod(c.typed.at(f)));
            ExpectRect(Scale().GetPrintArea(), v[0], v[1], v[2], v[3]);
            continue;
        }
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.alert});
        ExpectRect(Scale().GetPrintArea(), 1.0, 1.0, 8.0, 6.0);
        // The second turn shows the stored area again, not the refused one.
        ASSERT_EQ(command.shown.size(), 2u);
        EXPECT_EQ(command.shown[1].at("PrintHOri"), "1");
        EXPECT_EQ(command.shown[1].at("PrintHExt"), "8");
        EXPECT_EQ(command.shown[1].at("DocHExt"), "30");
    }
}

TEST_F(DocumentDialogsTest, ARulerDoubleClickOffersThePrintAreaDialogOfAProject) {
    ACommand* command = Scale().NewPrintAreaDialogCommand(document.get());
    ASSERT_NE(dynamic_cast<ASetPrintAreaDialogCommand*>(command), nullptr);
    EXPECT_EQ(command->GetCommandNumber(), 1111);
    EXPECT_FALSE(command->CanUndo());
    EXPECT_TRUE(command->CausesChange());
    // The command was made but not performed, so the test still owns it.
    delete command;
    // Without a document there is no dialog to offer, and the result is null.
    EXPECT_EQ(Scale().NewPrintAreaDialogCommand(nullptr), nullptr);
}

// --- The drawing size ---

TEST_F(DocumentDialogsTest, TheDrawingSizeTakesWhatTheScaleCanDraw) {
    Scale().SetDrawingArea(ARealRect(0.0, 0.0, 30.0, 20.0));
    const struct {
        const char* name;
        Fields typed;
        const char* alert;
    } cases[] = {
        {"smaller", {{"HOrigin", "-5"}, {"VOrigin", "2"}, {"Horizontal", "12"}, {"Vertical", "8"}}, nullptr},
        {"too large", {{"Horizontal", "1e7"}}, ADoDrawingSizeDialogCommand::kTooLarge},
        {"zero height", {{"Vertical", "0"}}, "Please type a positive number"},
        {"letters", {{"VOrigin", "x1"}}, "Please type a valid number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::dialogs::ClearRecords();
        // Set again for each case, as an accepted size replaces it.
        Scale().SetDrawingArea(ARealRect(0.0, 0.0, 30.0, 20.0));
        Played<ADoDrawingSizeDialogCommand> command(document.get(), {Type(c.typed)});
        Run(command, c.alert != nullptr ? 1 : 0);
        if (c.alert == nullptr) {
            EXPECT_TRUE(AlertTexts().empty());
            // These are the numbers of the one accepted case; another accepted case would need its
            // own.
            ExpectRect(Scale().GetDrawingArea(), -5.0, 2.0, 12.0, 8.0);
        } else {
            EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.alert});
            // Only one field was typed wrongly, and none of the four values has changed.
            ExpectRect(Scale().GetDrawingArea(), 0.0, 0.0, 30.0, 20.0);
        }
    }
}

// --- The scale and units ---

class ScaleDialogTest : public DocumentDialogsTest {
protected:
    void SetUp() override {
        DocumentDialogsTest::SetUp();
        // 1 cm on screen for 1 Km, x to the right, y upwards.
        ASSERT_EQ(Scale().SetUnitsAndScale(2, 1, AScaleManager::kCentimetre, 0, 1.0, 1.0, 1.0, false), 1);
        Scale().SetDrawingArea(ARealRect(0.0, 0.0, 30.0, 20.0));
    }
};

// The buttons turned on, then the fields typed, then OK.
Step Choose(std::vector<std::string> on, const Fields& fields, std::vector<std::string> off = {}) {
    // Buttons come first and text last, so that what a button does to the fields cannot replace
    // what was typed. The caller names the buttons to turn off, as turning one on here does not
    // stand for a click.
    return [on, off, fields](ADialogBox& dialog) {
        for (const std::string& b : on) dialog.SetButtonSelected(b, 1);
        for (const std::string& b : off) dialog.SetButtonSelected(b, 0);
        for (const auto& [name, text] : fields) dialog.SetFieldText(name, text);
        return kOk;
    };
}

TEST_F(ScaleDialogTest, TwiceTheScreenUnitsEitherGrowTheDrawingOrHalveItsExtent) {
    // The size on screen at a count of 1, against which each case is measured.
    const AIntPoint size = Scale().GetDrawingScreenSize();
    const struct {
        const char* keep;
        int screenFactor;     // the drawing's size on screen, times
        double extentFactor;  // its extent in real units, times
    } cases[] = {{"KeepLogical", 2, 1.0}, {"KeepPhysica", 1, 0.5}, {"ScaleToFit", 1, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        // The run before changed the scale and perhaps the extent, so both are set back.
        ASSERT_EQ(Scale().SetUnitsAndScale(2, 1, AScaleManager::kCentimetre, 0, 1.0, 1.0, 1.0, false), 1);
        Scale().SetDrawingArea(ARealRect(0.0, 0.0, 30.0, 20.0));
        // The other choices are turned off by name, which leaves one way of keeping the drawing
        // turned on.
        std::vector<std::string> off{"NonUni"};
        for (const char* other : {"KeepLogical", "KeepPhysica", "ScaleToFit"}) {
            if (std::string(other) != c.keep) off.emplace_back(other);
        }
        Played<ADoScaleNUnitsDialogCommand> command(document.get(),
                                                    {Choose({"Uniform", c.keep}, {{"ScreenUnitsCount", "2"}}, off)});
        command.watched = {"ScreenUnitsCount", "RealUnitsCount", "RealUnitsXCount"};
        Run(command, 0);
        EXPECT_TRUE(AlertTexts().empty());
        // The dialog showed the scale as it was.
        EXPECT_EQ(command.shown[0].at("ScreenUnitsCount"), "1");
        EXPECT_EQ(command.shown[0].at("RealUnitsCount"), "1");
        EXPECT_EQ(command.shown[0].at("RealUnitsXCount"), "");
        // With 2 cm for 1 Km the 30 Km either take twice the pixels (KeepLogical) or the same
        // pixels hold 30 x 0.5 = 15 Km (the other two).
        EXPECT_EQ(Scale().GetScreenUnitsCount(), 2.0);
        EXPECT_EQ(Scale().GetRealUnit(), 0);
        const AIntPoint now = Scale().GetDrawingScreenSize();
        // One pixel is allowed for rounding to whole pixels.
        EXPECT_NEAR(now.x, size.x * c.screenFactor, 1);
        EXPECT_NEAR(now.y, size.y * c.screenFactor, 1);
        EXPECT_DOUBLE_EQ(Scale().GetExtent().x, 30.0 * c.extentFactor);
    }
}

TEST_F(ScaleDialogTest, ANonUniformScaleStretchesX) {
    Played<ADoScaleNUnitsDialogCommand> command(
        document.get(), {Choose({"NonUni", "KeepLogical"}, {{"RealUnitsXCount", "2"}, {"RealUnitsYCount", "1"}},
                                {"Uniform"}),
                         // The second time the counts show along x and y.
                         [](ADialogBox&) { return kCancel; }});
    command.watched = {"RealUnitsCount", "RealUnitsXCount", "RealUnitsYCount"};
    Run(command, 0);
    // The stretch is the x count over the y count, 2 / 1 = 2.
    EXPECT_DOUBLE_EQ(Scale().GetHorizontalStretch(), 2.0);
    EXPECT_DOUBLE_EQ(Scale().GetXYRatio(), 2.0);
    EXPECT_DOUBLE_EQ(Scale().GetRealUnitsCount(), 1.0);

    // With no steps the first turn is cancelled, but its fields are recorded before that, which is
    // all this run is for.
    Played<ADoScaleNUnitsDialogCommand> again(document.get(), {});
    again.watched = {"RealUnitsCount", "RealUnitsXCount", "RealUnitsYCount"};
    Run(again, 0);
    ASSERT_EQ(again.shown.size(), 1u);
    // With a nonuniform scale the single count is blank and the two counts are filled in; with a
    // uniform one it is the other way round.
    EXPECT_EQ(again.shown[0].at("RealUnitsCount"), "");
    EXPECT_EQ(again.shown[0].at("RealUnitsXCount"), "2");
    EXPECT_EQ(again.shown[0].at("RealUnitsYCount"), "1");
}

TEST_F(ScaleDialogTest, CountsMustBePositiveNumbersWrittenWhole) {
    // The normal range of a double ends near 2.2e-308 below and 1.8e308 above. So 1e-320 and
    // 4e-310 are positive yet too small, 1e999 reads as infinite, and 1e300 over 1e-300 would be
    // 1e600 although each count is fine by itself.
    const struct {
        const char* name;
        Fields typed;
        const char* alert;
        // Remains 1 for a refused entry; the one accepted entry, 3 with blanks around it, gives 3.
        double screenCount;  // after the run
    } cases[] = {
        {"screen count 0", {{"ScreenUnitsCount", "0"}}, "Please type a positive number", 1.0},
        {"real count -2", {{"RealUnitsCount", "-2"}}, "Please type a positive number", 1.0},
        {"empty", {{"ScreenUnitsCount", ""}}, "Please type a valid number", 1.0},
        {"letters first", {{"RealUnitsCount", "x3"}}, "Please type a valid number", 1.0},
        // A typo is no number: 1o0 is not read as 1, nor 3abc as 3.
        {"a typo", {{"RealUnitsCount", "1o0"}}, "Please type a valid number", 1.0},
        {"3abc", {{"ScreenUnitsCount", "3abc"}}, "Please type a valid number", 1.0},
        {"blanks around", {{"ScreenUnitsCount", " 3 "}}, nullptr, 3.0},
        {"too large", {{"ScreenUnitsCount", "5000"}}, ADoScaleNUnitsDialogCommand::kTooLarge, 1.0},
        // What the drawing cannot compute with: infinite, not a number, a
        // count below the normal range (1e-320 would make the scale
        // infinite and the project one that cannot be saved), or counts so
        // far apart that the scale overflows.
        {"infinite", {{"ScreenUnitsCount", "1e999"}}, "Please type a valid number", 1.0},
        {"not a number", {{"RealUnitsCount", "nan"}}, "Please type a valid number", 1.0},
        {"a screen count below the normal range", {{"ScreenUnitsCount", "1e-320"}},
         ADoScaleNUnitsDialogCommand::kScaleOutOfReach, 1.0},
        {"a real count below the normal range", {{"RealUnitsCount", "4e-310"}},
         ADoScaleNUnitsDialogCommand::kScaleOutOfReach, 1.0},
        {"counts too far apart", {{"ScreenUnitsCount", "1e300"}, {"RealUnitsCount", "1e-300"}},
         ADoScaleNUnitsDialogCommand::kScaleOutOfReach, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::dialogs::ClearRecords();
        // Needed for each case, since the accepted one leaves a count of 3.
        ASSERT_EQ(Scale().SetUnitsAndScale(2, 1, AScaleManager::kCentimetre, 0, 1.0, 1.0, 1.0, false), 1);
        // Taken after the scale is set, so it is the area that a refused entry has to leave as it
        // is.
        const ARealRect area = Scale().GetDrawingArea();
        Played<ADoScaleNUnitsDialogCommand> command(
            document.get(), {Choose({"Uniform", "KeepLogical"}, c.typed, {"NonUni", "KeepPhysica", "ScaleToFit"})});
        command.watched = {"ScreenUnitsCount"};
        Run(command, c.alert != nullptr ? 1 : 0);
        EXPECT_EQ(AlertTexts(), c.alert != nullptr ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
        EXPECT_EQ(Scale().GetScreenUnitsCount(), c.screenCount);
        if (c.alert == nullptr) continue;
        // Refused: the scale stays as it was and shows so again.
        ExpectRect(Scale().GetDrawingArea(), area.x, area.y, area.width, area.height);
        // The second turn shows the stored count, not the refused text.
        ASSERT_EQ(command.shown.size(), 2u);
        EXPECT_EQ(command.shown[1].at("ScreenUnitsCount"), "1");
    }
}

TEST_F(ScaleDialogTest, ANonUniformYCountOfZeroIsRefusedAndStretchesNothing) {
    Played<ADoScaleNUnitsDialogCommand> command(
        document.get(),
        {Choose({"NonUni", "KeepLogical"}, {{"RealUnitsXCount", "2"}, {"RealUnitsYCount", "0"}}, {"Uniform"})});
    // The x count of 2 is good by itself, but it must not be stored when the y count is refused:
    // the stretch stays 1.
    Run(command, 1);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Please type a positive number"});
    EXPECT_DOUBLE_EQ(Scale().GetHorizontalStretch(), 1.0);
    EXPECT_DOUBLE_EQ(Scale().GetXYRatio(), 1.0);
    ExpectRect(Scale().GetDrawingArea(), 0.0, 0.0, 30.0, 20.0);
}

TEST_F(ScaleDialogTest, ChoosingNonUniformCarriesTheCountToBothAxes) {
    std::string x, y, uniform;
    // Both flags start at the opposite of what is expected, so a step that did not run cannot
    // pass.
    bool uniPanelEnabled = true;
    bool uniformStillOn = true;
    Played<ADoScaleNUnitsDialogCommand> command(document.get(), {[&](ADialogBox& dialog) {
        // Typed before the change to nonuniform, so the 5 can have come to the x and y fields only
        // from this one.
        dialog.SetFieldText("RealUnitsCount", "5");
        // The kit turns the radio button on, then tells the dialog.
        dialog.SetButtonSelected("NonUni", 1);
        Click(&dialog, "NonUni*TButton");
        // The fields and the panel are read inside the step, while the dialog is still open.
        dialog.GetFieldText("RealUnitsXCount", x);
        dialog.GetFieldText("RealUnitsYCount", y);
        dialog.GetFieldText("RealUnitsCount", uniform);
        uniPanelEnabled = dialog.FindChild("Uni*Panel")->IsEnabled() != 0;
        uniformStillOn = dialog.IsButtonSelected("Uniform") != 0;
        return kCancel;
    }});
    Run(command, 0);
    EXPECT_EQ(x, "5");
    EXPECT_EQ(y, "5");
    EXPECT_EQ(uniform, "");
    EXPECT_FALSE(uniPanelEnabled);
    EXPECT_FALSE(uniformStillOn);
    // Cancel changed nothing.
    EXPECT_EQ(Scale().GetRealUnitsCount(), 1.0);
}

}  // namespace

namespace {

// The dialogs from the resource file, run as a person would: OK on what
// each shows takes it back unchanged; a field typed into is read.
TEST_F(DocumentDialogsTest, TheResourceDialogsGiveBackWhatTheyShow) {
    // A negative origin and, for the print area, a fraction: a value changed on its way through
    // the fields' text would show up below.
    Scale().SetDrawingArea(ARealRect(-2.0, 1.0, 30.0, 20.0));
    Scale().SetPrintArea(ARealRect(0.5, 2.0, 10.0, 5.0), nullptr);
    const struct {
        const char* dialog;
        // A function, not a finished command, as the document exists once per test and each case
        // makes its own command from it.
        std::function<ACommand*(AMeshDocument*)> make;
    } cases[] = {
        {"dPrintAreaDBox", [](AMeshDocument* d) { return new ASetPrintAreaDialogCommand(1111, d); }},
        {"dDrawingSizeDialogBox", [](AMeshDocument* d) { return new ADoDrawingSizeDialogCommand(613, d); }},
        {"dScaleNUnitsDialogBox1", [](AMeshDocument* d) { return new ADoScaleNUnitsDialogCommand(614, d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        // The script is set up before DoIt because the dialog runs inside it. Here the commands
        // are the real ones, without Played, so the dialog comes from the resources and is closed
        // by a click on its OK button.
        kit::testing::PlayScriptText(std::string("click ") + c.dialog + "/Ok*TButton\n", "dialog.script");
        std::unique_ptr<ACommand> command(c.make(document.get()));
        command->DoIt();
        // Stopped before the next case plays its own script.
        kit::testing::StopScript();
        EXPECT_TRUE(AlertTexts().empty());
        EXPECT_EQ(kit::testing::FindWindow(c.dialog), nullptr) << "closed";
        // Everything is checked after each dialog, so one that disturbs values it does not show is
        // caught too.
        ExpectRect(Scale().GetDrawingArea(), -2.0, 1.0, 30.0, 20.0);
        ExpectRect(Scale().GetPrintArea(), 0.5, 2.0, 10.0, 5.0);
        EXPECT_EQ(Scale().GetScreenUnitsCount(), 1.0);
        EXPECT_EQ(Scale().GetXYRatio(), 1.0);
    }
}

}  // namespace
