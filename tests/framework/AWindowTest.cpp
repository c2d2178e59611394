/*
 * Opens windows from resources of a test module and checks where they stand, how they pass on
 * clicks, keys and commands, how they fill in their texts and what they leave behind when closed.
 * A test makes a wrapper with Load, opens it to get its kit window, shows it where activation
 * matters, and then drives the kit side with simulated input or calls the wrapper directly.
 * Simulated input is queued, so the tests drain the queue before they look at a result. Windows
 * share global state with the code under test: the current window, the menu manager and the break
 * flags. A document given to Load is the window's next command handler and has to outlive the
 * window.
 */
#include "framework/AWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "framework/AMenuManager.h"
#include "kit/events/event.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/tbut.h"
#include "kit/widgets/ted.h"
#include "kit/testing/testing.h"

namespace {

using windows_test::kModule;
using windows_test::RecordingDocument;
using Log = std::vector<std::string>;

// A wrapper that reports every press to its window as a click, the way the
// button wrappers report their activation.
class ClickProbe : public AOIWidget {
public:
    // The base class handles the code first and its answer is kept in a local. After ChildNotify
    // nothing of this object is read, so a handler called from there may close the window that
    // holds the probe.
    std::intptr_t Notify(int code) override {
        const std::intptr_t answer = AOIWidget::Notify(code);
        if (code == kit::kNfyPress) ChildNotify(GetName(), this, code, kChildClick);
        return answer;
    }
};
// Ties the class name in a resource, the part after the star in "Probe*ClickProbe", to this
// wrapper. As a namespace-scope object it registers before main runs the tests, and so before a
// window that holds a probe is loaded.
const AWidgetClassRegistrar gRegisterProbe("ClickProbe", &CreateWidgetWrapper<ClickProbe>);

// A dependent that records the change codes it hears.
class Listener : public AObject {
public:
    // Keeps the change code alone, in order of arrival, so a test can compare the whole sequence
    // and notice a change sent twice.
    void Update(std::int32_t what, AObject*, AChangeData) override { heard.push_back(what); }
    std::vector<std::int32_t> heard;
};

// Adds Load to the shared fixture; Kit and Click, used below to reach a child by name, come from
// the base.
class AWindowTest : public windows_test::WindowsTest {
protected:
    // Makes the wrapper but does not open it. The caller ends its life, with Close(0) after
    // opening or with delete if it was not opened.
    AWindow* Load(const std::string& name, ACommandHandler* next = nullptr, AWindow* parent = nullptr) {
        return new AWindow(next, parent, 0, kModule, name);
    }
};

// ---- frames

struct FrameCase {
    // The saved frame is set before opening; the opened one is what the kit window and the wrapper
    // must both report afterwards.
    const char* what;
    AWindowFrame saved;
    AWindowFrame opened;
};

// A frame is first cut to the screen's size and then moved back inside. On 800 by 600, a window at
// x 700 and 200 wide would end at 900, so it moves to 800 - 200 = 600; one at y 550 and 100 high
// moves to 500. A negative position becomes 0.
TEST_F(AWindowTest, SavedFramesAreKeptOnTheScreen) {
    kit::InstallBackend(std::make_unique<windows_test::SizedScreen>(800, 600));
    const FrameCase cases[] = {
        {"larger than the screen", {10, 10, 900, 700}, {0, 0, 800, 600}},
        {"wholly left of the screen", {-500, 50, 200, 100}, {0, 50, 200, 100}},
        {"wholly above the screen", {50, -300, 200, 100}, {50, 0, 200, 100}},
        {"over the right edge", {700, 50, 200, 100}, {600, 50, 200, 100}},
        {"over the bottom edge", {50, 550, 200, 100}, {50, 500, 200, 100}},
        {"on the screen", {30, 40, 200, 100}, {30, 40, 200, 100}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        AWindow* window = Load("wPlain");
        // The frame has to be set before OpenWindow, which is the step that fits it to the screen.
        window->SetFrame(c.saved.x, c.saved.y, c.saved.width, c.saved.height);
        window->OpenWindow();
        const kit::Rect frame = WIN_QueryAbsFrame(window->GetKitWindow());
        EXPECT_EQ((AWindowFrame{frame.x, frame.y, frame.w, frame.h}), c.opened);
        // The wrapper must remember the corrected frame, not the one it was given, or the position
        // off the screen would be saved again.
        EXPECT_EQ(window->SavedFrame(), c.opened);
        window->Close(0);
    }
}

// With no frame set, a window without a parent goes to the middle: (800 - 300) / 2 = 250 across
// and (600 - 220) / 2 = 190 down.
TEST_F(AWindowTest, WindowsWithoutSavedFrameAreCentredOrPlacedBesideTheirParent) {
    kit::InstallBackend(std::make_unique<windows_test::SizedScreen>(800, 600));
    AWindow* parent = Load("wPlain");
    parent->OpenWindow();
    kit::Rect frame = WIN_QueryAbsFrame(parent->GetKitWindow());
    // The frame holds the menu bar above the 200 rows of the resource box.
    EXPECT_EQ(frame, (kit::Rect{250, 190, 300, 220})) << "centred, size kept";

    // Beside the parent, centred on it vertically: at its right where there
    // is room, else at its left, else over its right part at the screen's
    // edge; whole on the screen in every case.
    const struct {
        // The child is 120 by 80, so beside a parent at y 80 and 200 high its top is 80 + (200 -
        // 80) / 2 = 140. In the first case it starts at the parent's right edge, 100 + 300 = 400.
        // In the second that edge is the screen's, so it ends at the parent's left edge: 500 - 120
        // = 380. In the third neither side has 120 pixels, and it is set against the screen's edge
        // at 800 - 120 = 680.
        const char* what;
        kit::Rect parent;
        kit::Rect child;
    } cases[] = {
        {"room at the right", {100, 80, 300, 200}, {400, 140, 120, 80}},
        {"room only at the left", {500, 80, 300, 200}, {380, 140, 120, 80}},
        {"room at neither side", {60, 80, 700, 200}, {680, 140, 120, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves the kit window directly. The child's place must come from where the parent stands
        // now, not from where it was opened.
        WIN_ConfigureAbsFrame(parent->GetKitWindow(), c.parent.x, c.parent.y, c.parent.w, c.parent.h);
        AWindow* child = Load("wChild", nullptr, parent);
        EXPECT_EQ(child->IsChildWindow(), 1);
        EXPECT_EQ(child->GetParentWindow(), parent);
        child->OpenWindow();
        EXPECT_EQ(WIN_QueryAbsFrame(child->GetKitWindow()), c.child);
        // Closing the child before the next round leaves its place free; a second child of the
        // same kind would step aside.
        child->Close(0);
    }
    parent->Close(0);
}

// A second window of a kind, beside the same parent, steps down and right
// by a title bar's height instead of hiding the first; a third steps again.
TEST_F(AWindowTest, ASecondWindowOfAKindStepsClearOfTheFirst) {
    // The expected frames depend on this screen size, since the parent is centred on it and the
    // children take their place from the parent.
    kit::InstallBackend(std::make_unique<windows_test::SizedScreen>(800, 600));
    AWindow* parent = Load("wPlain");
    parent->OpenWindow();
    std::vector<AWindow*> children;
    std::vector<kit::Rect> frames;
    for (int i = 0; i < 3; ++i) {
        children.push_back(Load("wChild", nullptr, parent));
        children.back()->OpenWindow();
        children.back()->Show();
        frames.push_back(WIN_QueryAbsFrame(children.back()->GetKitWindow()));
    }
    // Right of the parent at (250, 190, 300, 220), centred on it.
    EXPECT_EQ(frames[0], (kit::Rect{550, 260, 120, 80}));
    // One step is 24 pixels in both directions: 550 + 24 = 574 and 260 + 24 = 284.
    EXPECT_EQ(frames[1], (kit::Rect{574, 284, 120, 80}));
    EXPECT_EQ(frames[2], (kit::Rect{598, 308, 120, 80}));
    // Another kind takes its own place.
    AWindow* other = Load("wOther", nullptr, parent);
    // At 100 high it is centred at 190 + (220 - 100) / 2 = 250. Its x is 550 again although three
    // windows already stand there, because steps are counted for one kind at a time.
    other->OpenWindow();
    EXPECT_EQ(WIN_QueryAbsFrame(other->GetKitWindow()), (kit::Rect{550, 250, 200, 100}));
    other->Close(0);
    // The children go before the parent they were opened beside.
    for (AWindow* child : children) child->Close(0);
    parent->Close(0);
}

// A window that a person may resize is never opened larger than the screen
// (a large window at twice the scale on a small screen): it is made to fit,
// its smallest size giving way, and its children follow its edges.
TEST_F(AWindowTest, AResizableWindowLargerThanTheScreenIsMadeToFit) {
    kit::InstallBackend(std::make_unique<windows_test::SizedScreen>(800, 600));
    AWindow* window = Load("wLarge");
    window->OpenWindow();
    const kit::Rect frame = WIN_QueryAbsFrame(window->GetKitWindow());
    EXPECT_EQ(frame, (kit::Rect{0, 0, 800, 600}));
    // The child is looked up in the kit's panel, not through the wrapper, because its box is what
    // has to follow the new size.
    kit::Widget* child = PANEL_FindChild(window->GetKitWindow(), "Corner");
    ASSERT_NE(child, nullptr);
    const kit::Rect corner = WGT_GetBox(child);
    // The child's right edge must lie on the window's right edge at the reduced width, 800. If the
    // children kept the positions from the resource, the corner would lie outside the window.
    EXPECT_EQ(corner.x + corner.w, frame.w);
    window->Close(0);
}

// While maximised, a window reports a smaller frame centred in the one it has: 800 * 7 / 8 = 700
// and 600 * 7 / 8 = 525. The margins are (800 - 700) / 2 = 50 and (600 - 525) / 2 = 37, the half
// pixel being dropped.
TEST_F(AWindowTest, AMaximisedWindowReportsSevenEighthsOfItsFrame) {
    AWindow* window = Load("wPlain");
    window->OpenWindow();
    WIN_ConfigureAbsFrame(window->GetKitWindow(), 0, 0, 800, 600);
    WIN_SetMaximized(window->GetKitWindow(), true);
    EXPECT_EQ(window->GetFrame(), (AWindowFrame{50, 37, 700, 525}));
    EXPECT_EQ(window->SavedFrame(), (AWindowFrame{50, 37, 700, 525}));
    // The reduction depends on the maximised state alone; once that is cleared, the same kit frame
    // is reported as it is.
    WIN_SetMaximized(window->GetKitWindow(), false);
    EXPECT_EQ(window->GetFrame(), (AWindowFrame{0, 0, 800, 600}));
    window->Close(0);
}

// A modeless window must not start a modal loop. The call would otherwise wait here for input that
// no one supplies, so both the answer 0 and the modal depth 0 matter.
TEST_F(AWindowTest, RunModalOfAModelessWindowAnswersAtOnce) {
    AWindow* window = Load("wPlain");
    window->OpenWindow();
    window->Show();
    EXPECT_EQ(window->RunModal(), 0);
    EXPECT_EQ(WIN_GetModalDepth(), 0);
    window->Close(0);
}

// ---- child handlers

TEST_F(AWindowTest, HandlersOfOneNameRunNewestFirstByKind) {
    AWindow* window = Load("wPlain");
    window->OpenWindow();
    window->Show();
    Log log;
    // The last argument is a mask of the notification kinds a handler takes. This one takes single
    // clicks, the next one single and double clicks, so the log shows which masks matched and in
    // what order.
    window->SetChildHandler("Probe*ClickProbe", window, [&](AOIWidget*, std::intptr_t) { log.push_back("click"); },
                            AOIWidget::kChildClick);
    window->SetChildHandler("Probe*ClickProbe", window,
                            [&](AOIWidget*, std::intptr_t) { log.push_back("click or double"); },
                            AOIWidget::kChildClick | AOIWidget::kChildDoubleClick);
    kit::Widget* probe = Kit(window, "Probe*ClickProbe");

    // A kind no handler takes, and a name without handlers, call nothing.
    AOIWidget* wrapper = window->FindChild("Probe*ClickProbe");
    // The kind asked for is in neither mask, so both handlers are passed over and the answer is 0.
    EXPECT_EQ(window->ChildNotify("Probe*ClickProbe", wrapper, 0, AOIWidget::kChildAsk), 0);
    // Handlers are found by the name given in the call. The wrapper passed along is the probe's,
    // but that does not bring the probe's handlers in.
    EXPECT_EQ(window->ChildNotify("Note*TArea", wrapper, 0, AOIWidget::kChildClick), 0);
    EXPECT_TRUE(log.empty());

    kit::testing::Press(probe);
    kit::testing::Drain();
    // Both masks accept a single click; the handler set last runs first.
    EXPECT_EQ(log, (Log{"click or double", "click"}));

    log.clear();
    kit::testing::Pointer twice;
    // The probe still reports kChildClick, yet the handler that takes single clicks alone must
    // stay silent: a press marked as double is delivered as the double-click kind.
    twice.doubleClick = true;
    kit::testing::Press(probe, twice);
    kit::testing::Drain();
    EXPECT_EQ(log, (Log{"click or double"}));
    window->Close(0);
}

// The newest handler runs first and closes the window, so the older one must not be called for the
// same click. The loop over handlers has to notice that its window has gone. The test itself does
// not touch the window again.
TEST_F(AWindowTest, AHandlerThatClosesTheWindowEndsTheCalls) {
    AWindow* window = Load("wPlain");
    window->OpenWindow();
    Log log;
    window->SetChildHandler("Count*TButton", window, [&](AOIWidget*, std::intptr_t) { log.push_back("older"); },
                            AOIWidget::kChildClick);
    window->SetChildHandler("Count*TButton", window,
                            [&](AOIWidget*, std::intptr_t) {
                                log.push_back("closes");
                                window->Close(0);
                            },
                            AOIWidget::kChildClick);
    // The click still counts as handled, with the answer 1, although the window was closed while
    // it was being delivered.
    EXPECT_EQ(Click(window, "Count*TButton"), 1);
    EXPECT_EQ(log, (Log{"closes"}));
}

TEST_F(AWindowTest, AToggleButtonShowsAndHidesItsLinkedChild) {
    AWindow* window = Load("wPlain");
    window->OpenWindow();
    window->LinkVisibilityToButton("More*Panel", "Toggle*TButton");
    kit::Widget* more = Kit(window, "More*Panel");
    // Starting with 0 hides the panel, 1 shows it and 0 hides it again, so both directions of the
    // change are seen.
    for (int selected : {0, 1, 0}) {
        // Setting the state does not report a click, so the click follows. The link reads the
        // button's state at that moment and gives the panel the same visibility.
        TBUT_SetSelected(Kit(window, "Toggle*TButton"), selected);
        Click(window, "Toggle*TButton");
        EXPECT_EQ(WGT_IsVisible(more), selected != 0);
    }
    window->Close(0);
}

// ---- keys

struct BreakCase {
    // The two flags are copied into the globals before the key is sent; the last two members say
    // whether an abort is requested and whether the key goes on to the document.
    const char* what;
    int breakAllowed;
    int commandRunning;
    int character;
    int modifiers;
    int aborts;
    bool documentSeesKey;
};

// With breaking allowed, Ctrl+C is taken by the window whether or not a command runs; a running
// command decides only if an abort is requested. With breaking not allowed, the same key passes
// through to the document.
TEST_F(AWindowTest, CtrlCBreaksARunningCommandOnlyWhileBreakingIsAllowed) {
    const BreakCase cases[] = {
        {"control character 3", 1, 1, 3, kit::kModControl, 1, false},
        {"the letter c with Control", 1, 1, 'c', kit::kModControl, 1, false},
        {"no command running: swallowed", 1, 0, 3, kit::kModControl, 0, false},
        {"breaking not allowed: an ordinary key", 0, 1, 3, kit::kModControl, 0, true},
        {"c without Control", 1, 1, 'c', 0, 0, true},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case starts with an empty log. It is declared before the window
        // is made and the window is closed within the round, so the window's next handler stays
        // valid.
        RecordingDocument document;
        AWindow* window = Load("wPlain", &document);
        window->OpenWindow();
        window->Show();
        gBreakAllowed = c.breakAllowed;
        gCommandRunning = c.commandRunning;
        // Cleared before each key, or the 1 left by an earlier case would be taken for the result
        // of this one.
        gAbortRequested = 0;
        kit::testing::Key(window->GetKitWindow(), kit::kKeyChar, c.character, c.modifiers);
        kit::testing::Drain();
        EXPECT_EQ(gAbortRequested, c.aborts);
        // An empty log means the window swallowed the key.
        EXPECT_EQ(!document.log.empty(), c.documentSeesKey);
        window->Close(0);
    }
}

// A logged key reads character, key, modifiers. The letter x is character 120 without modifiers
// and arrives once; the arrow has character 0 and arrives twice, with the same numbers both times.
TEST_F(AWindowTest, KeysNobodyHandledReachTheDocument) {
    RecordingDocument document;
    AWindow* window = Load("wPlain", &document);
    window->OpenWindow();
    window->Show();
    kit::testing::Key(window->GetKitWindow(), kit::kKeyChar, 'x', 0);
    kit::testing::Key(window->GetKitWindow(), kit::kKeyUp, 0, kit::kModControl);
    kit::testing::Drain();
    // The arrow comes as a navigation key first, then as a key.
    EXPECT_EQ(document.log, (Log{"key 120 1 0", "key 0 21 16", "key 0 21 16"}));
    window->Close(0);
}

// ---- placeholders

struct ReplaceCase {
    // The value at index 0 stands for @1 and the one at index 3 for @4.
    const char* text;
    std::string values[4];
    const char* result;
};

// The placeholders are handled in order, @1 first, and inserted text is not searched again for the
// same one, so a value "@1@1" ends instead of growing. Later placeholders are still found in
// inserted text: "@2 @1" with "@2" and "x" becomes "@2 @2" and then "x x".
TEST(ReplacePlaceholders, ReplacesEachPlaceholderEverywhereAndEnds) {
    const ReplaceCase cases[] = {
        {"@1 of @2", {"3", "7", "", ""}, "3 of 7"},
        {"@1, @1 and @4", {"a", "", "", "d"}, "a, a and d"},
        {"no placeholder", {"a", "b", "c", "d"}, "no placeholder"},
        {"@1!", {"@1@1", "", "", ""}, "@1@1!"},
        {"@1", {"[@2]", "two", "", ""}, "[two]"},
        {"@2 @1", {"@2", "x", "", ""}, "x x"},
    };
    for (const ReplaceCase& c : cases) EXPECT_EQ(ReplacePlaceholders(c.text, c.values), c.result) << c.text;
}

// Areas and buttons keep the text they had at first, and a later call starts from that. If it
// started from the text on display, "3 of 7" would have no placeholder left and could not become
// "4 of 7".
TEST_F(AWindowTest, PlaceholdersRestartFromTheFirstTextOfAreasAndButtons) {
    AWindow* window = Load("wPlain");
    window->OpenWindow();
    window->SubstitutePlaceholders("3", "7", "x", "");
    EXPECT_EQ(TBUT_GetLabel(Kit(window, "Count*TButton")), "3 of 7");
    EXPECT_EQ(TAREA_GetLabel(Kit(window, "Note*TArea")), "3 of 7");
    // This text takes the third value, so a child other than the two counters is reached as well.
    EXPECT_EQ(TAREA_GetLabel(Kit(window, "Inner*TArea")), "Inner x");
    // A field is filled in by the first call, but no first text is kept for it. The second call
    // therefore finds nothing to replace there.
    EXPECT_EQ(TED_GetStr(Kit(window, "Entry*TField")), "3 of 7");

    window->SubstitutePlaceholders("4", "7", "y", "");
    EXPECT_EQ(TBUT_GetLabel(Kit(window, "Count*TButton")), "4 of 7");
    EXPECT_EQ(TAREA_GetLabel(Kit(window, "Note*TArea")), "4 of 7");
    EXPECT_EQ(TAREA_GetLabel(Kit(window, "Inner*TArea")), "Inner y");
    EXPECT_EQ(TED_GetStr(Kit(window, "Entry*TField")), "3 of 7") << "a field keeps what it was given";

    window->SubstitutePlaceholders("@1", "7", "", "");
    // A value that is itself a placeholder stays in the label as it stands.
    EXPECT_EQ(TBUT_GetLabel(Kit(window, "Count*TButton")), "@1 of 7");
    window->Close(0);
}

// With a document as next handler the substitution goes through the document. It too restarts from
// the first texts, but it passes over fields, so the entry still shows its placeholders after two
// calls.
TEST_F(AWindowTest, TheDocumentSubstitutesInTheAreasAndButtonsOfItsWindows) {
    RecordingDocument document;
    AWindow* window = Load("wPlain", &document);
    window->OpenWindow();
    window->SubstitutePlaceholders("3", "7", "", "");
    window->SubstitutePlaceholders("4", "7", "", "");
    EXPECT_EQ(TBUT_GetLabel(Kit(window, "Count*TButton")), "4 of 7");
    EXPECT_EQ(TAREA_GetLabel(Kit(window, "Note*TArea")), "4 of 7");
    EXPECT_EQ(TED_GetStr(Kit(window, "Entry*TField")), "@1 of @2") << "the document leaves fields alone";
    window->Close(0);
}

// ---- children of windows with a document

TEST_F(AWindowTest, ChildrenOfADeletedWindowLeaveTheDocumentsNames) {
    // Declared before the windows, because their children enter its table of names and must be
    // able to leave it again.
    RecordingDocument document;
    AWindow* plain = Load("wPlain", &document);
    // Both windows have a child called "Note*TArea". The one loaded later takes over the name in
    // the shared table.
    AWindow* other = Load("wOther", &document);
    AOIWidget* otherNote = other->FindChild("Note*TArea");
    ASSERT_NE(otherNote, nullptr);
    EXPECT_EQ(plain->FindChild("Note*TArea"), otherNote) << "one set of names for all windows of a document";
    EXPECT_EQ(plain->HasChild("Note*TArea"), 0) << "the window's own map is empty";
    EXPECT_NE(document.FindNamedWindow("Count*TButton"), nullptr);

    // Neither window was opened, so they are deleted and not closed.
    delete plain;
    EXPECT_EQ(document.FindNamedWindow("Count*TButton"), nullptr);
    EXPECT_EQ(document.FindNamedWindow("Inner*TArea"), nullptr);
    // Removing by name alone would also drop the other window's child here. An entry may go only
    // if it still points to the child that is being deleted.
    EXPECT_EQ(document.FindNamedWindow("Note*TArea"), otherNote) << "the other window's child stays";

    delete other;
    EXPECT_EQ(document.HasNamedWindow("Note*TArea"), 0);
}

// ---- menus, activation and closing

TEST_F(AWindowTest, AnActiveWindowLendsItsMenuBarUntilItCloses) {
    // The document's name becomes the title of a window that has it as next handler.
    RecordingDocument document("Project");
    AWindow* window = Load("wPlain", &document);
    window->OpenWindow();
    EXPECT_EQ(WIN_GetLabel(window->GetKitWindow()), "Project");
    window->Show();
    // Showing the window makes it current and hands its bar to the menu manager, together with the
    // document as owner of the commands.
    EXPECT_EQ(gMenuManager->GetMenuBar(), WIN_GetMenuBar(window->GetKitWindow()));
    EXPECT_EQ(gMenuManager->GetOwner(), &document);
    EXPECT_EQ(gMenuManager->GetWindow(), window);
    EXPECT_EQ(window->OwnsActiveMenuBar(), 1);
    EXPECT_EQ(gCurrentWindow, window);

    Listener listener;
    window->AddDependent(&listener);
    document.AddWindow(window);
    // Taken before Close, since the wrapper cannot be asked for it afterwards.
    kit::Window* kitWindow = window->GetKitWindow();
    window->Close(0);
    // The dependent hears one change, the closing one, and nothing besides it.
    EXPECT_EQ(listener.heard, (std::vector<std::int32_t>{AWindow::kClosingChange}));
    EXPECT_EQ(document.CountWindows(), 0);
    EXPECT_FALSE(WIN_IsOpen(kitWindow));
    // The manager must let go of both bar and window, or it would hold pointers to things that no
    // longer exist.
    EXPECT_EQ(gMenuManager->GetMenuBar(), nullptr);
    EXPECT_EQ(gMenuManager->GetWindow(), nullptr);
    EXPECT_EQ(gCurrentWindow, nullptr);
}

// Without a window manager no window is ever activated by the system, yet
// a choice in a window's own bar is that window's command.
TEST_F(AWindowTest, AChoiceInABarThatIsNotTheActiveOneReachesItsWindow) {
    AWindow* first = Load("wPlain");
    AWindow* second = Load("wPlain");
    first->OpenWindow();
    first->Show();
    second->OpenWindow();
    second->Show();
    // Makes sure that the second window holds the active bar; otherwise the choice below would
    // prove nothing.
    ASSERT_EQ(gMenuManager->GetWindow(), second);
    kit::Window* firstKit = first->GetKitWindow();
    kit::Window* secondKit = second->GetKitWindow();
    // The choice is made in the first window's bar, and the window closes when the application
    // drains its queue. The command must follow the bar it was chosen in, not the manager's
    // current window.
    EXPECT_TRUE(kit::testing::ChooseMenu(firstKit, AWindow::kCloseCommand));
    application->Drain();
    EXPECT_FALSE(WIN_IsOpen(firstKit));
    EXPECT_TRUE(WIN_IsOpen(secondKit));
    second->Close(0);
}

TEST_F(AWindowTest, ADialogWithoutMenuBarLeavesNoTraceInTheMenuManager) {
    AWindow* dialog = Load("dValues");
    dialog->OpenWindow();
    dialog->Show();
    // The dialog is registered as the active window even without a bar, so closing it has to clear
    // that entry too.
    EXPECT_EQ(gMenuManager->GetWindow(), dialog);
    EXPECT_EQ(gMenuManager->GetMenuBar(), nullptr);
    dialog->Close(0);
    EXPECT_EQ(gMenuManager->GetWindow(), nullptr);
}

// The tool windows of one document's window give way to another document's
// window, but not to another window of the same document (a values window
// beside the project window it belongs to).
TEST_F(AWindowTest, ActivatingAnotherDocumentsWindowHidesTheChildrenOfTheCurrentOne) {
    // Both documents live outside the loop and serve several windows in turn; the windows of a
    // round are closed within it.
    RecordingDocument mine;
    RecordingDocument theirs;
    const struct {
        const char* what;
        ACommandHandler* otherDocument;
        bool childHidden;
    } cases[] = {
        {"a window of no document", nullptr, true},
        {"another document's window", &theirs, true},
        {"a window of the same document", &mine, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AWindow* plain = Load("wPlain", &mine);
        plain->OpenWindow();
        plain->Show();
        AWindow* child = Load("wChild", &mine, plain);
        child->OpenWindow();
        child->Show();
        // The child was shown last, so its parent is brought to the front to make it the current
        // window. The child must not be minimised by that.
        plain->BringToFront();
        ASSERT_EQ(gCurrentWindow, plain);
        EXPECT_FALSE(WIN_IsMinimized(child->GetKitWindow()));

        AWindow* other = Load("wOther", c.otherDocument);
        other->OpenWindow();
        other->Show();
        // Hidden here means minimised: the child stays open and is still closed by the test below.
        EXPECT_EQ(WIN_IsMinimized(child->GetKitWindow()), c.childHidden);
        EXPECT_EQ(gCurrentWindow, other);
        other->Close(0);
        child->Close(0);
        plain->Close(0);
    }
}

// The second command reaches a window that is already due to close. The close waits for the drain,
// which keeps the wrapper valid for that second call, and it must happen a single time.
TEST_F(AWindowTest, TheCloseCommandClosesTheWindowOnce) {
    AWindow* window = Load("wPlain");
    window->OpenWindow();
    window->Show();
    kit::Window* kitWindow = window->GetKitWindow();
    window->DoMenuCommand(AWindow::kCloseCommand);
    window->DoMenuCommand(AWindow::kCloseCommand);
    application->Drain();
    EXPECT_FALSE(WIN_IsOpen(kitWindow));
}

TEST_F(AWindowTest, TheCloseBoxClosesThroughTheDocument) {
    // Made with new, and deleted by the test at the end, after both its windows have gone.
    auto* document = new RecordingDocument;
    AWindow* first = Load("wPlain", document);
    AWindow* second = Load("wOther", document);
    document->AddWindow(first);
    document->AddWindow(second);
    first->OpenWindow();
    first->Show();
    second->OpenWindow();
    second->Show();
    kit::Window* firstKit = first->GetKitWindow();

    // Not the last window: only it closes.
    EXPECT_EQ(WIN_TerminateGetStatus(firstKit), 1);
    EXPECT_FALSE(WIN_IsOpen(firstKit));
    EXPECT_EQ(document->CountWindows(), 1);
    EXPECT_TRUE(document->log.empty());

    // The last window closes the document, which may refuse: the window
    // stays and comes to the front.
    document->refuseClose = true;
    kit::Window* secondKit = second->GetKitWindow();
    // A refusal by the document is passed back as 0, and the window must still be open.
    EXPECT_EQ(WIN_TerminateGetStatus(secondKit), 0);
    EXPECT_TRUE(WIN_IsOpen(secondKit));
    EXPECT_EQ(document->log, (Log{"close and delete"}));
    EXPECT_EQ(kit::PendingError().code, -998);
    // The refusal leaves an error pending; it is cleared before the second attempt.
    ERR_Clear();

    document->refuseClose = false;
    // The document now agrees, so the same request closes its last window.
    EXPECT_EQ(WIN_TerminateGetStatus(secondKit), 1);
    EXPECT_FALSE(WIN_IsOpen(secondKit));
    delete document;
}

}  // namespace
