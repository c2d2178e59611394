// The parameter values dialog and the time dialogs on a real display: a
// project window on an SDL display under a private Xvfb server.  A double
// click on a contour opens the values dialog; the value typed there is the
// contour's label on the map after OK.  The time table dialog takes two
// periods typed in place, and the current-time dialog lists their steps.
#include "dialogs/ATimePeriodList.h"
#include "dialogs/ATimeSelectList.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/ATimeManager.h"
#include "document/project/AEditTimeTableCommand.h"
#include "document/project/AInfoDialog.h"
#include "document/project/ASetCurrentTimeCommand.h"
#include "infolayers/AContourLayer.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "tests/dialogs/ListCellTyping.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>
#include <string>

namespace {

using dialogstest::ClickCell;
using dialogstest::TypeIntoCell;
using editortest::OpenDialog;

// Each test installs a step supplier as the kit's input source and then starts the action that
// opens a dialog. The steps run while that dialog is up, and the starting call gets control back
// once a step has pressed OK. Anything a test wants to know about the dialog must therefore be
// copied into a local variable inside the step.
class ValuesDialogUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the values and time dialogs"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }

    // The number of pixels that differ between two shots of one size.
    static int Differing(const kit::CairoSurface& a, const kit::CairoSurface& b, const kit::Rect& box) {
        int count = 0;
        // The right and bottom edges are left out, and the box is not clipped here, so it must lie
        // inside both surfaces. A box of width or height 0 gives 0, which reads the same as two
        // equal pictures; a caller that expects 0 has to check its box first.
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y)) ++count;
        return count;
    }
    static void Press(ADialogBox* dialog, const char* button) {
        // The button is looked up inside this dialog's window by its kit name, and the queue is
        // drained so that the click has taken effect before the step goes on.
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), button));
        kit::testing::Drain();
    }
    // The density layer current and shown, with a square contour, the
    // project window shown.
    AGraphicContour* DensitySquare(AContourLayer*& layer) {
        ALayerManager* manager = document->GetLayerManager();
        layer = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
        // With no contour layer of that name both the result and the caller's layer pointer are
        // null, so callers assert on the result before they use the layer.
        if (layer == nullptr) return nullptr;
        manager->SetCurrentLayer(layer);
        layer->SetVisible(1);
        layer->SetShowContourValues(1);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        AGraphicContour* square = layer->NewContour(contourtest::Square(2, 2, 4));
        layer->AddContour(square, true);
        // An open layers window is put out of the way, so that it does not stand over the map in
        // the shots or under the clicks.
        if (kit::Window* layers = WIN_FindOpen("LayersWindow")) WIN_Minimize(layers);
        document->GetMainWindow()->Show();
        manager->InvalidateDrawing();
        // The queue is run here so that the invalidated map is painted before the caller takes its
        // first shot.
        ProcessQueue();
        return square;
    }
};

