/*
 * Feeds posted input through the kit's event queue and checks who is told, in what order, and what
 * stays queued. Events are posted with kit::testing, then taken one at a time by EVENT_ProcessNext
 * or in a row by a track pass inside a notify procedure. Receivers are read from Seen(), a list of
 * "name:code" strings that grows until it is cleared, so an expected vector fixes both the widgets
 * and their order. Notify procedures are plain functions, so their results go to file-level
 * variables that a test resets before use. Time is the kit's clock, which the tests advance
 * themselves.
 */
#include "../KitFixture.h"

#include "kit/core/time.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

using kittest::At;
using kittest::Seen;

// The position keeps its default, so these events land where a plain Press of the same widget
// does.
kit::testing::Pointer Btn(int button, int mods) {
    kit::testing::Pointer p;
    p.button = button;
    p.mods = mods;
    return p;
}

// The base SetUp has to run first, because the children are looked up in the dialog it provides.
class EventTest : public kittest::ShownDialogTest {
protected:
    void SetUp() override {
        ShownDialogTest::SetUp();
        ok = PANEL_FindChild(dlg, "Spot*Wgt");
        field = PANEL_FindChild(dlg, "Name*TField");
    }
    // Points at Spot*Wgt, not at a button. A TButton follows its press to the release within one
    // dispatch, which would use up events that these tests want to take one by one.
    kit::Widget* ok = nullptr;
    kit::Widget* field = nullptr;
};

// Codes as they arrive here: 104 for a press, then 100, 101 and 102 for the first move onto the
// widget. The list is not cleared between steps, so each expectation repeats what came before.
TEST_F(EventTest, EachProcessNextDispatchesOneQueuedEvent) {
    WGT_SetNfyProc(ok, &kittest::RecordingProc);
    EXPECT_FALSE(EVENT_IsPending());
    kit::testing::Press(ok);
    kit::testing::Move(ok, At(3, 3));
    kit::testing::Release(ok);
    EXPECT_TRUE(EVENT_IsPending());
    EXPECT_EQ(kit::QueuedEventCount(), 3u);

    EVENT_ProcessNext();
    EXPECT_EQ(EVENT_GetType(), kit::kEvPress);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Spot*Wgt:104"}));
    EVENT_ProcessNext();
    EXPECT_EQ(EVENT_GetType(), kit::kEvMove);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Spot*Wgt:104", "Spot*Wgt:100", "Spot*Wgt:101",
                                                 "Spot*Wgt:102"}));
    EVENT_ProcessNext();
    EXPECT_EQ(EVENT_GetType(), kit::kEvRelease);
    EXPECT_EQ(Seen().size(), 4u);  // a release outside a track pass tells nobody
    EXPECT_FALSE(EVENT_IsPending());
}

// Every candidate level records, so a press that reached the wrong one would appear in the list.
// The press on the disabled button leaves no entry at all: it is not handed up to the dialog,
// whose single 104 comes from the last press.
TEST_F(EventTest, PressGoesToTheDeepestVisibleEnabledWidget) {
    kit::Widget* check = PANEL_FindChild(dlg, "Check*TButton");
    kit::Widget* inner = PANEL_FindChild(dlg, "Inner*Panel");
    kit::Widget* cancel = PANEL_FindChild(dlg, "Cancel*TButton");
    kit::Widget* deep = PANEL_FindChild(dlg, "Deep*TArea");
    for (kit::Widget* w : {check, inner, cancel, deep, static_cast<kit::Widget*>(dlg)})
        WGT_SetNfyProc(w, &kittest::RecordingProc);
    kit::testing::Press(check);
    kit::testing::Release(check);                // a button follows its press to the release
    kit::testing::Press(cancel);                 // disabled: takes no input
    kit::testing::Press(inner, At(200, 10));  // over the hidden panel: the panel itself
    kit::testing::Press(dlg, At(290, 5));    // no child there: the window
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Check*TButton:104", "Check*TButton:150",
                                                 "Inner*Panel:104", "dTest:104"}));
}

// expectedOnPress is the key bits plus the bit of the held button: 0x01 left, 0x02 middle, 0x04
// right. For LeftShift that is 0x08 + 0x01 = 0x09, for RightAlt 0x20 + 0x04 = 0x24, and for all
// three keys with the left button 0x38 + 0x01 = 0x39.
struct ModsCase {
    const char* name;
    int button;
    int keys;
    int expectedOnPress;
};

class ModifierWord : public EventTest, public testing::WithParamInterface<ModsCase> {};

