/*
 * Exercises windows loaded from the TestMod resources: loading, notification, closing, stacking,
 * child windows, frames, focus and disposal. Most tests load a window with WIN_Load, put a
 * recording procedure on the objects of interest, drive them, and compare the shared Seen() list,
 * whose entries read "resName:code". The order of the entries counts, since it states who is told
 * first. Seen() outlives a test, so the fixture empties it at the start and tests clear it again
 * to look at a single step. Closing a window and freeing its objects are separate steps, and the
 * last test covers the gap between them.
 */
#include "../KitFixture.h"

#include "kit/core/err.h"
#include "kit/events/event.h"
#include "kit/objects/WorkArea.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

using kittest::KitTest;
using kittest::Seen;

class WindowTest : public KitTest {
protected:
    // The base set-up has to come first; clearing Seen() after it also drops anything recorded
    // while the kit was being set up.
    void SetUp() override {
        KitTest::SetUp();
        Seen().clear();
    }
};

TEST_F(WindowTest, LoadedDialogHasItsNamedChildrenWithTheirResourceData) {
    kit::Window* dlg = WIN_Load("TestMod", "dTest");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(WGT_GetResName(dlg), "dTest");
    EXPECT_EQ(WIN_GetMode(dlg), 1);  // a dialog is modal
    EXPECT_EQ(WIN_GetLabel(dlg), "Test Dialog");
    EXPECT_EQ(WIN_QueryAbsFrame(dlg), (kit::Rect{100, 100, 300, 200}));
    EXPECT_EQ(PANEL_GetNumChildren(dlg), 7);

    kit::Widget* deep = PANEL_FindChild(dlg, "Deep*TArea");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(WGT_GetClassName(deep), "textarea");
    EXPECT_EQ(WGT_GetLabel(deep), "deep");
    EXPECT_EQ(WGT_GetResPath(deep), "TestMod.dTest.Deep*TArea");
    EXPECT_EQ(WGT_GetLibName(deep), "Test");
    EXPECT_EQ(WGT_GetWindow(deep), dlg);
    EXPECT_FALSE(WGT_IsVisible(PANEL_FindChild(dlg, "Deeper*Panel")));

    kit::Widget* check = PANEL_FindChild(dlg, "Check*TButton");
    EXPECT_EQ(WGT_GetValue(check), 1);
    EXPECT_EQ(WGT_GetStyle(check), 2u);
    EXPECT_EQ(WGT_GetResBox(check), (kit::Rect{10, 10, 100, 20}));
    EXPECT_FALSE(WGT_IsEnabled(PANEL_FindChild(dlg, "Cancel*TButton")));
    EXPECT_EQ(WGT_GetText(PANEL_FindChild(dlg, "Name*TField")), "initial");
    // The box is relative to the parent; absolute coordinates add the parents.
    kit::Point p{0, 0};
    WGT_ConvertWgtToAbs(check, p);
    EXPECT_EQ(p, (kit::Point{110, 180}));
    // Children in resource order, reachable by index.
    EXPECT_EQ(WGT_GetResName(PANEL_GetNthChild(dlg, 0)), "Title*TArea");
    // Seven children have the indexes 0 to 6, so 7 is the first one past the end; it answers null
    // rather than failing.
    EXPECT_EQ(PANEL_GetNthChild(dlg, 7), nullptr);
}

// A load that cannot give a window answers null instead of raising. The first two lines vary the
// resource name and the module name separately, using dTest and TestMod, which do load together in
// the other tests.
TEST_F(WindowTest, MissingOrNonWindowResourceLoadsNothing) {
    EXPECT_EQ(WIN_Load("TestMod", "nope"), nullptr);
    EXPECT_EQ(WIN_Load("NoModule", "dTest"), nullptr);
    EXPECT_EQ(WIN_Load("TestMod", "sText"), nullptr);
    EXPECT_EQ(WIN_Load("TestMod", "mbMain"), nullptr);
}