TEST_F(ValuesDialogUnderXvfb, AValueTypedAfterADoubleClickOnAContourIsItsLabel) {
    AContourLayer* layer = nullptr;
    AGraphicContour* square = DensitySquare(layer);
    ASSERT_NE(square, nullptr);
    // The old label and the old picture must be taken now, as the double click below changes both.
    const std::string labelBefore = square->GetLabelText(layer);
    const kit::CairoSurface before = Screen();

    // Read in the step and checked at the end, because the dialog is gone by then.
    bool framed = false;
    kit::CairoSurface dialogShot;
    editortest::Steps user;
    user.steps = {[&] {
        auto* dialog = dynamic_cast<AInfoDialog*>(OpenDialog("dGetValuesDBox1"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->GetList(), nullptr);
        // Tab leaves the cell and so hands the text over to the dialog; the override is asked for
        // after that, while the row already holds 42.
        ASSERT_TRUE(TypeIntoCell(dialog->GetList()->GetKitWidget(), AInfoDialog::kValueColumn, 1, "42", kit::kKeyTab));
        framed = dialog->IsOverridden(1) != 0;
        dialogShot = WholeScreen();
        Press(dialog, "Ok*TButton");
    }};
    // The supplier must be in place before the clicks, and it has to stay until the queue has run,
    // since the dialog takes its input from it.
    kit::SetInputSupplier(&user);
    // The point 2, 4 lies on the outline of the square made by the fixture, given here in the
    // port's pixels; a click on the inside or beside it would be a different gesture.
    const ALocalPoint edge = projecttest::PortPointOf(*layer, 2, 4);
    kit::testing::Pointer twice;
    twice.at = kit::Point{static_cast<std::int16_t>(edge.x), static_cast<std::int16_t>(edge.y)};
    // A double click reaches the window as a plain press followed by one marked as double, so both
    // are sent, at the same point.
    kit::testing::Click(layer->GetPort(), twice);
    twice.doubleClick = true;
    kit::testing::Click(layer->GetPort(), twice);
    ProcessQueue();
    // The supplier is a local object, so the kit must let go of it before the test returns.
    kit::SetInputSupplier(nullptr);

    // An ASSERT inside the step leaves just the step's lambda and not the test, so the test checks
    // for itself that the step was taken.
    ASSERT_TRUE(user.AllTaken()) << "the values dialog opened";
    EXPECT_TRUE(framed);
    // The label is searched for 42 instead of compared as a whole, as it may carry more than the
    // number.
    EXPECT_NE(square->GetLabelText(layer).find("42"), std::string::npos) << square->GetLabelText(layer);
    EXPECT_NE(labelBefore, square->GetLabelText(layer));
    // The map shows the new label.
    const kit::CairoSurface after = Screen();
    // Differing reads both surfaces at the same coordinates, so the sizes have to agree before it
    // is called.
    ASSERT_FALSE(before.IsNull());
    ASSERT_EQ(before.Width(), after.Width());
    EXPECT_GT(Differing(before, after, kit::Rect{0, 0, static_cast<std::int16_t>(after.Width()),
                                                 static_cast<std::int16_t>(after.Height())}),
              0);
    // With the variable set, the shots are written into the directory it names, for a look by eye;
    // the outcome of the test does not depend on it.
    if (const char* keep = std::getenv("VELMO_KEEP_SHOTS")) {
        after.WritePng(std::string(keep) + "/values-after.png");
        dialogShot.WritePng(std::string(keep) + "/values-dialog.png");
    }
}

// Texts a contour's value cell cannot take, typed and left with Tab: an
// alert on the screen names why, and once it is answered the cell shows the
// value it had, the row not overridden.
TEST_F(ValuesDialogUnderXvfb, ATextTheValueCellRefusesIsNamedAndTheCellKeepsItsValue) {
    AContourLayer* layer = nullptr;
    AGraphicContour* square = DensitySquare(layer);
    ASSERT_NE(square, nullptr);
    const struct {
        const char* typed;
        const char* why;
    } cases[] = {{"1/0",
                  "\"1/0\" is a formula, and the value is a number. Type the number itself, or give the parameter "
                  "the formula as its expression in the Layers dialog."},
                 {"1e400", "\"1e400\" is not a finite number, and a project cannot save it."},
                 {"nan", "\"nan\" is not a finite number, and a project cannot save it."}};
    // The dialog's steps; an alert is looked at while it is up.
    struct User : editortest::Steps {
        // The local struct has no fixture to take a shot with, so the test hands it a function
        // that does.
        std::function<kit::CairoSurface()> look;
        std::vector<std::pair<std::string, kit::CairoSurface>> alerts;
        bool Supply(kit::Need need) override {
            // Other needs go on to the ordinary steps. An alert comes up while a step is still
            // typing, so it has to be answered from here for that step to continue.
            if (need != kit::Need::Alert) return Steps::Supply(need);
            // Text and picture are taken before the answer, which closes the alert. With no alert
            // recorded the text is empty, and the comparison at the end fails instead of back()
            // reading an empty list.
            alerts.emplace_back(kit::testing::Alerts().empty() ? std::string() : kit::testing::Alerts().back().text,
                                look());
            kit::testing::AnswerAlert(1);
            return true;
        }
    } user;
    user.look = [this] { return WholeScreen(); };
    kit::CairoSurface shown, dialogBefore, dialogAfter;
    kit::Rect cell{};
    std::string valueBefore, value;
    // Starts at -1, so a step that stops early cannot pass for a row that is not overridden, which
    // is 0.
    int overridden = -1;
    user.steps = {[&] {
        auto* dialog = dynamic_cast<AInfoDialog*>(OpenDialog("dGetValuesDBox1"));
        ASSERT_NE(dialog, nullptr);
        kit::Widget* list = dialog->GetList()->GetKitWidget();
        // The value cell in the dialog window's pixels.
        LBOX_GoColRow(list, AInfoDialog::kValueColumn, 1);
        kit::Rect clip{};
        LBOX_CurQueryRects(list, cell, clip);
        kit::Point at{}, origin{};
        WGT_ConvertWgtToAbs(list, at);
        WGT_ConvertWgtToAbs(dialog->GetKitWindow(), origin);
        // The cell's place is relative to the list: adding the list's absolute place and taking
        // off the window's gives window pixels. A cell at 10 in a list at 200, with the window at
        // 150, lies at 10 + 200 - 150 = 60.
        cell.x = static_cast<std::int16_t>(cell.x + at.x - origin.x);
        cell.y = static_cast<std::int16_t>(cell.y + at.y - origin.y);
        // The name cell is current in both window captures, so the mark of the current cell does
        // not count as a change of the value cell.
        LBOX_GoColRow(list, AInfoDialog::kNameColumn, 1);
        kit::testing::Drain();
        valueBefore = dialog->ValueText(1);
        shown = WholeScreen();
        dialogBefore = kit::testing::CaptureWindow(dialog->GetKitWindow());
        // The texts go into the same cell one after another. The alert for one is answered during
        // its Tab, so the next finds the cell ready, and the alerts are stored in the order of the
        // cases.
        for (const auto& c : cases) {
            ASSERT_TRUE(TypeIntoCell(list, AInfoDialog::kValueColumn, 1, c.typed, kit::kKeyTab));
        }
        LBOX_GoColRow(list, AInfoDialog::kNameColumn, 1);
        kit::testing::Drain();
        dialogAfter = kit::testing::CaptureWindow(dialog->GetKitWindow());
        value = dialog->ValueText(1);
        overridden = dialog->IsOverridden(1);
        Press(dialog, "Ok*TButton");
    }};
    kit::SetInputSupplier(&user);
    // The dialog is opened straight from the contour family, without a double click; the call
    // returns after the step has pressed OK.
    layer->GetContourFamily()->EditContourValues(layer, square, nullptr);
    kit::SetInputSupplier(nullptr);
    ASSERT_TRUE(user.AllTaken());
    // One alert for each case: this makes it sound to pair them by index below.
    ASSERT_EQ(user.alerts.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].typed);
        EXPECT_EQ(user.alerts[i].first, std::string("The value of \"Density\" stays as it was: ") + cases[i].why);
        // The alert is on the screen.
        EXPECT_GT(Differing(user.alerts[i].second, shown,
                            kit::Rect{0, 0, static_cast<std::int16_t>(shown.Width()), static_cast<std::int16_t>(shown.Height())}),
                  0);
    }
    EXPECT_FALSE(valueBefore.empty());
    EXPECT_EQ(value, valueBefore);
    EXPECT_EQ(overridden, 0);
    // The cell shows what it showed before.
    ASSERT_GT(cell.w, 0);
    // Window captures are compared, not screen shots, and within the cell alone, so changes
    // elsewhere in the dialog do not matter.
    EXPECT_EQ(Differing(dialogAfter, dialogBefore, cell), 0);
}

