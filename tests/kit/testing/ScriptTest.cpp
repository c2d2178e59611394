/*
 * Tests the scripts that stand in for a user: lines that click, type, choose menu commands, answer
 * dialogs, wait and quit. PlayScriptText checks a whole script and queues it, and its lines are
 * then played while the event loop waits for input. Each test therefore sets up windows and notify
 * procs first, queues a script, and runs the loop. The procs write what reached them into a shared
 * list, which is compared at the end. Faults in the wording of a script show when it is queued,
 * faults in playing it as a NoInput exception out of the loop.
 */
#include "../KitFixture.h"

#include "kit/start/startup.h"
#include "kit/core/time.h"
#include "kit/dialogs/alrtw.h"
#include "kit/dialogs/filew.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "tests/support/ParamName.h"

namespace {

using kittest::KitTest;
using kittest::Seen;

bool gRunning = false;

// A main loop as the program runs it.
void RunMainLoop() {
    gRunning = true;
    // "quit" has to reach this proc, since nothing else ends the loop normally. When a script
    // fails, the exception leaves the loop with the flag still set, which is harmless to later
    // runs as each one sets it anew.
    EVENT_SetMainLoopExitProc([] { gRunning = false; });
    while (gRunning) EVENT_ProcessNext();
}

// Gives the text of the NoInput exception, or "(no error)" when the run ends by itself. Other
// exceptions pass through and fail the test.
std::string NoInputMessage(const std::function<void()>& run) {
    try {
        run();
    } catch (const kit::NoInput& e) {
        return e.what();
    }
    return "(no error)";
}

class ScriptTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The list is shared by the tests of this program, so what an earlier one left has to go.
        Seen().clear();
    }
};

TEST_F(ScriptTest, ScriptOnlyQuitting) {
    kit::testing::PlayScriptText("# nothing but\nquit\n", "q.kit");
    RunMainLoop();
    EXPECT_FALSE(gRunning);
}

// The program's reaction to a click on OK of the main window: an alert, whose
// answer decides which file dialog comes.
std::intptr_t OkOpensAlert(kit::Object* o, int code) {
    if (code == kit::kNfyPress) {
        Seen().push_back(o->resName + ":" + std::to_string(code));
        // Returns once the alert is answered, so the script's next line is played from inside this
        // call. "alert Yes" comes back as 2 and leads to the file dialog; "alert 1" comes back as
        // 1 and ends here.
        const int answer = ALRTW_Process(ALRTW_DefConfirmAlrtW, "Save %s?");
        Seen().push_back("answer " + std::to_string(answer));
        // "-" is recorded when the file dialog returns no name.
        if (answer == 2) Seen().push_back(FILEW_GetFileName("Save as:", "", nullptr, FILEW_Save).value_or("-"));
    }
    return 0;
}

// The program opens its dialog a while after start.
std::intptr_t OpenDialogLater(kit::Object* o, int code) {
    if (code == kit::kNfyAlarm) {
        kit::Window* dlg = WIN_Load("TestMod", "dTest");
        WIN_SetMode(dlg, 0);
        WGT_SetNfyProc(PANEL_FindChild(dlg, "Ok*TButton"), &OkOpensAlert);
        WIN_Show(dlg);
    }
    return o->DefaultNotify(code);
}

// Shows the main window, which runs `later` 300 ms on.
void ShowMainActingLater(kit::NotifyProc later) {
    kit::Window* main = WIN_Load("TestMod", "wMain");
    WIN_Show(main);
    WGT_SetNfyProc(main, later);
    // The alarm reaches `later` as kNfyAlarm, at a time when the script is already waiting for
    // what it will open.
    WGT_StartAlarm(main, 0, 300);
}

TEST_F(ScriptTest, ScriptWaitsForTheWindowClicksAndAnswersTheDialogs) {
    ShowMainActingLater(&OpenDialogLater);
    kit::testing::PlayScriptText(
        "wait window dTest 1000\n"
        "click dTest/Ok*TButton\n"
        "alert Yes\n"
        "file /tmp/out.lwb\n"
        "click dTest/Ok*TButton\n"
        "alert 1   # No\n"
        "quit\n",
        "play.kit");
    RunMainLoop();
    // The first click gives answer 2 and then the path from the "file" line. The second gives
    // answer 1, with no file dialog and so no further entry.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Ok*TButton:104", "answer 2", "/tmp/out.lwb", "Ok*TButton:104",
                                                "answer 1"}));
    EXPECT_EQ(kit::testing::Alerts().at(0).text, "Save %s?");
    EXPECT_GE(kit::clock::Now(), 300);
}

