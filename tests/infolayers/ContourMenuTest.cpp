// The information layers' menu: which items it shows, enables and checks,
// going to a contour by name, the icon commands, Find Next and the
// statistics.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "document/layers/LayerTypeRegistry.h"
#include "framework/AApplication.h"
#include "framework/ACommandHandler.h"
#include "framework/AMenuManager.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "document/project/ADataValuesWindow.h"
#include "infolayers/AGotoContourCommand.h"
#include "infolayers/ASetContourIconCommand.h"
#include "infolayers/Commands.h"
#include "kit/backend/dsply.h"
#include "kit/draw/CairoSurface.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/document/MenuItemRecord.h"

namespace {

using contourtest::Line;
using contourtest::Square;

// Drives the contour layer's menu without a person and checks the item states, the commands and
// the dialogs they open. A test sets up contours and a selection, calls DoMenuCommand and, where
// the command is posted, runs the application's queue before looking at the result. Dialog answers
// come from a script that must be loaded before the command opens its dialog. Undo and redo act on
// the document's last command. Item states are read through a refresh of the menu, so they reflect
// the layer as it is at that moment.
class ContourMenuTest : public contourtest::ContourInLayerTest {
protected:
    void SetUp() override {
        ContourInLayerTest::SetUp();
        document->GetLayerManager()->SetCurrentLayer(layer);
        document->GetMainWindow()->Show();
        kit::testing::Drain();
        // Reset after the window's events have been handled, so that a beep counted later belongs
        // to the test itself.
        kit::ResetBeepCount();
    }
    // The item's record as the main loop's idle turn leaves it.
    const AMenuItemRecord& Item(std::int32_t number) {
        return projecttest::RefreshedMenuItem(*application, number);
    }
    // Runs what the menu posted.
    void RunQueue() {
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    }
    // Acts directly on the last command, so a command must have been run before.
    void Undo() { document->GetLastCommand()->UndoIt(); }
    void Redo() { document->GetLastCommand()->RedoIt(); }
    AGraphicContour* Named(const APolygon& polygon, const std::string& name) {
        AGraphicContour* contour = Add(polygon);
        contour->SetName(name);
        return contour;
    }
    // Replaces the selection: everything is deselected first, so an empty list leaves no contour
    // selected.
    void Select(std::initializer_list<AGraphicContour*> contours) {
        family->DeselectAll(layer, 0);
        family->DeselectAll(layer, 0);
        // The last argument 0 selects the contour as a whole; the statistics test passes 1 and 2
        // to select single vertices.
        for (AGraphicContour* c : contours) family->SelectPart(layer, PartOfObject(c), 0);
    }
};

TEST_F(ContourMenuTest, TheItemsFollowTheContoursTheSelectionAndTheIntersectionRule) {
    // The rows share one layer and run in order. Contours are only ever added, so the wanted
    // number must not fall from one row to the next.
    const struct {
        const char* name;
        int contours;
        bool select;
        bool changeable;
        bool allow;
    } cases[] = {
        {"NoContours", 0, false, true, false},
        {"ContoursWithoutSelection", 2, false, true, true},
        {"SelectedContours", 2, true, true, false},
        {"RuleNotChangeable", 2, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (family->ContourCount() < c.contours) Add(Square(2 + 3 * family->ContourCount(), 2, 2));
        // The selection lasts from row to row and has to be cleared before the row's own choice.
        Select({});
        if (c.select) Select({family->GraphicContourAt(0)});
        // The rule is first made changeable so that it can be set whatever the previous row left
        // behind; the row's own setting follows last.
        layer->SetAllowIntersectionChangeable(1);
        layer->SetAllowIntersection(c.allow ? 1 : 0, 1);
        layer->SetAllowIntersectionChangeable(c.changeable ? 1 : 0);
        const bool has = c.contours > 0;
        EXPECT_EQ(Item(cmd::kGotoContour).visible, 1);
        EXPECT_EQ(Item(cmd::kGotoContour).enabled, has ? 1 : 0);
        EXPECT_EQ(Item(cmd::kContourStatistics).enabled, has ? 1 : 0);
        EXPECT_EQ(Item(cmd::kContourIconMenu).enabled, has ? 1 : 0);
        EXPECT_EQ(Item(cmd::kContourIconMenu).label, "Contour Icon");
        EXPECT_EQ(Item(cmd::kNoContourIcon).enabled, has ? 1 : 0);
        EXPECT_EQ(Item(cmd::kContourValuesDialog).enabled, c.select ? 1 : 0);
        EXPECT_EQ(Item(cmd::kAllowIntersection).visible, c.changeable ? 1 : 0);
        // The check mark is compared only where the item is visible.
        if (c.changeable) {
            EXPECT_EQ(Item(cmd::kAllowIntersection).checked, c.allow ? 1 : 0);
        }
        // The search needs the dialog services, which these tests do not
        // install.
        EXPECT_EQ(Item(cmd::kContourValuesWindow).visible, 1);
        EXPECT_EQ(Item(cmd::kContourValuesWindow).enabled, has ? 1 : 0);
        EXPECT_EQ(Item(cmd::kFindContours).enabled, 0);
        EXPECT_EQ(Item(610).enabled, 0);
        projecttest::ExpectOtherKindsCommandsHidden(*layer, [this](std::int32_t n) { return Item(n); });
    }
}

// 16384 contours counted twice make 32768, one more than a signed 16-bit number holds; read as
// such it would be negative and look like no contours.
TEST_F(ContourMenuTest, AFamilyOfMoreThan16383ContoursStillHasContours) {
    // Counted as twice the contours, the count no longer fits 16 bits.
    for (int i = 0; i < 16384; ++i) {
        // The points lie 0.001 apart, so no two contours coincide.
        family->AddLayerContour(layer, family->NewContour(APolygon{{0.001 * i, 1}}), false);
    }
    EXPECT_EQ(Item(cmd::kGotoContour).enabled, 1);
    EXPECT_EQ(Item(cmd::kContourIconMenu).enabled, 1);
}

// Each state is read first and compared with its opposite, so the test does not depend on the
// defaults. These commands act at once and need no run of the queue.
TEST_F(ContourMenuTest, TheToggleAndTheRuleItemsChangeTheLayer) {
    const int names = layer->ShowsContourNames();
    layer->DoMenuCommand(cmd::kContourNames);
    EXPECT_EQ(layer->ShowsContourNames(), names == 0 ? 1 : 0);
    const int fill = layer->FillsClosedContours();
    layer->DoMenuCommand(cmd::kFillClosedContours);
    EXPECT_EQ(layer->FillsClosedContours(), fill == 0 ? 1 : 0);
    const int allow = layer->GetAllowIntersection();
    layer->DoMenuCommand(cmd::kAllowIntersection);
    EXPECT_EQ(layer->GetAllowIntersection(), allow == 0 ? 1 : 0);
}

TEST_F(ContourMenuTest, GoToFindsTheFirstNameThatBeginsWithTheTextInAnyCase) {
    AGraphicContour* lake = Named(Square(1, 1, 1), "Lake");
    AGraphicContour* river = Named(Line({{4, 1}, {6, 1}}), "River");
    Named(Line({{4, 3}, {6, 3}}), "Riverside");
    // Both River and Riverside begin with the text; the one added first wins. The empty text
    // begins every name and so gives the first contour, while "Riversides" is longer than any name
    // and finds none.
    EXPECT_EQ(AGotoContourCommand::FindByName(*layer, "riv"), river);
    EXPECT_EQ(AGotoContourCommand::FindByName(*layer, "RIVER"), river);
    EXPECT_EQ(AGotoContourCommand::FindByName(*layer, ""), lake);
    EXPECT_EQ(AGotoContourCommand::FindByName(*layer, "Riversides"), nullptr);

    // Through the menu and the dialog: a match is selected alone.
    Select({lake});
    // The script is loaded before the command, because the dialog takes its input from it as soon
    // as it opens.
    kit::testing::PlayScriptText("type dGotoDBox/Name*TField riv\nclick dGotoDBox/Ok*TButton\n", "goto.script");
    layer->DoMenuCommand(cmd::kGotoContour);
    RunQueue();
    EXPECT_EQ(river->IsSelected(), 1);
    EXPECT_EQ(lake->IsSelected(), 0);

    // No match: the alert, and the selection stays.
    const std::size_t alerts = kit::testing::Alerts().size();
    kit::testing::PlayScriptText("type dGotoDBox/Name*TField Riverbanks\nclick dGotoDBox/Ok*TButton\nalert OK\n",
                                 "missing.script");
    layer->DoMenuCommand(cmd::kGotoContour);
    RunQueue();
    // ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text, "The contour 'Riverbanks ' was not found!");
    EXPECT_EQ(river->IsSelected(), 1);
    // Ends the script so that it cannot answer dialogs of a later test.
    kit::testing::StopScript();
}

TEST_F(ContourMenuTest, IconCommandsKeepEachContoursOwnIconForUndo) {
    AGraphicContour* a = Add(Square(1, 1, 1));
    AGraphicContour* b = Add(Square(3, 1, 1));
    AGraphicContour* c = Add(Square(5, 1, 1));
    AGraphicContour* unselected = Add(Square(7, 1, 1));
    // The icons differ, and c keeps 0, so that an undo restoring one common icon would be noticed.
    family->SetContourIcon(a, 2);
    family->SetContourIcon(b, 5);
    family->SetContourIcon(unselected, 7);
    Select({a, b, c});
    layer->DoMenuCommand(cmd::kNoContourIcon);
    RunQueue();
    for (AGraphicContour* contour : {a, b, c}) EXPECT_EQ(family->GetContourIcon(contour), 0);
    EXPECT_EQ(family->GetContourIcon(unselected), 7);
    std::string name;
    document->GetLastCommand()->GetName(name, true);
    EXPECT_EQ(name, "Contour Icon Change");
    Undo();
    EXPECT_EQ(family->GetContourIcon(a), 2);
    EXPECT_EQ(family->GetContourIcon(b), 5);
    EXPECT_EQ(family->GetContourIcon(c), 0);
    // Redo has to set all three to 0 again, although undo brought back 2, 5 and 0.
    Redo();
    for (AGraphicContour* contour : {a, b, c}) EXPECT_EQ(family->GetContourIcon(contour), 0);

    // The common icon of the selected contours is checked.
    layer->DoMenuCommand(cmd::kContourIconBase + 2);
    RunQueue();
    EXPECT_EQ(family->GetContourIcon(b), 2);
    EXPECT_EQ(Item(cmd::kContourIconBase + 2).checked, 1);
    EXPECT_EQ(Item(cmd::kNoContourIcon).checked, 0);
    // The selection now holds the icons 2, 2 and 3. There is no common icon, so neither item is
    // checked.
    family->SetContourIcon(c, 3);
    EXPECT_EQ(Item(cmd::kContourIconBase + 2).checked, 0);
    EXPECT_EQ(Item(cmd::kContourIconBase + 3).checked, 0);
    // Without a selection there is no common icon either, and "none" is not checked in its place.
    Select({});
    EXPECT_EQ(Item(cmd::kNoContourIcon).checked, 0);
}

// The icon items are enabled while the layer has contours; with none of
// them selected a choice changes nothing, says why, and leaves the project
// unchanged and the last command to undo as it was.
TEST_F(ContourMenuTest, AnIconChoiceWithNoContourSelectedSaysSoAndKeepsUndo) {
    AGraphicContour* a = Add(Square(1, 1, 1));
    AGraphicContour* b = Add(Square(3, 1, 1));
    family->SetContourIcon(b, 4);
    Select({a});
    layer->DoMenuCommand(cmd::kContourIconBase + 2);
    RunQueue();
    // Kept to compare identity later: the refused choices must not put another command in its
    // place.
    ACommand* iconOfA = document->GetLastCommand();
    ASSERT_NE(iconOfA, nullptr);
    // Taken after the first icon command, so the later comparison concerns the refused choices
    // alone.
    const std::int32_t changes = document->GetChangeCount();
    Select({});
    // Icon 6 and no icon both differ from the icons present, 2 and 4, so a change by either would
    // be seen.
    for (const std::int32_t item : {cmd::kContourIconBase + 6, cmd::kNoContourIcon}) {
        SCOPED_TRACE(item);
        ASSERT_EQ(Item(item).enabled, 1);
        const std::size_t alerts = kit::testing::Alerts().size();
        layer->DoMenuCommand(item);
        RunQueue();
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        EXPECT_EQ(kit::testing::Alerts().back().text,
                  "No contour is selected: select the contours whose icon is to change.");
        EXPECT_EQ(family->GetContourIcon(a), 2);
        EXPECT_EQ(family->GetContourIcon(b), 4);
        EXPECT_EQ(document->GetLastCommand(), iconOfA);
        EXPECT_EQ(document->GetChangeCount(), changes);
    }
    // The command that gave a its icon 2 is still the one undone, and a returns to 0.
    Undo();
    EXPECT_EQ(family->GetContourIcon(a), 0);
}

TEST_F(ContourMenuTest, FindNextWalksTheSelectedContoursInOrderThenBeeps) {
    AGraphicContour* a = Add(Square(1, 1, 1));
    Add(Square(3, 1, 1));
    AGraphicContour* c = Add(Square(5, 1, 1));
    // Selected in reverse on purpose: the search has to follow the order of the contours and not
    // that of selecting.
    Select({c, a});
    layer->SetSearchResumeIndex(0);
    layer->DoMenuCommand(cmd::kFindNext);
    // The resume index is one past the contour found: a at 0 gives 1. The next search skips the
    // unselected contour at 1, finds c at 2 and gives 3.
    EXPECT_EQ(layer->GetSearchResumeIndex(), 1);
    layer->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(layer->GetSearchResumeIndex(), 3);
    EXPECT_EQ(kit::BeepCount(), 0);
    layer->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(kit::BeepCount(), 1);
    // A search that finds nothing leaves the index where it was and does not start again at 0.
    EXPECT_EQ(layer->GetSearchResumeIndex(), 3);
}

// A square counts 4 vertices here, without the closing one, so the sum is 4 + 4 + 3 + 1 = 12. The
// inner square lies within the outer and does not change the area of 100. The lengths are 40 and 8
// for the squares and 5 + 4 for the line, whose first piece spans 3 by 4.
TEST_F(ContourMenuTest, StatisticsCountVerticesOnceAndTheAreaOfTheOuterContoursOnly) {
    AGraphicContour* outer = Add(Square(0, 0, 10));
    Add(Square(2, 2, 2));
    Add(Line({{12, 0}, {15, 4}, {15, 8}}));
    Add(APolygon{{20, 20}});
    family->SelectPart(layer, PartOfObject(outer), 1);
    family->SelectPart(layer, PartOfObject(outer), 2);
    const AContourLayer::Statistics s = layer->CountStatistics();
    EXPECT_EQ(s.contours, 4);
    // Two selected vertices of the same contour make it one selected contour.
    EXPECT_EQ(s.selectedContours, 1);
    EXPECT_EQ(s.vertices, 4 + 4 + 3 + 1);
    EXPECT_EQ(s.selectedVertices, 2);
    EXPECT_EQ(s.closed, 2);
    EXPECT_EQ(s.open, 1);
    EXPECT_EQ(s.points, 1);
    EXPECT_DOUBLE_EQ(s.area, 100.0);
    EXPECT_DOUBLE_EQ(s.length, 40.0 + 8.0 + 5.0 + 4.0);
    // Loaded before the dialog is opened, which then returns 1 for Ok.
    kit::testing::PlayScriptText("click dContoursInfoDBox/Ok*TButton\n", "statistics.script");
    EXPECT_EQ(layer->ContoursInfoDialog(), 1);
    kit::testing::StopScript();
}

TEST_F(ContourMenuTest, TheOpenValuesWindowShowsTheValuesTheContourDialogAccepted) {
    auto* head = new AExpression(layer, nullptr);
    head->SetText("0");
    // The expression goes to the layer with the parameter; the test keeps using the pointer but
    // does not delete it.
    layer->AddParameter(ALayer::kLayerParameters, "Head", "m", expr::RealHandler(), head);
    // Must come before a value is stored for the new parameter.
    layer->SyncOverrideTables(nullptr);
    AGraphicContour* lake = Named(Square(1, 1, 2), "Lake");
    family->SetContourValue(head, lake, GeneralValue::Real(7));
    layer->DoMenuCommand(cmd::kContourValuesWindow);
    RunQueue();
    // The window exists only after the queue has run, since the command is posted.
    auto* window = dynamic_cast<ADataValuesWindow*>(layer->ValuesWindowState(0).window);
    ASSERT_NE(window, nullptr);
    kit::testing::Drain();
    // Row 0 holds the headings and row 1 the contour; column 2 is the added parameter.
    ASSERT_EQ(window->CellText(0, 2), "Head");
    ASSERT_EQ(window->CellText(1, 2), "7.");
    // The value the person types in the dialog, then OK.
    family->SetContourValue(head, lake, GeneralValue::Real(8));
    kit::testing::PlayScriptText("click dGetValuesDBox1/Ok*TButton\n", "values.script");
    ASSERT_EQ(family->EditContourValues(layer, lake, nullptr), 1);
    // Read before any event is handled, so the cell text has to be up to date as soon as the
    // dialog is accepted.
    EXPECT_EQ(window->CellText(1, 2), "8.");
    kit::testing::Drain();
    // This picture shows what accepting the dialog itself repainted. The window is then redrawn
    // completely and captured again; had an old value stayed on the screen, the two pictures would
    // differ.
    const kit::CairoSurface shown = kit::testing::CaptureWindow(window->GetKitWindow());
    WGT_Inval(window->GetKitWidget(), nullptr);
    kit::testing::Drain();
    EXPECT_TRUE(shown.SamePixels(kit::testing::CaptureWindow(window->GetKitWindow())))
        << "the window shows the accepted value";
    // Closed before the fixture takes down the layer whose values it shows.
    window->Close(0);
}

}  // namespace