TEST_F(WindowTest, ClientFieldAndNotificationProcedureRoundTrip) {
    kit::Window* dlg = WIN_Load("TestMod", "dTest");
    kit::Widget* field = PANEL_FindChild(dlg, "Name*TField");
    int wrapper = 0;
    EXPECT_EQ(WGT_GetClientData(field), nullptr);
    WGT_SetClientData(field, &wrapper);
    EXPECT_EQ(WGT_GetClientData(field), &wrapper);

    // A freshly loaded widget already has a procedure. It must be fetched before it is replaced,
    // or there is nothing to put back.
    kit::NotifyProc previous = WGT_GetNfyProc(field);
    ASSERT_NE(previous, nullptr);
    WGT_SetNfyProc(field, &kittest::RecordingProc);
    EXPECT_EQ(WGT_GetNfyProc(field), &kittest::RecordingProc);
    WGT_Notify(field, 123);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Name*TField:123"}));
    WGT_SetNfyProc(field, previous);
    WGT_Notify(field, 124);
    // The size staying at 1 shows that 124 went to the restored procedure and no longer to the
    // recording one.
    EXPECT_EQ(Seen().size(), 1u);
}

// The previous procedure is the default handling: the program's procedure
// can refuse a close or pass it on.
std::intptr_t RefusingProc(kit::Object* object, int code) {
    // A nonzero answer to the close code refuses the close. All other codes go to the default
    // handling, so the window otherwise behaves as usual.
    Seen().push_back(object->resName + ":" + std::to_string(code));
    return code == kit::kNfyClose ? 1 : object->DefaultNotify(code);
}

// A notification procedure is a plain function with nowhere to keep the one it replaced, so that
// one is held here. It must be set before PassingProc is installed, because PassingProc calls it
// for every code.
kit::NotifyProc gPrevious = nullptr;
std::intptr_t PassingProc(kit::Object* object, int code) {
    Seen().push_back(object->resName + ":" + std::to_string(code));
    return gPrevious(object, code);
}

// Raises for the close code alone. The value -998 only has to be recognisable when the test reads
// it back from PendingError().
std::intptr_t FailingProc(kit::Object*, int code) {
    if (code == kit::kNfyClose) kit::Raise(3, -998, 0);
    return 0;
}

TEST_F(WindowTest, CloseHandlingCanRefuseOrPassOnToTheDefault) {
    kit::Window* a = WIN_Load("TestMod", "wMain");
    kit::Window* b = WIN_Load("TestMod", "wOther");
    kit::Window* c = WIN_Load("TestMod", "dTest");
    WIN_Show(a);
    WIN_Show(b);
    WIN_Show(c);

    WGT_SetNfyProc(a, &RefusingProc);
    // The status is 1 when the window closed and 0 when it was kept, whether by a refusal, as
    // here, or by an error, as for c below.
    EXPECT_EQ(WIN_TerminateGetStatus(a), 0);
    EXPECT_TRUE(WIN_IsOpen(a));
    EXPECT_EQ(Seen(), (std::vector<std::string>{"wMain:171"}));

    gPrevious = WGT_GetNfyProc(b);
    WGT_SetNfyProc(b, &PassingProc);
    EXPECT_EQ(WIN_TerminateGetStatus(b), 1);
    // The two left are a, which refused, and c, which has not been asked yet.
    EXPECT_EQ(WIN_GetNumOpen(), 2);

    // A close handling that raises an error keeps the window; the error stays pending.
    WGT_SetNfyProc(c, &FailingProc);
    EXPECT_EQ(WIN_TerminateGetStatus(c), 0);
    EXPECT_TRUE(WIN_IsOpen(c));
    EXPECT_TRUE(ERR_InError());
    EXPECT_EQ(kit::PendingError().code, -998);
}

TEST_F(WindowTest, InitTellsEveryObjectZeroParentsFirstAndMakesThemReady) {
    kit::Window* dlg = WIN_Load("TestMod", "dTest");
    kit::Widget* field = PANEL_FindChild(dlg, "Name*TField");
    kit::Widget* deep = PANEL_FindChild(dlg, "Deep*TArea");
    // Only these three objects record, so the list expected below leaves out the dialog's other
    // children, which are not watched here.
    for (kit::Object* o : {static_cast<kit::Object*>(dlg), static_cast<kit::Object*>(field),
                           static_cast<kit::Object*>(deep)})
        WGT_SetNfyProc(o, &kittest::RecordingProc);
    // Loading alone does not make an object ready; the flag appears with WIN_Init.
    EXPECT_EQ(WGT_GetFlags(field) & kit::kFlagReady, 0u);
    WIN_Init(dlg);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"dTest:0", "Name*TField:0", "Deep*TArea:0"}));
    EXPECT_NE(WGT_GetFlags(field) & kit::kFlagReady, 0u);
    WIN_Init(dlg);  // once only
    EXPECT_EQ(Seen().size(), 3u);
}

