/*
 * Checks modal runs: WIN_ModalProcess handles events until a notify procedure ends the run with
 * WIN_ModalReturn or its window closes, and then returns a value. Input is queued before the run
 * starts, because the call does not come back to the test until the run is over. Procedures on the
 * OK buttons end the runs and, for nested ones, leave what they saw in gNest.
 */
#include "../KitFixture.h"

#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

using kittest::KitTest;
using kittest::Seen;

// Shared with the button procedures, which receive only an object and a code. innerValue starts at
// -1, a value that no run here returns, so an inner run that never happened would show.
struct Nest {
    kit::Window* outer = nullptr;
    kit::Window* inner = nullptr;
    int innerValue = -1;
    int depthInside = 0;
};
Nest gNest;

// The outer dialog's OK runs the inner dialog, then ends its own run.
std::intptr_t OuterOk(kit::Object* o, int code) {
    if (code != kit::kNfyPress) return o->DefaultNotify(code);
    // Blocks inside the outer run's press notification until InnerOk ends the inner run, and then
    // yields its 7.
    gNest.innerValue = WIN_ModalProcess(gNest.inner);
    WIN_ModalReturn(1);  // the outer run is the innermost again
    return 1;
}

// Reads the depth before ending the run, while it still counts this one, and names the window
// whose run is to end.
std::intptr_t InnerOk(kit::Object* o, int code) {
    if (code != kit::kNfyPress) return o->DefaultNotify(code);
    gNest.depthInside = WIN_GetModalDepth();
    WIN_ModalReturn(o->AsWidget()->GetWindow(), 7);
    return 1;
}

class ModalTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Seen().clear();
        gNest = {};
    }
};

TEST_F(ModalTest, NestedModalRunsEndInnermostFirstWithTheirValues) {
    gNest.outer = WIN_Load("TestMod", "dTest");
    gNest.inner = WIN_Load("TestMod", "dTest");
    WIN_Show(gNest.outer);
    WIN_Show(gNest.inner);
    WGT_SetNfyProc(PANEL_FindChild(gNest.outer, "Ok*TButton"), &OuterOk);
    WGT_SetNfyProc(PANEL_FindChild(gNest.inner, "Ok*TButton"), &InnerOk);
    kit::Widget* outerTitle = PANEL_FindChild(gNest.outer, "Title*TArea");
    WGT_SetNfyProc(outerTitle, &kittest::RecordingProc);
    WGT_SetNfyProc(gNest.inner, &kittest::RecordingProc);

    // The first click starts the inner run from within the outer one. The other events are by then
    // already queued and are taken by the inner run.
    kit::testing::Click(PANEL_FindChild(gNest.outer, "Ok*TButton"));
    kit::testing::Press(outerTitle);  // while the inner run is on: goes to the inner window
    kit::testing::Click(PANEL_FindChild(gNest.inner, "Ok*TButton"));

    EXPECT_EQ(WIN_ModalProcess(gNest.outer), 1);
    EXPECT_EQ(gNest.innerValue, 7);
    EXPECT_EQ(gNest.depthInside, 2);
    EXPECT_EQ(WIN_GetModalDepth(), 0);
    // The press aimed at the outer title is not lost: the inner window itself gets it, as the
    // single dTest:104 below. Only the inner dialog records under that name.
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), "Title*TArea:104"), 0);
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), "dTest:104"), 1);
}

// The pass procedure runs after every event of the run, the last one (the
// one that ends the run) included.
TEST_F(ModalTest, ThePassProcedureRunsAfterEveryEventOfTheRun) {
    kit::Window* w = WIN_Load("TestMod", "dTest");
    WIN_Show(w);
    WGT_SetNfyProc(PANEL_FindChild(w, "Ok*TButton"), &InnerOk);
    kit::Widget* title = PANEL_FindChild(w, "Title*TArea");
    kit::testing::Press(title);
    kit::testing::Release(title);
    kit::testing::Click(PANEL_FindChild(w, "Ok*TButton"));
    // Showing the window can queue events besides the input, so the number of passes is checked
    // against bounds and not an exact count.
    const std::size_t queued = kit::QueuedEventCount();
    ASSERT_GE(queued, 4u);
    std::size_t passes = 0;
    std::size_t left = 0;
    EXPECT_EQ(WIN_ModalProcess(w, [&] {
                  ++passes;
                  left = kit::QueuedEventCount();
              }),
              7);
    EXPECT_GE(passes, 3u) << "a pass for each of the three presses and releases before OK";
    EXPECT_LE(passes, queued);
    EXPECT_GE(left, 1u) << "the last pass came after OK's press, its release still queued";
}

TEST_F(ModalTest, ModelessWindowAnswersAtOnce) {
    kit::Window* w = WIN_Load("TestMod", "wOther");
    // Serves as a marker: had the call processed any event, this one would be gone from the queue.
    kit::testing::Quit();  // left alone: nothing is processed
    EXPECT_EQ(WIN_ModalProcess(w), 0);
    EXPECT_EQ(kit::QueuedEventCount(), 1u);
    EXPECT_FALSE(WIN_IsOpen(w));
}

// Ends the run without WIN_ModalReturn, so the result can only come from the closing.
std::intptr_t CloseOnPress(kit::Object* o, int code) {
    if (code == kit::kNfyPress) WIN_SelfTerminate(o->AsWidget()->GetWindow());
    return 0;
}

TEST_F(ModalTest, ClosingTheWindowEndsItsRunWithZero) {
    kit::Window* dlg = WIN_Load("TestMod", "dTest");
    kit::Widget* ok = PANEL_FindChild(dlg, "Ok*TButton");
    WGT_SetNfyProc(ok, &CloseOnPress);
    kit::testing::Click(ok);
    EXPECT_EQ(WIN_ModalProcess(dlg), 0);
    EXPECT_EQ(WIN_GetNumOpen(), 0);
}

TEST_F(ModalTest, ModalRunWithoutAnyInputFailsHeadlessInsteadOfHanging) {
    kit::Window* dlg = WIN_Load("TestMod", "dTest");
    EXPECT_THROW(WIN_ModalProcess(dlg), kit::NoInput);
    // The run is also taken off the modal stack when it ends by an exception.
    EXPECT_EQ(WIN_GetModalDepth(), 0);
}

TEST_F(ModalTest, MenuCommandsOfOtherWindowsWaitForTheModalRun) {
    kit::Window* main = WIN_Load("TestMod", "wMain");
    WIN_Show(main);
    kit::Window* dlg = WIN_Load("TestMod", "dTest");
    // Static so that the lambda can use them without captures. sChosen starts as true, so a false
    // afterwards must come from the refused command.
    static kit::Window* sMain = nullptr;
    static bool sChosen = true;
    sMain = main;
    WGT_SetNfyProc(PANEL_FindChild(dlg, "Ok*TButton"), [](kit::Object*, int code) -> std::intptr_t {
        if (code == kit::kNfyPress) {
            sChosen = kit::testing::ChooseMenu(sMain, 1510);
            WIN_ModalReturn(1);
        }
        return 0;
    });
    kit::testing::Click(PANEL_FindChild(dlg, "Ok*TButton"));
    EXPECT_EQ(WIN_ModalProcess(dlg), 1);
    EXPECT_FALSE(sChosen);
    // The same command is accepted once the run is over, so it was the modal run that held it
    // back.
    EXPECT_TRUE(kit::testing::ChooseMenu(main, 1510));
}

}  // namespace