// The program opens an alert in its own time, as it reports a program that
// ended: the script waits for the alert's window, then answers it.
std::intptr_t AlertLater(kit::Object* o, int code) {
    // The entry is written after the alert has been answered, so it proves that the script's
    // "alert" line took effect.
    if (code == kit::kNfyAlarm) Seen().push_back("answer " + std::to_string(ALRTW_Process(ALRTW_DefConfirmAlrtW, "Later?")));
    return o->DefaultNotify(code);
}

TEST_F(ScriptTest, AWaitForTheWindowOfAnAlertEndsWhenTheAlertOpens) {
    ShowMainActingLater(&AlertLater);
    kit::testing::PlayScriptText("wait window Alert 1000\nalert 1\nquit\n", "later.kit");
    RunMainLoop();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"answer 1"}));
}

TEST_F(ScriptTest, WaitForAWindowThatNeverOpensFailsAfterItsTime) {
    kit::testing::PlayScriptText("wait 40\nwait window Nowhere 300\nquit\n", "w.kit");
    const std::int64_t start = kit::clock::Now();
    EXPECT_EQ(NoInputMessage(RunMainLoop), "script w.kit:2: the window \"Nowhere\" did not open within 300 ms");
    // 40 ms of the first wait and 300 of the second. The exact match relies on the kit's clock
    // moving by the time waited, not by the time the test takes to run.
    EXPECT_EQ(kit::clock::Now() - start, 340);
}

TEST_F(ScriptTest, ScriptThatEndsWhileTheProgramWaitsFails) {
    kit::testing::PlayScriptText("wait 10\n", "e.kit");
    EXPECT_EQ(NoInputMessage(RunMainLoop), "script e.kit ended without \"quit\", and the program waits for input");
}

TEST_F(ScriptTest, DialogWithoutItsAnswerOnTheNextLineFails) {
    kit::Window* main = WIN_Load("TestMod", "wMain");
    WIN_Show(main);
    // The canvas opens the alert on a press. The next script line is "quit" where an answer is
    // due, and that is an error rather than an early end.
    WGT_SetNfyProc(PANEL_FindChild(main, "Canvas*Wgt"), &OkOpensAlert);
    kit::testing::PlayScriptText("click wMain/Canvas*Wgt\nquit\n", "a.kit");
    EXPECT_EQ(NoInputMessage(RunMainLoop), "the script does not answer the alert \"Save %s?\"");
}

// Used by two suites. Unlike the fragments in the resource tests, the message here is compared as
// a whole.
struct FailCase {
    const char* script;
    const char* message;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.message; }