TEST_F(WindowTest, OpenWindowsStackAndTheActiveWindowIsToldOfChanges) {
    kit::Window* a = WIN_Load("TestMod", "wMain");
    kit::Window* b = WIN_Load("TestMod", "wOther");
    WGT_SetNfyProc(a, &kittest::RecordingProc);
    WGT_SetNfyProc(b, &kittest::RecordingProc);
    // Loading does not open a window; it counts as open from WIN_Show on.
    EXPECT_EQ(WIN_GetNumOpen(), 0);
    WIN_Show(a);
    WIN_Show(b);
    EXPECT_EQ(WIN_GetNthOpen(0), a);
    EXPECT_EQ(WIN_GetNthOpen(1), b);  // the topmost is last
    EXPECT_EQ(WIN_GetActiveWin(), b);
    EXPECT_NE(WGT_GetFlags(b) & kit::kFlagShown, 0u);

    // Showing the two windows was recorded as well, so the list is emptied to leave only what
    // WIN_PopToFront causes.
    Seen().clear();
    WIN_PopToFront(a);
    EXPECT_EQ(WIN_GetNthOpen(1), a);
    // The new window is activated before the old one hears that it is no
    // longer current, and becomes current last.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"wMain:117", "wOther:193", "wMain:118"}));

    // The window a is on top and active here, so minimising it hands activation to b, the other
    // open window.
    WIN_Minimize(a);
    EXPECT_EQ(WIN_GetActiveWin(), b);
    EXPECT_FALSE(WGT_IsShown(PANEL_FindChild(a, "Canvas*Wgt")));
    EXPECT_EQ(WIN_GetNumOpen(), 2);  // minimised windows stay open

    // Both windows still have the recording procedure, so the empty list below also shows that the
    // minimised a is told nothing when b closes.
    Seen().clear();
    WIN_SelfTerminate(b);
    EXPECT_EQ(WIN_GetNumOpen(), 1);
    EXPECT_EQ(WIN_GetActiveWin(), nullptr);  // the only open window is minimised
    EXPECT_EQ(Seen(), (std::vector<std::string>{}));  // a closed window hears nothing more
    // Showing a minimised window restores it, which makes it active and its children shown again.
    WIN_Show(a);
    EXPECT_EQ(WIN_GetActiveWin(), a);
    EXPECT_TRUE(WGT_IsShown(PANEL_FindChild(a, "Canvas*Wgt")));
}

TEST_F(WindowTest, ChildWindowsHideShowAndCloseWithTheirParent) {
    kit::Window* parent = WIN_Load("TestMod", "wMain");
    kit::Window* child = WIN_Load("TestMod", "wOther");
    // Once linked, the child follows the parent: the steps below only minimise, show and close the
    // parent, yet the child's state changes each time.
    WIN_AddChildWin(parent, child, 1);
    WIN_Show(parent);
    WIN_Show(child);
    WIN_Minimize(parent);
    EXPECT_TRUE(WIN_IsMinimized(child));
    WIN_Show(parent);
    EXPECT_FALSE(WIN_IsMinimized(child));
    WIN_SelfTerminate(parent);
    EXPECT_EQ(WIN_GetNumOpen(), 0);
    EXPECT_FALSE(WIN_IsOpen(child));
}

TEST_F(WindowTest, DefaultCloseHandlingClosesTheWindow) {
    kit::Window* w = WIN_Load("TestMod", "wOther");
    WIN_Show(w);
    // This goes through the event queue instead of calling a close function. PostEvent only queues
    // the request and Drain dispatches it; as no procedure was set, the default handling answers
    // it.
    kit::Event close;
    close.type = kit::kEvClose;
    close.window = w;
    kit::PostEvent(close);
    kit::testing::Drain();
    EXPECT_EQ(WIN_GetNumOpen(), 0);
}