TEST_P(ModifierWord, HoldsButtonsWhileDownAndTheKeys) {
    const ModsCase& c = GetParam();
    // The release carries the same keys as the press, so the button bit is the only thing that may
    // differ between the two readings.
    kit::testing::Press(ok, Btn(c.button, c.keys));
    kit::testing::Release(ok, Btn(c.button, c.keys));
    EVENT_ProcessNext();
    EXPECT_EQ(EVENT_KbUserGetMods(), c.expectedOnPress);
    EXPECT_EQ(EVENT_MouseUserGetButton(), c.button);
    EVENT_ProcessNext();
    EXPECT_EQ(EVENT_KbUserGetMods(), c.keys);  // the button is up again
    EXPECT_EQ(EVENT_KbGetMods(), c.keys);
}

// GoogleTest builds each test's name from the name field, so a new row needs a unique one made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ModifierWord,
    testing::Values(ModsCase{"Left", 1, 0, 0x01}, ModsCase{"Middle", 2, 0, 0x02}, ModsCase{"Right", 3, 0, 0x04},
                    ModsCase{"LeftShift", 1, kit::kModShift, 0x09}, ModsCase{"LeftControl", 1, kit::kModControl, 0x11},
                    ModsCase{"RightAlt", 3, kit::kModAlt, 0x24},
                    ModsCase{"AllKeys", 1, kit::kModShift | kit::kModControl | kit::kModAlt, 0x39}),
    [](const testing::TestParamInfo<ModsCase>& info) { return std::string(info.param.name); });

TEST_F(EventTest, TwoPressesCloseInTimeAndPlaceMakeADoubleClick) {
    kit::testing::Click(ok);
    kit::testing::Click(ok, At(38, 15));  // 3 pixels from the centre
    kit::testing::Click(ok);                            // a third press starts over
    std::vector<bool> doubles;
    // Three clicks queue six events; only the presses are asked, which gives the three answers
    // compared below.
    while (EVENT_IsPending()) {
        EVENT_ProcessNext();
        if (EVENT_GetType() == kit::kEvPress) doubles.push_back(EVENT_MouseUserIsClickDouble());
    }
    EXPECT_EQ(doubles, (std::vector<bool>{false, true, false}));

    kit::testing::Click(ok);
    kit::testing::Drain();
    kit::clock::Advance(kit::kDoubleClickMs + 1);  // too late
    kit::testing::Press(ok);
    EVENT_ProcessNext();
    EXPECT_FALSE(EVENT_MouseUserIsClickDouble());

    kit::testing::Click(ok, At(35 + 5, 12));  // in time, but 5 pixels away
    kit::testing::Drain();
    kit::testing::Click(ok, At(35, 12));
    EVENT_ProcessNext();
    EXPECT_FALSE(EVENT_MouseUserIsClickDouble());
}

// The time stamp is taken when the event is posted. Had it been taken at dispatch, it would read
// posted + 250.
TEST_F(EventTest, EventKeepsTheTimeItWasPosted) {
    const std::int64_t posted = kit::clock::Now();
    kit::testing::Key(field, kit::kKeyChar, 'x');
    kit::clock::Advance(250);
    EVENT_ProcessNext();
    EXPECT_EQ(EVENT_GetTime(EVENT_GetCurEvent()), posted);
    EXPECT_EQ(EVENT_GetType(), kit::kEvKey);
}

// A widget that follows its press with a track pass, as buttons and trackers do.
std::vector<int> gSteps;
// Runs the whole pass inside the press notification and notes the event type of each step. The
// last entry is -2 if a further EVENT_TrackDown still says the pass is over, and -1 if it came
// back to life.
std::intptr_t TrackingProc(kit::Object* o, int code) {
    if (code != kit::kNfyPress) return o->DefaultNotify(code);
    EVENT_TrackDownBegin(o->AsWidget());
    // Without this, queued moves could be merged into one step, and the test counts a step for
    // each.
    EVENT_CxtCurSetMouseMoveCmprsn(0);
    while (EVENT_TrackDown()) gSteps.push_back(EVENT_GetType());
    gSteps.push_back(EVENT_TrackDown() ? -1 : -2);  // stays ended
    EVENT_TrackDownEnd();
    return 1;
}