// The message without the script's name and line, and without quotes: the
// name of the case.
std::string MessageOf(const FailCase& c) {
    std::string message = c.message;
    std::erase(message, '"');
    // Cuts at the first colon followed by a space: "script s.kit:1: no open window wNone" becomes
    // "no open window wNone". The colon before the line number has a digit behind it and is passed
    // over.
    const std::size_t colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

class ScriptLineFails : public KitTest, public testing::WithParamInterface<FailCase> {};

// These scripts are well formed and get past PlayScriptText; they fail when the loop plays a line
// that does not fit the open windows.
TEST_P(ScriptLineFails, NamesTheScriptAndTheLine) {
    kit::Window* main = WIN_Load("TestMod", "wMain");
    WIN_Show(main);
    kit::testing::PlayScriptText(GetParam().script, "s.kit");
    EXPECT_EQ(NoInputMessage(RunMainLoop), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLineFails,
    testing::Values(FailCase{"click wNone\n", "script s.kit:1: no open window \"wNone\""},
                    FailCase{"\nclick wMain/Nothing*Wgt\n", "script s.kit:2: the window \"wMain\" has no child \"Nothing*Wgt\""},
                    FailCase{"menu wMain 15151\n", "script s.kit:1: menu command 15151 is missing, hidden or disabled"},
                    FailCase{"menu 4242\n", "script s.kit:1: menu command 4242 is missing, hidden or disabled"}),
    testsupport::NameBy(MessageOf));

class ScriptSyntax : public KitTest, public testing::WithParamInterface<FailCase> {};

TEST_P(ScriptSyntax, RefusesTheScriptNamingFileAndLine) {
    try {
        kit::testing::PlayScriptText(GetParam().script, "x.kit");
        FAIL() << "accepted";
    } catch (const kit::StartupError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptSyntax,
    testing::Values(FailCase{"jump wMain\n", "script x.kit:1: unknown action \"jump\""},
                    FailCase{"quit\nclick\n", "script x.kit:2: \"click\" needs a target: WINDOW or WINDOW/CHILD"},
                    FailCase{"click w at 1\n", "script x.kit:1: \"at\" needs two numbers"},
                    FailCase{"click w button 4\n", "script x.kit:1: \"button\" is 1, 2 or 3"},
                    FailCase{"click w sideways\n", "script x.kit:1: unknown option \"sideways\" (at X Y, button N, shift, ctrl, alt)"},
                    FailCase{"wait window w -5\n", "script x.kit:1: the time to wait must be a positive number of milliseconds"},
                    FailCase{"wait soon\n", "script x.kit:1: \"wait\" needs \"window NAME\" or a number of milliseconds"},
                    FailCase{"key w Ctrl+\n", "script x.kit:1: \"Ctrl+\" is not a key"},
                    FailCase{"type w \"open\n", "script x.kit:1: a quoted text is not closed"},
                    FailCase{"menu w x\n", "script x.kit:1: \"menu\" needs a command number"},
                    FailCase{"quit now\n", "script x.kit:1: \"now\" is left over at the end of the line"},
                    FailCase{"file\n", "script x.kit:1: \"file\" needs a path or \"cancel\""}),
    testsupport::NameBy(MessageOf));

TEST_F(ScriptTest, ScriptTypesKeysAndChoosesMenuCommands) {
    kit::Window* main = WIN_Load("TestMod", "wMain");
    WIN_Show(main);
    kit::Widget* canvas = PANEL_FindChild(main, "Canvas*Wgt");
    // Records keys and presses and nothing else, so the script's "release" line leaves no entry.
    WGT_SetNfyProc(canvas, [](kit::Object*, int code) -> std::intptr_t {
        if (code == kit::kNfyKey) Seen().push_back(std::string(1, static_cast<char>(EVENT_KbUserGetAsciiChar())));
        if (code == kit::kNfyPress)
            Seen().push_back("press " + std::to_string(EVENT_KbUserGetMods()) + " " +
                             std::to_string(EVENT_GetCurAbsLoc().x));
        return 0;
    });
    WGT_SetNfyProc(main, [](kit::Object* o, int code) -> std::intptr_t {
        if (code == kit::kNfyMenuChosen)
            Seen().push_back("menu " + std::to_string(MBAR_ChosenGetId(WIN_GetMenuBar(o->AsWidget()->AsWindow()))));
        return 0;
    });
    kit::testing::PlayScriptText(
        "type wMain/Canvas*Wgt \"a b\"\n"
        "press wMain/Canvas*Wgt at 5 6 button 3 shift\n"
        "release wMain/Canvas*Wgt button 3\n"
        "menu wMain 1520\n"
        "key wMain Ctrl+O\n"
        "quit\n",
        "k.kit");
    RunMainLoop();
    // The quoted text arrives as one key notification per character, the space included. In "press
    // 12 5" the 12 is the modifier value and the 5 the x from "at 5 6". Ctrl+O comes out as menu
    // command 1510, the same notification that a "menu" line causes.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"a", " ", "b", "press 12 5", "menu 1520", "menu 1510"}));
}

// A menu choice that runs a modal dialog: the script's next line works the
// dialog from inside its loop, and the menu line is not played again there.
TEST_F(ScriptTest, AMenuChoiceThatRunsAModalDialogTakesTheNextLineInside) {
    kit::Window* main = WIN_Load("TestMod", "wMain");
    WIN_Show(main);
    WGT_SetNfyProc(main, [](kit::Object* o, int code) -> std::intptr_t {
        if (code != kit::kNfyMenuChosen) return 0;
        Seen().push_back("menu " + std::to_string(MBAR_ChosenGetId(WIN_GetMenuBar(o->AsWidget()->AsWindow()))));
        kit::Window* dlg = WIN_Load("TestMod", "dTest");
        WGT_SetNfyProc(PANEL_FindChild(dlg, "Ok*TButton"), [](kit::Object*, int c) -> std::intptr_t {
            // Ends the modal loop and makes WIN_ModalProcess below return 7.
            if (c == kit::kNfyPress) WIN_ModalReturn(7);
            return 0;
        });
        WIN_Show(dlg);
        // Blocks while the script's click works the dialog. The dialog is terminated after that,
        // once its loop has returned.
        Seen().push_back("answer " + std::to_string(WIN_ModalProcess(dlg)));
        WIN_SelfTerminate(dlg);
        return 0;
    });
    kit::testing::PlayScriptText("menu wMain 1520\nclick dTest/Ok*TButton\nquit\n", "m.kit");
    RunMainLoop();
    // A single "menu 1520" shows that the line was not played a second time inside the dialog's
    // loop.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"menu 1520", "answer 7"}));
}

}  // namespace