TEST_F(WindowTest, CodeHandlerRunsInsteadOfTheProcedureForItsCodeOnly) {
    kit::Window* w = WIN_Load("TestMod", "wOther");
    WGT_SetNfyProc(w, &kittest::RecordingProc);
    // The handler's answer becomes the answer of WGT_Notify. The recording procedure gives 0, so 0
    // + 41 = 41 shows that both ran, and the list shows the handler was entered first.
    WIN_SetWgtNfyHandler(w, 150, [](kit::Object* o, int code) -> std::intptr_t {
        Seen().push_back("handler:" + std::to_string(code));
        return WGT_CallNfyProc(o, code) + 41;  // reaches the procedure itself
    });
    EXPECT_EQ(WGT_Notify(w, 150), 41);
    WGT_Notify(w, 151);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"handler:150", "wOther:150", "wOther:151"}));
    // A null handler removes the entry, and the code goes to the procedure again.
    WIN_SetWgtNfyHandler(w, 150, nullptr);
    WGT_Notify(w, 150);
    EXPECT_EQ(Seen().back(), "wOther:150");
}

TEST_F(WindowTest, FramesMoveAndResizeWithNotifications) {
    kit::Window* w = WIN_Load("TestMod", "wOther");
    WGT_SetNfyProc(w, &kittest::RecordingProc);
    WIN_ConfigureAbsFrame(w, 10, 20, 200, 200);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"wOther:110"}));
    // Only the position is taken from the box: 5, 6 is used and 999 x 999 is ignored, leaving 200
    // x 200.
    WIN_SetBox(w, {5, 6, 999, 999});  // keeps the size
    EXPECT_EQ(WIN_QueryAbsFrame(w), (kit::Rect{5, 6, 200, 200}));
    Seen().clear();
    // The position stays at 5, 6 and only the size changes, so 111 comes alone, without the 110
    // that the move above gave.
    WIN_ConfigureAbsFrame(w, 5, 6, 300, 100);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"wOther:111"}));
}

