/*
 * Drives the lasso through whole mouse gestures and checks which objects end up selected. A test
 * presses at a point, starts the drag, supplies the further mouse steps and then runs the posted
 * work, where the tracking takes place. Selections are written as strings of object names, so "ab"
 * means that a and b are selected. The last fixture puts the tool into a tool manager instead, to
 * check when its button shows and which tool gets each kind of click.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"
#include "document/tools/ALassoTool.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"

namespace selection_test {
namespace {

using Step = tools_test::StepSupplier::Action;

class ALassoToolTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        tool = std::make_unique<ALassoTool>(nullptr, FindCursorToolRecord("LassoTool"));
        tool->BindLayer(sel);
    }
    // The tool is bound to the layer of the base fixture, so it goes before the base takes that
    // layer down.
    void TearDown() override {
        tool.reset();
        GestureTest::TearDown();
    }

    std::unique_ptr<ALassoTool> tool;
};

struct LassoCase {
    const char* name;
    const char* before;
    int mods;
    std::vector<tools_test::StepSupplier::Action> path;
    const char* after;
    std::vector<std::string> posted;
};

// GoogleTest finds this overload by the argument's namespace and prints a case by its name instead
// of its raw bytes.
void PrintTo(const LassoCase& c, std::ostream* os) { *os << c.name; }

class ALassoToolDrag : public ALassoToolTest, public testing::WithParamInterface<LassoCase> {};

// Around "a" and "b", from the empty place above them.
const std::vector<tools_test::StepSupplier::Action> kAroundTwo{
    {Step::Move, 75, 5}, {Step::Move, 75, 35}, {Step::Move, 5, 35}, {Step::Release, 5, 35}};

TEST_P(ALassoToolDrag, TheLassoSelectsWhatItSurrounds) {
    const LassoCase& c = GetParam();
    Select(c.before);
    PressWith(ALocalPoint{5, 5}, c.mods);
    EXPECT_EQ(tool->DoDrag(ALocalPoint{5, 5}), 1);
    // The steps are supplied only after DoDrag has returned, because the path is followed inside
    // RunPosted. The supplier must stay alive through that call.
    tools_test::StepSupplier input(area, c.path);
    EXPECT_EQ(RunPosted(), c.posted);
    EXPECT_EQ(sel->container.Selected(), c.after);
}

// With shift, each surrounded object changes its state: from "ac", the path around a and b drops a
// and adds b, leaving "bc". Two points enclose no area, so c stays selected and no "Selection"
// entry follows the empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ALassoToolDrag,
    testing::Values(LassoCase{"PlainReplacesTheSelection", "c", 0, kAroundTwo, "ab", {"", "Selection"}},
                    LassoCase{"ShiftToggles", "ac", kit::kModShift, kAroundTwo, "bc", {"", "Selection"}},
                    LassoCase{"TwoPointsSelectNothing",
                              "c",
                              0,
                              {{Step::Move, 75, 5}, {Step::Release, 75, 5}},
                              "c",
                              {""}}),
    [](const testing::TestParamInfo<LassoCase>& info) { return std::string(info.param.name); });

TEST_F(ALassoToolTest, APathBackAtItsStartIsNotClosedTwice) {
    PressWith(ALocalPoint{5, 5}, 0);
    tool->DoDrag(ALocalPoint{5, 5});
    std::vector<tools_test::StepSupplier::Action> path = kAroundTwo;
    // The final release becomes a plain move, and the release is added at the starting point 5,5.
    path.back() = {Step::Move, 5, 35};
    path.push_back({Step::Release, 5, 5});
    tools_test::StepSupplier input(area, path);
    // The logged size counts both edges: x from 5 to 75 gives 71, y from 5 to 35 gives 31.
    RunPosted();
    // Five points tracked, the last on the first: a path and a polygon of
    // five points.
    EXPECT_EQ(Log().back(), "polygon 5 5 5,5 71x31");
    EXPECT_EQ(sel->container.Selected(), "ab");
}

TEST_F(ALassoToolTest, TheLassoIsUsableOnlyOverObjects) {
    EXPECT_EQ(tool->IsUsable(), 1);
    sel->container.objects.DeleteAll();
    EXPECT_EQ(tool->IsUsable(), 0);
}

TEST_F(ALassoToolTest, TheCursorsOfTheSelectionToolsAreInTheResources) {
    EXPECT_FALSE(ACursor("LoomwrightMod", "crLasso").IsEmpty());
    EXPECT_FALSE(ACursor("FDGrid", "crMoveGridCursor").IsEmpty());
    EXPECT_FALSE(ACursor("FDGrid", "crMovingGridCursor").IsEmpty());
}

// The registered arrow and lasso in the tool manager of the tools window.
class SelectionToolsManagerTest : public ThreeRectsTest {
protected:
    void SetUp() override {
        ThreeRectsTest::SetUp();
        manager = std::make_unique<AToolManager>(document);
        sel->manager = manager.get();
    }
    void TearDown() override {
        // The layer holds a plain pointer to the manager, so it is cleared before the manager is
        // destroyed.
        sel->manager = nullptr;
        manager.reset();
        ThreeRectsTest::TearDown();
    }
    bool LassoShown() { return WGT_IsVisible(manager->FindToolButton("LassoButton")->GetKitWidget()); }

    std::unique_ptr<AToolManager> manager;
};

TEST_F(SelectionToolsManagerTest, TheLassoIsHiddenOnDataLayersAndLeavesClicksToTheArrow) {
    EXPECT_EQ(manager->GetCurrentTool(), "ArrowTool");
    manager->SetEnabledTools("Data", sel);
    EXPECT_FALSE(LassoShown());
    manager->SetEnabledTools("Mesh", sel);
    EXPECT_TRUE(LassoShown());
    manager->SelectTool("LassoTool");
    ASSERT_EQ(manager->GetCurrentTool(), "LassoTool");
    // While the lasso is the current tool, only the drag goes to it; single and double clicks
    // resolve to the arrow.
    EXPECT_EQ(manager->GetTool(AToolManager::kClick)->GetRecord()->name, "ArrowTool");
    EXPECT_EQ(manager->GetTool(AToolManager::kDoubleClick)->GetRecord()->name, "ArrowTool");
    EXPECT_EQ(manager->GetTool(AToolManager::kDrag)->GetRecord()->name, "LassoTool");
}

}  // namespace
}  // namespace selection_test