// Of the five queued events the press is dispatched, and the pass takes two moves and the release.
// The release is a step of its own; only the call after it returns false. The last move must not
// be touched, so the event location stays at (2, 2) and not (9, 9).
TEST_F(EventTest, TrackPassTakesOneStepPerPointerEventAndEndsOnRelease) {
    gSteps.clear();
    WGT_SetNfyProc(ok, &TrackingProc);
    kit::testing::Press(ok);
    kit::testing::Move(ok, At(1, 1));
    kit::testing::Move(ok, At(2, 2));
    kit::testing::Release(ok, At(2, 2));
    kit::testing::Move(ok, At(9, 9));  // after the pass
    EVENT_ProcessNext();                                // the press runs the whole pass
    EXPECT_EQ(gSteps, (std::vector<int>{kit::kEvMove, kit::kEvMove, kit::kEvRelease, -2}));
    EXPECT_EQ(kit::QueuedEventCount(), 1u);  // the later move is left for the main loop
    EXPECT_EQ(WGT_QueryUserEventLoc(ok), (kit::Point{2, 2}));
    EXPECT_FALSE(EVENT_IsTracking());
}

// Five moves are waiting, from (0, 0) to (4, 4). One dispatch uses them all up, reports the newest
// position and sends a single 102.
TEST_F(EventTest, QueuedMovesAreCompressedOutsideATrackPass) {
    WGT_SetNfyProc(ok, &kittest::RecordingProc);
    for (std::int16_t i = 0; i < 5; ++i) kit::testing::Move(ok, At(i, i));
    EVENT_ProcessNext();
    EXPECT_EQ(WGT_QueryUserEventLoc(ok), (kit::Point{4, 4}));
    EXPECT_FALSE(EVENT_IsPending());
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), "Spot*Wgt:102"), 1);
}

int gProcSteps = 0;
// Nonzero lets the pass go on. The first call counts to 1 and continues, the second counts to 2
// and ends it; the counter has to be set to 0 before the procedure is installed.
int StopAfterTwo() { return ++gProcSteps < 2; }

TEST_F(EventTest, TrackDownProcedureCanEndThePassAndIdleStepsComeWhileHeld) {
    // The press must be processed, not just queued: a pass that begins with no button down is over
    // at once.
    kit::testing::Press(ok);
    EVENT_ProcessNext();  // the button is down now
    EVENT_TrackDownBegin(ok);
    EVENT_CxtCurSetTrackDelay(100);
    const std::int64_t start = kit::clock::Now();
    // Nothing queued: idle steps come, one track delay apart.
    ASSERT_TRUE(EVENT_TrackDown());
    EXPECT_EQ(EVENT_GetType(), kit::kEvIdle);
    ASSERT_TRUE(EVENT_TrackDown());
    // Two idle steps at a delay of 100 ms have moved the clock by 200, without any real waiting.
    EXPECT_EQ(kit::clock::Now() - start, 200);
    gProcSteps = 0;
    EVENT_CxtCurSetTrackDownProc(&StopAfterTwo);
    kit::testing::Move(ok);
    EXPECT_TRUE(EVENT_TrackDown());
    EXPECT_FALSE(EVENT_TrackDown());  // the procedure said stop
    EVENT_TrackDownEnd();
}

// The mirror of a track-down pass: the move is one step, the press is the last one, and the call
// after it returns false. The second move is left in the queue.
TEST_F(EventTest, TrackUpPassEndsWithTheNextPress) {
    EVENT_TrackUpBegin(ok);
    kit::testing::Move(ok);
    kit::testing::Press(ok);
    kit::testing::Move(ok);
    EXPECT_TRUE(EVENT_TrackUp());
    EXPECT_TRUE(EVENT_TrackUp());
    EXPECT_EQ(EVENT_GetType(), kit::kEvPress);
    EXPECT_FALSE(EVENT_TrackUp());
    EVENT_TrackUpEnd();
    EXPECT_EQ(kit::QueuedEventCount(), 1u);
}

// The pass looks at the close request without taking it, so the main loop can still act on it
// after the pass has ended.
TEST_F(EventTest, CloseRequestEndsATrackPassAndStaysQueued) {
    kit::testing::Press(ok);
    EVENT_ProcessNext();
    EVENT_TrackDownBegin(ok);
    kit::Event close;
    close.type = kit::kEvClose;
    close.window = dlg;
    kit::PostEvent(close);
    EXPECT_FALSE(EVENT_TrackDown());
    EVENT_TrackDownEnd();
    EXPECT_EQ(kit::QueuedEventCount(), 1u);
}