TEST_F(ValuesDialogUnderXvfb, TheTimeTableTakesTwoPeriodsAndTheCurrentTimeListsTheirSteps) {
    ATimeManager& time = *document->GetTimeManager();
    // The table starts empty, so the two inserted periods are rows 1 and 2.
    time.Periods().clear();
    if (kit::Window* layers = WIN_FindOpen("LayersWindow")) WIN_Minimize(layers);
    kit::CairoSurface tableShot, stepsShot;
    editortest::Steps user;
    user.steps = {[&] {
        ADialogBox* dialog = OpenDialog("dTimeTableDBox");
        ASSERT_NE(dialog, nullptr);
        auto* list = dynamic_cast<ATimePeriodList*>(dialog->FindChild(AEditTimeTableCommand::kList));
        ASSERT_NE(list, nullptr);
        kit::Widget* widget = list->GetKitWidget();
        // Insert comes first, as it makes the row that is typed into. Wet keeps the length it is
        // inserted with; just its name and step counts are typed.
        Press(dialog, "Insert*TButton");
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kNameColumn, 1, "Wet", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kStepsColumn, 1, "3", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kSubStepsColumn, 1, "2", kit::kKeyReturn));
        Press(dialog, "Insert*TButton");
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kNameColumn, 2, "Dry", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kLengthColumn, 2, "2", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kStepsColumn, 2, "2", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kSubStepsColumn, 2, "1", kit::kKeyReturn));
        tableShot = WholeScreen();
        Press(dialog, "Ok*TButton");
    }, [&] {
        ADialogBox* dialog = OpenDialog("dCurTimeDBox");
        ASSERT_NE(dialog, nullptr);
        auto* list = dynamic_cast<ATimeSelectList*>(dialog->FindChild(ASetCurrentTimeCommand::kList));
        ASSERT_NE(list, nullptr);
        // Wet: 3 steps of 2 sub-steps; Dry: 2 steps of 1.
        EXPECT_EQ(LBOX_GetUsedRows(list->GetKitWidget()), 8);
        // Wet fills rows 1 to 6 (3 x 2), so row 7 is the first of Dry. The selection counts from
        // 0, which is why 6 is expected below.
        ClickCell(list->GetKitWidget(), ATimeSelectList::kMarkColumn, 7, 4, false);
        stepsShot = WholeScreen();
        Press(dialog, "Ok*TButton");
    }};
    kit::SetInputSupplier(&user);
    // The commands run in the order of the steps, and the table must come first: the second dialog
    // lists the steps of the periods entered in it.
    AEditTimeTableCommand table(0, document.get());
    table.DoIt();
    ASetCurrentTimeCommand current(0, document.get());
    current.DoIt();
    kit::SetInputSupplier(nullptr);
    ASSERT_TRUE(user.AllTaken());
    ASSERT_EQ(time.Periods().size(), 2u);
    EXPECT_EQ(time.Periods()[0].name, "Wet");
    EXPECT_EQ(time.Periods()[1].name, "Dry");
    // No start was typed for Dry; it follows from the end of Wet, 3 after the start of the
    // project.
    EXPECT_DOUBLE_EQ(time.Periods()[1].start.GetValue(), time.GetStart().GetValue() + 3.0);
    EXPECT_EQ(time.GetCurrentSelection(), 6);
    if (const char* keep = std::getenv("VELMO_KEEP_SHOTS")) {
        tableShot.WritePng(std::string(keep) + "/time-table.png");
        stepsShot.WritePng(std::string(keep) + "/time-steps.png");
    }
}

}  // namespace
