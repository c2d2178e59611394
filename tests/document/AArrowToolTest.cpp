/*
 * Drives the arrow tool with clicks, drags and double clicks on a layer of small rectangles and
 * checks the selection, the posted commands and the owner's log. A gesture changes the selection
 * at once and leaves a command in the queue, which runs when RunPosted is called. A drag therefore
 * needs its pointer steps supplied around RunPosted, not around DoDrag. The modifier keys are set
 * before the gesture that is to see them.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"
#include "framework/AKitResources.h"
#include "document/tools/AArrowTool.h"
#include "document/tools/ADragTracker.h"
#include "document/tools/ARectSelectTrack.h"
#include "document/commands/ASelectionCommand.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"

namespace selection_test {
namespace {

using Step = tools_test::StepSupplier::Action;

// The arrow bound to the selection layer (without a tool manager).
class AArrowToolTest : public GestureTest {
protected:
    // The base class makes the layer, so it has to run before the tool is bound to it; TearDown
    // goes the other way and frees the tool first.
    void SetUp() override {
        GestureTest::SetUp();
        tool = std::make_unique<AArrowTool>(nullptr, FindCursorToolRecord(kArrowToolName));
        tool->BindLayer(sel);
    }
    void TearDown() override {
        tool.reset();
        GestureTest::TearDown();
    }

    std::unique_ptr<AArrowTool> tool;
};

// Selections are written as the letters of the selected rectangles, so "ab" means a and b, and an
// empty string means nothing is selected.
struct ClickCase {
    const char* name;
    const char* before;
    ALocalPoint at;
    bool shift;
    const char* after;
    std::vector<std::string> posted;
    const char* clickPart;  // "" when the owner hears no click
};

// Lets a failed case be reported by its name instead of by the bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class AArrowToolClick : public AArrowToolTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(AArrowToolClick, ClicksSelectThroughOneSelectionCommand) {
    const ClickCase& c = GetParam();
    Select(c.before);
    Hold(c.shift ? kit::kModShift : 0);
    EXPECT_EQ(tool->DoClick(c.at), 1);
    // Checked before the queue runs: the selection is already new when DoClick returns.
    EXPECT_EQ(sel->container.Selected(), c.after);
    EXPECT_EQ(RunPosted(), c.posted);
    const std::string heard = std::string("click part ") + c.clickPart;
    // The whole log line is matched, so a case with "a 20,20" needs exactly one "click part a
    // 20,20".
    EXPECT_EQ(std::count(Log().begin(), Log().end(), heard), std::string(c.clickPart).empty() ? 0 : 1)
        << testing::PrintToString(Log());
}

const std::vector<std::string> kOneSelection{"Selection"};

// A click handled by the tool itself posts one Selection command; a click passed to the owner
// posts none and leaves the selection alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, AArrowToolClick,
    testing::Values(ClickCase{"UnselectedBecomesTheSelection", "a", {60, 20}, false, "b", kOneSelection, ""},
                    ClickCase{"SelectedGoesToTheOwner", "ab", {20, 20}, false, "ab", {}, "a 20,20"},
                    ClickCase{"NothingDeselectsAll", "ab", {200, 150}, false, "", kOneSelection, ""},
                    ClickCase{"ShiftAdds", "a", {60, 20}, true, "ab", kOneSelection, ""},
                    ClickCase{"ShiftRemovesOnlyThatOne", "ab", {20, 20}, true, "b", kOneSelection, ""},
                    ClickCase{"ShiftOnNothingGoesToTheOwner", "a", {200, 150}, true, "a", {}, "none 200,150"}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(AArrowToolTest, ADragFromAnUnselectedObjectSelectsAndMovesOnlyItAndKeepsUndo) {
    Select("a");
    PressWith(ALocalPoint{60, 20}, 0);
    EXPECT_EQ(tool->DoDrag(ALocalPoint{60, 20}), 1);
    EXPECT_EQ(sel->container.Selected(), "b");
    {
        // The tracker follows the pointer while its command runs, so the moves must be supplied
        // now. The block ends the supplier before the click that follows.
        tools_test::StepSupplier input(area, {{Step::Move, 70, 40}, {Step::Release, 80, 50}});
        EXPECT_EQ(RunPosted(), std::vector<std::string>{"Edit"});
    }
    // From the press at 60, 20 to the release at 80, 50 is 20 right and 30 down, so b goes from
    // 50, 10 to 70, 40. The move to 70, 40 on the way does not add to it.
    EXPECT_EQ(b->rect, (ALocalRect{70, 40, 20, 20}));
    EXPECT_EQ(a->rect, (ALocalRect{10, 10, 20, 20}));
    ACommand* drag = document->GetLastCommand();
    ASSERT_NE(dynamic_cast<ADragTracker*>(drag), nullptr);
    // A click that selects afterwards leaves the move to undo.
    Hold(0);
    tool->DoClick(ALocalPoint{100, 20});
    EXPECT_EQ(RunPosted(), kOneSelection);
    // The selection command has run without taking the drag's place as the last command.
    EXPECT_EQ(document->GetLastCommand(), drag);
    EXPECT_EQ(sel->container.Selected(), "c");
}

struct RectCase {
    const char* name;
    const char* before;
    int mods;
    const char* after;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class AArrowToolRect : public AArrowToolTest, public testing::WithParamInterface<RectCase> {};

TEST_P(AArrowToolRect, ARubberBandFromAnEmptyPlaceSelectsWhatItEncloses) {
    const RectCase& c = GetParam();
    Select(c.before);
    // From the empty place above the rectangles to below the first two.
    PressWith(ALocalPoint{5, 5}, c.mods);
    EXPECT_EQ(tool->DoDrag(ALocalPoint{5, 5}), 1);
    tools_test::StepSupplier input(area, {{Step::Move, 40, 20}, {Step::Move, 75, 35}, {Step::Release, 75, 35}});
    // The drag posts the nameless tracking command, and that one posts the Selection command when
    // the button is released.
    EXPECT_EQ(RunPosted(), (std::vector<std::string>{"", "Selection"}));
    EXPECT_EQ(sel->container.Selected(), c.after);
    // Both end points count: 75 - 5 + 1 = 71 wide and 35 - 5 + 1 = 31 high. With Shift the
    // enclosed a and b are toggled, so "ac" becomes "bc": a goes, b comes and c is untouched.
    EXPECT_EQ(Log().back(), std::string(c.mods != 0 ? "toggle" : "select") + " in 5,5 71x31");
}

INSTANTIATE_TEST_SUITE_P(Cases, AArrowToolRect,
                         testing::Values(RectCase{"PlainReplacesTheSelection", "c", 0, "ab"},
                                         RectCase{"ShiftTogglesTheEnclosed", "ac", kit::kModShift, "bc"}),
                         [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST_F(AArrowToolTest, AFailureAsADragStartsIsShownAndPostsNothing) {
    // The failure is raised while the tool asks what lies under the pointer, before there is
    // anything to drag. The tool reports it, clears the error and returns 0.
    sel->container.failHitTest = true;
    Hold(0);
    EXPECT_EQ(tool->DoDrag(ALocalPoint{60, 20}), 0);
    EXPECT_TRUE(application->QueueIsEmpty());
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text, "Cant perform this operation");
    EXPECT_EQ(kit::testing::Alerts()[0].title, "Error");
    EXPECT_FALSE(ERR_InError());
}

TEST_F(AArrowToolTest, ThePointerTakesTheCursorThatTheOwnerGivesForWhatIsUnderIt) {
    const ACursor cross(7), standard("LoomwrightMod", "crDefaultCursor");
    tool->AdjustCursor(ALocalPoint{60, 20}, 0);
    EXPECT_EQ(WGT_GetCursor(sel->GetPort()), cross.Get());
    tool->AdjustCursor(ALocalPoint{200, 150}, 1);
    EXPECT_EQ(WGT_GetCursor(sel->GetPort()), standard.Get());
    EXPECT_EQ(Log(), (std::vector<std::string>{"hit 6 60,20", "hit 9 200,150"}));
}

TEST_F(AArrowToolTest, ADoubleClickOnAPartGoesToItsOwner) {
    // The result tells whether something took the double click: 1 over c, 0 over the empty place.
    EXPECT_EQ(tool->DoDoubleClick(ALocalPoint{100, 20}), 1);
    EXPECT_EQ(Log().back(), "double click part c 100,20");
    EXPECT_EQ(tool->DoDoubleClick(ALocalPoint{200, 150}), 0);
}

}  // namespace
}  // namespace selection_test