// The events are aimed at the dialog, yet the focus widget hears them first and the dialog after
// it. A plain character is sent as 108 only. Escape goes to both as 106, and since neither marks
// it handled, to both again as 108.
TEST_F(EventTest, KeysGoToTheFocusNavigationKeysFirstAsNavigation) {
    // A widget without key handling of its own, so that every key goes on.
    kit::Widget* area = PANEL_FindChild(dlg, "Title*TArea");
    WGT_SetNfyProc(area, &kittest::RecordingProc);
    WGT_SetNfyProc(dlg, &kittest::RecordingProc);
    WGT_StealFocus(area);
    kit::testing::Type(dlg, "a");
    kit::testing::Key(dlg, kit::kKeyEscape);
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Title*TArea:108", "dTest:108", "Title*TArea:106", "dTest:106",
                                                "Title*TArea:108", "dTest:108"}));
    EXPECT_EQ(EVENT_KbUserGetCode(), kit::kKeyEscape);
}

// Marks only the navigation form (106) as handled. It returns without calling the default, so the
// field's own key handling cannot affect the result.
std::intptr_t HandlesNavigation(kit::Object* o, int code) {
    Seen().push_back(o->resName + ":" + std::to_string(code));
    if (code == kit::kNfyNavKey) WGT_KeyHandled(o->AsWidget());
    return 0;
}

// The down key stops at its 106: there is no 108 and the dialog hears nothing. The 'z' has no
// navigation form, so it arrives as 108 and goes on to the dialog.
TEST_F(EventTest, HandledKeyGoesNoFurther) {
    WGT_SetNfyProc(field, &HandlesNavigation);
    WGT_SetNfyProc(dlg, &kittest::RecordingProc);
    kit::testing::Key(field, kit::kKeyDown);
    kit::testing::Type(field, "z");
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Name*TField:106", "Name*TField:108", "dTest:108"}));
    EXPECT_EQ(EVENT_KbUserGetAsciiChar(), 'z');
}

std::vector<std::pair<std::int64_t, int>> gAlarms;
// The alarm's id is not an argument; it is read from the current notification while that is being
// delivered.
std::intptr_t AlarmProc(kit::Object* o, int code) {
    if (code == kit::kNfyAlarm) gAlarms.push_back({kit::clock::Now(), kit::CurrentNotify().alarmId});
    return o->DefaultNotify(code);
}

// An alarm is known by its widget and id. Alarm 0 is first due at t0 + 1000, but starting it again
// at t0 + 600 moves it to t0 + 1600. Alarm 7, started then with 100 ms, comes first at t0 + 700,
// and alarm 8 is stopped before it is due.
TEST_F(EventTest, AlarmsFireOnTheKitClockAndRestartReplacesThem) {
    gAlarms.clear();
    WGT_SetNfyProc(field, &AlarmProc);
    const std::int64_t t0 = kit::clock::Now();
    WGT_StartAlarm(field, 0, 1000);
    kit::testing::StepClock(600);
    WGT_StartAlarm(field, 0, 1000);  // restarted: due 1000 ms from now
    WGT_StartAlarm(field, 7, 100);
    WGT_StartAlarm(field, 8, 50);
    WGT_StopAlarm(field, 8);
    // Headless, waiting for input moves the clock to the next alarm.
    EVENT_ProcessNext();
    EVENT_ProcessNext();
    EXPECT_EQ(gAlarms, (std::vector<std::pair<std::int64_t, int>>{{t0 + 700, 7}, {t0 + 1600, 0}}));
    // This also shows that an alarm fires once: a repeating one would have given the wait
    // something to return.
    EXPECT_THROW(EVENT_ProcessNext(), kit::NoInput);  // nothing can come any more
}

TEST_F(EventTest, HeadlessWaitWithNothingToComeThrowsInsteadOfHanging) {
    EXPECT_THROW(EVENT_ProcessNext(), kit::NoInput);
    EVENT_TrackDownBegin(ok);  // no button is down: the pass is over at once
    EXPECT_FALSE(EVENT_TrackDown());
    EVENT_TrackDownEnd();
}