// The work area set here runs from x 4 to 4 + 1272 = 1276 and from y 50 to 50 + 970 = 1020. These
// edges are the numbers used in the expected frames below.
TEST_F(WindowTest, AFrameTheProgramGivesLiesWhollyInTheWorkArea) {
    // A desktop whose panel takes the top 30 rows of the 1280x1024 screen,
    // and whose window manager draws a border of 4 and a title bar of 20.
    kit::SetWorkAreaSource([] { return kit::Rect{4, 30 + 20, 1280 - 8, 1024 - 30 - 20 - 4}; });
    // The work area source is global, so it is reset by a destructor, which runs however the test
    // is left. Otherwise later tests would place their windows in this desktop.
    struct Restore {
        ~Restore() { kit::SetWorkAreaSource({}); }
    } restore;
    kit::Window* w = WIN_Load("TestMod", "wOther");
    struct Case {
        const char* what;
        kit::Rect asked;
        kit::Rect placed;
    };
    // A frame is moved, never shrunk. Past the right edge, x 1100 becomes 1276 - 260 = 1016. A
    // frame wider than the area cannot fit: 1276 - 1400 would be -124, so the left edge wins and x
    // is 4. The two axes are treated separately, which is why "wider than the work area" keeps its
    // y of 200.
    const Case cases[] = {
        {"inside", {300, 200, 260, 380}, {300, 200, 260, 380}},
        {"past the right edge", {1100, 260, 260, 380}, {1276 - 260, 260, 260, 380}},
        {"past the bottom", {300, 900, 260, 380}, {300, 1020 - 380, 260, 380}},
        {"under the panel", {300, 0, 260, 380}, {300, 50, 260, 380}},
        {"left of the screen", {-200, -100, 260, 380}, {4, 50, 260, 380}},
        {"wider than the work area", {100, 200, 1400, 380}, {4, 200, 1400, 380}},
        {"larger both ways", {300, 300, 1300, 1100}, {4, 50, 1300, 1100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WIN_ConfigureAbsFrame(w, c.asked.x, c.asked.y, c.asked.w, c.asked.h);
        EXPECT_EQ(WIN_QueryAbsFrame(w), c.placed);
    }
    // A move keeping the size keeps it whole too.
    WIN_ConfigureAbsFrame(w, 300, 200, 260, 380);
    // WIN_Configure takes a position only. The kept width of 260 still counts, so x 1200 is pulled
    // back to 1016 while y 100 already fits.
    WIN_Configure(w, 1200, 100);
    EXPECT_EQ(WIN_QueryAbsFrame(w), (kit::Rect{1276 - 260, 100, 260, 380}));
    // Without a display's answer the work area is the backend's screen.
    kit::SetWorkAreaSource({});
    EXPECT_EQ(kit::WorkArea(), (kit::Rect{0, 0, 1280, 1024}));
    // With the whole screen as work area the limits are 0 and 1280: x becomes 1020 and y rises
    // from -20 to 0.
    WIN_ConfigureAbsFrame(w, 1100, -20, 260, 380);
    EXPECT_EQ(WIN_QueryAbsFrame(w), (kit::Rect{1280 - 260, 0, 260, 380}));
}

TEST_F(WindowTest, StatusLineAndLabelsAreKept) {
    kit::Window* w = WIN_Load("TestMod", "wMain");
    EXPECT_TRUE(WIN_QueryCustomFrameInfo(w).hasStatus);
    EXPECT_FALSE(WIN_QueryCustomFrameInfo(WIN_Load("TestMod", "wOther")).hasStatus);
    WIN_SetStatusStr(w, "help");
    EXPECT_EQ(WIN_GetStatusStr(w), "help");
    WIN_SetLabel(w, "Velmo - a");
    // The icon label is set second, so the check on the window label below shows that the two are
    // kept apart.
    WIN_SetIconLabel(w, "a");
    EXPECT_EQ(WIN_GetLabel(w), "Velmo - a");
    EXPECT_EQ(WIN_GetIconLabel(w), "a");
}

TEST_F(WindowTest, PanelTakesAParentlessWidgetAndReadyWindowsTellItZero) {
    kit::Window* w = WIN_Load("TestMod", "wMain");
    WIN_Show(w);
    kit::Widget* extra = WGT_Create();
    extra->resName = "Extra";
    WGT_SetNfyProc(extra, &kittest::RecordingProc);
    // Clearing the flags leaves the widget not ready. Added to a window that is already shown, it
    // is then told 0 at once, without a further WIN_Init.
    extra->flags = 0;
    PANEL_AddWgt(w, extra);
    EXPECT_EQ(WGT_GetParent(extra), w);
    EXPECT_EQ(PANEL_FindChild(w, "Extra"), extra);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Extra:0"}));
    PANEL_AddWgt(w, extra);  // already held: nothing happens
    EXPECT_EQ(PANEL_GetNumChildren(w), 2);
}

TEST_F(WindowTest, HiddenWidgetLosesTheFocusAndFocusGainIsNotified) {
    kit::Window* dlg = WIN_Load("TestMod", "dTest");
    WIN_Show(dlg);
    kit::Widget* field = PANEL_FindChild(dlg, "Name*TField");
    // The procedure is set after WIN_Show, so that nothing sent while the window opens reaches the
    // list and 114 stands alone.
    WGT_SetNfyProc(field, &kittest::RecordingProc);
    WGT_GainFocus(field);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Name*TField:114"}));
    EXPECT_TRUE(WGT_HasFocus(field, 1));
    WGT_SetInvisible(field);
    EXPECT_FALSE(WGT_HasFocus(field, 0));
}

TEST_F(WindowTest, ClosedWindowObjectsStayValidUntilEventsAreProcessed) {
    // The count covers all live objects of the kit, so the test compares against a starting value
    // rather than zero.
    const std::size_t before = kit::LiveObjectCount();
    kit::Window* w = WIN_Load("TestMod", "dTest");
    EXPECT_GT(kit::LiveObjectCount(), before);
    WIN_Show(w);
    WIN_SelfTerminate(w);
    // A wrapper deleted after the close may still look at its widget.
    EXPECT_EQ(WGT_GetResName(PANEL_FindChild(w, "Ok*TButton")), "Ok*TButton");
    // Something has to be queued, because EVENT_ProcessNext raises NoInput when it runs headless
    // with nothing to do.
    kit::testing::Quit();
    EVENT_ProcessNext();  // frees what was closed
    EXPECT_EQ(kit::LiveObjectCount(), before);
}

}  // namespace