TEST_F(EventTest, PeekedKeyMarkedHandledReachesNobody) {
    WGT_SetNfyProc(dlg, &kittest::RecordingProc);
    kit::testing::Move(dlg);
    kit::testing::Key(dlg, kit::kKeyChar, 3, kit::kModControl);
    // Finds the key although a move is queued ahead of it; EVENT_PeekUserEvent below returns that
    // move instead.
    const kit::Event* key = EVENT_PeekKbEvent();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ch, 3);
    ASSERT_NE(EVENT_PeekUserEvent(), nullptr);
    EXPECT_EQ(EVENT_PeekUserEvent()->type, kit::kEvMove);
    // The call that follows names no event, so the key is peeked again to be the one it applies
    // to, after the peeks at the move. The key then leaves the queue and the move remains.
    EVENT_PeekKbEvent();
    EVENT_CxtCurSetKbEvHandled(1);
    EXPECT_EQ(kit::QueuedEventCount(), 1u);
    EXPECT_EQ(EVENT_PeekMouseEvent(), nullptr);  // a move is not a button event
}

TEST_F(EventTest, PointerLeavingAWidgetIsTold) {
    kit::Widget* title = PANEL_FindChild(dlg, "Title*TArea");
    WGT_SetNfyProc(ok, &kittest::RecordingProc);
    WGT_SetNfyProc(title, &kittest::RecordingProc);
    kit::testing::Move(ok);
    EVENT_ProcessNext();
    // Drops the entries of the arrival, so that the list starts with the leaving. The old widget
    // gets its 103 before the new one gets 100, 101 and 102.
    Seen().clear();
    kit::testing::Move(title);
    EVENT_ProcessNext();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Spot*Wgt:103", "Title*TArea:100", "Title*TArea:101",
                                                "Title*TArea:102"}));
}

TEST_F(EventTest, SeizedEventsGoToTheSeizingWidget) {
    kit::Widget* area = PANEL_FindChild(dlg, "Title*TArea");
    WGT_SetNfyProc(area, &kittest::RecordingProc);
    EVENT_SeizeEvents(area, 1, 1);
    kit::testing::Press(ok);
    kit::testing::Key(ok, kit::kKeyEscape);
    kit::testing::Drain();
    EVENT_ReleaseEvents();
    // Spot*Wgt has no recording procedure. What counts is that the seizing widget gets no second
    // 104 once the events are released.
    kit::testing::Press(ok);
    kit::testing::Drain();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Title*TArea:104", "Title*TArea:106", "Title*TArea:108"}));
}

TEST_F(EventTest, UpdateTellsTheShownWidgetsThatTheyWereDrawn) {
    WGT_SetNfyProc(dlg, &kittest::RecordingProc);
    WGT_SetNfyProc(ok, &kittest::RecordingProc);
    WGT_SetNfyProc(PANEL_FindChild(dlg, "Deep*TArea"), &kittest::RecordingProc);  // in a hidden panel
    WGT_Inval(ok, nullptr);
    WGT_Inval(ok, nullptr);  // one update per window
    EXPECT_EQ(kit::QueuedEventCount(), 1u);
    EVENT_Update();
    // The dialog comes before its child, and the widget in the hidden panel is not told.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"dTest:109", "Spot*Wgt:109"}));
}

// Invalidates itself on every draw, so the queue never runs empty. Code that loops until nothing
// is pending would not return.
std::intptr_t RedrawsForEver(kit::Object* o, int code) {
    if (code == kit::kNfyDraw) WGT_Inval(o->AsWidget(), nullptr);
    return 0;
}

TEST_F(EventTest, ProcessPendingTakesOnlyWhatIsQueuedNow) {
    WGT_SetNfyProc(ok, &RedrawsForEver);
    WGT_Inval(ok, nullptr);
    EVENT_ProcessPending();  // returns although every update queues the next
    EXPECT_EQ(kit::QueuedEventCount(), 1u);
}

// A press, a release and an alarm are outstanding when the window goes; none of them may reach the
// widget afterwards.
TEST_F(EventTest, EventsOfAClosedWindowAreDropped) {
    WGT_SetNfyProc(ok, &kittest::RecordingProc);
    kit::testing::Click(ok);
    WGT_StartAlarm(ok, 0, 10);
    WIN_SelfTerminate(dlg);
    EXPECT_EQ(kit::QueuedEventCount(), 0u);
    EXPECT_THROW(EVENT_ProcessNext(), kit::NoInput);  // no alarm is left either
    EXPECT_TRUE(Seen().empty());
}

TEST_F(EventTest, QuitRequestCallsTheMainLoopExitProcedure) {
    // Static because a lambda has to be without captures to serve as a plain function pointer. The
    // assignment below resets it, since a static is initialised only once per process.
    static int stops = 0;
    stops = 0;
    EVENT_SetMainLoopExitProc([] { ++stops; });
    kit::testing::Quit();
    EVENT_ProcessNext();
    EXPECT_EQ(stops, 1);
}

}  // namespace
