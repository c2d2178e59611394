#include "framework/AApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestApplication.h"
#include "framework/ACommand.h"
#include "framework/base/AErrorState.h"
#include "kit/core/args.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/platform/clipboard.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

namespace {

using velmo_test::DocumentScript;
using velmo_test::TestApplication;
using velmo_test::TestDocument;
using velmo_test::TestFile;

constexpr const char* kWindows = R"(
module TestMod
window Doc box 0 0 200 100 label "Doc"
)";

// A window wrapper whose close box can refuse.
class ClosingWindow : public AEventHandler {
public:
    std::intptr_t Notify(int code) override {
        if (code == 171 && refuse) {
            // What the refusal went through (a prompt, a dialog) may leave
            // its error behind, ended by the kit's frame.
            kit::PendingError() = kit::ErrorRecord{3, 42, 0, {}};
            return 0;
        }
        return WGT_DefNfy(window, code);
    }
    kit::Window* window = nullptr;
    bool refuse = false;
};

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        AErrorState::Clear();
        kit::dialogs::ClearRecords();
        kit::res::OpenLibraryText("Test", kWindows, "windows.dat");
        unsetenv("VELMO_FILE_NAME");
    }
    void TearDown() override {
        for (ADocument* d : std::vector<ADocument*>(app.Documents().begin(), app.Documents().end())) {
            delete d;
        }
        kit::ResetEvents();
        kit::res::CloseAllLibraries();
        AErrorState::Clear();
        unsetenv("VELMO_FILE_NAME");
    }
    kit::Window* OpenWindow(ClosingWindow& wrapper) {
        kit::Window* w = WIN_Load("TestMod", "Doc");
        wrapper.window = w;
        SetWrapperOf(w, &wrapper);
        WGT_SetNfyProc(w, DispatchKitNotify);
        WIN_Show(w);
        return w;
    }
    // Runs the main loop until it ends or would wait for input.
    bool RunLoop() {
        return RunLoopOf([this] { app.MainLoop(); });
    }
    // Runs what enters the main loop: true when the loop ended, false when
    // it still runs, waiting for the user.
    template <class Start>
    static bool RunLoopOf(Start start) {
        try {
            start();
            return true;
        } catch (const kit::NoInput&) {
            return false;
        }
    }

    TestApplication app;
};

TEST_F(ApplicationTest, ClosingTheLastDocumentEndsTheMainLoop) {
    app.PostCommand(new ANewDocumentCommand(1520));
    app.PostCommand(new ANewDocumentCommand(1520));
    app.Drain();
    ASSERT_EQ(app.Documents().size(), 2u);
    delete app.Documents().front();
    EXPECT_TRUE(app.QueueIsEmpty());
    delete app.Documents().front();
    ASSERT_EQ(app.Queue().Count(), 1u);
    EXPECT_TRUE(RunLoop());
    EXPECT_TRUE(app.IsQuitting());
}

TEST_F(ApplicationTest, QuitClosesWindowsThenDocuments) {
    ClosingWindow wrapper;
    OpenWindow(wrapper);
    app.PostCommand(new ANewDocumentCommand(1520));
    app.Drain();
    app.log.clear();
    app.DoMenuCommand(999);
    EXPECT_TRUE(RunLoop());
    EXPECT_EQ(WIN_GetNumOpen(), 0);
    EXPECT_TRUE(app.Documents().empty());
    EXPECT_EQ(app.log, (std::vector<std::string>{"close untitled", "delete untitled"}));
}

TEST_F(ApplicationTest, WindowThatRefusesToCloseKeepsTheProgramRunning) {
    ClosingWindow wrapper;
    wrapper.refuse = true;
    OpenWindow(wrapper);
    app.PostCommand(new ANewDocumentCommand(1520));
    app.Drain();
    app.DoMenuCommand(999);
    EXPECT_FALSE(RunLoop());
    EXPECT_FALSE(app.IsQuitting());
    EXPECT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(WIN_GetNumOpen(), 1);
    // The user cancelled: nothing to tell, now or with the next command.
    EXPECT_EQ(velmo_test::TakeAlertTexts(), std::vector<std::string>{});
    struct FailsWithoutSaying : ACommand {
        FailsWithoutSaying() { InitCommand(1, nullptr, false, false, nullptr); }
        void DoIt() override { ERR_FailSilent(); }
    };
    app.PostCommand(new FailsWithoutSaying);
    EXPECT_FALSE(RunLoop());
    EXPECT_EQ(velmo_test::TakeAlertTexts(), std::vector<std::string>{});
    wrapper.refuse = false;
    WIN_SelfTerminate(wrapper.window);
}

// Runs the application's start until it waits for input and answers what it
// wrote on standard error.
std::string StartAndTakeStandardError(TestApplication& application) {
    testing::internal::CaptureStderr();
    try {
        application.Run();
        ADD_FAILURE() << "the main loop ended";
    } catch (const kit::NoInput&) {
    }
    return testing::internal::GetCapturedStderr();
}

TEST_F(ApplicationTest, StartWithoutAnExistingProjectFileMakesANewDocument) {
    struct Case {
        const char* value;
        std::string note;  // empty: nothing on standard error
    };
    for (const Case& c : {Case{"", ""},
                          Case{"/no/such/file.lwb",
                               "velmo: VELMO_FILE_NAME names no file \"/no/such/file.lwb\"; a new project is made\n"}}) {
        setenv("VELMO_FILE_NAME", c.value, 1);
        TestApplication local;
        local.nextScript = DocumentScript{};
        EXPECT_EQ(StartAndTakeStandardError(local), c.note) << c.value;
        EXPECT_EQ(local.documentKinds, (std::vector<std::int32_t>{1520})) << c.value;
        EXPECT_TRUE(local.fileKinds.empty());
        while (!local.Documents().empty()) delete local.Documents().front();
        gApplication = &app;
    }
}

TEST_F(ApplicationTest, FileNamedOnTheCommandLineIsNotOpenedAndTheUserIsTold) {
    const std::string path = testing::TempDir() + "named.lwb";
    std::ofstream(path) << "x";
    struct Case {
        std::vector<const char*> arguments;
        bool told;
    };
    for (const Case& c : {Case{{"velmo"}, false}, Case{{"velmo", path.c_str()}, true},
                          Case{{"velmo", path.c_str(), "other.lwb"}, true}}) {
        ARGS_Init(static_cast<int>(c.arguments.size()), c.arguments.data());
        TestApplication local;
        local.nextScript = DocumentScript{};
        const std::string said = StartAndTakeStandardError(local);
        ARGS_Init(0, nullptr);
        EXPECT_EQ(said.empty(), !c.told) << said;
        if (c.told) {
            // One line that names the way a project is opened.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find("VELMO_FILE_NAME"), std::string::npos) << said;
        }
        // The program starts with a new project, as without the argument.
        EXPECT_EQ(local.documentKinds, (std::vector<std::int32_t>{1520}));
        EXPECT_TRUE(local.fileKinds.empty());
        while (!local.Documents().empty()) delete local.Documents().front();
        gApplication = &app;
    }
    std::remove(path.c_str());
}

TEST_F(ApplicationTest, StartWithAnExistingProjectFileOpensIt) {
    const std::string path = testing::TempDir() + "start.lwb";
    std::ofstream(path) << "x";
    setenv("VELMO_FILE_NAME", path.c_str(), 1);
    EXPECT_FALSE([&] {
        try {
            app.Run();
            return true;
        } catch (const kit::NoInput&) {
            return false;
        }
    }());
    EXPECT_EQ(app.fileKinds, (std::vector<std::int32_t>{1510}));
    EXPECT_EQ(app.documentKinds, (std::vector<std::int32_t>{1510}));
    ASSERT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(static_cast<TestDocument*>(app.Documents().front())->Name(), path);
    std::remove(path.c_str());
}

// A project named at the start that cannot be opened (a folder, a named
// pipe, a damaged file) is told of, and then the program goes on with a new
// project, as it does when the file is missing, instead of ending.  A
// project that fails to open while another is open leaves that one alone.
TEST_F(ApplicationTest, AStartProjectThatCannotBeOpenedIsToldAndANewOneFollows) {
    const std::string path = testing::TempDir() + "unopenable.lwb";
    std::ofstream(path) << "x";
    setenv("VELMO_FILE_NAME", path.c_str(), 1);
    app.nextScript.openSeverity = 3;
    app.nextScript.openCode = -50;
    velmo_test::TakeAlertTexts();
    EXPECT_FALSE(RunLoopOf([this] { app.Run(); }));
    EXPECT_FALSE(app.IsQuitting());
    EXPECT_EQ(app.documentKinds, (std::vector<std::int32_t>{1510, 1520}));
    EXPECT_EQ(velmo_test::TakeAlertTexts().size(), 1u);
    ASSERT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(static_cast<TestDocument*>(app.Documents().front())->Name(), "untitled");

    // Opened from the menu beside that project: the alert, and nothing else.
    auto* file = new TestFile;
    file->SetName(path);
    app.PostCommand(new AOpenDocCommand(1510, file));
    EXPECT_FALSE(RunLoop());
    EXPECT_EQ(velmo_test::TakeAlertTexts().size(), 1u);
    EXPECT_EQ(app.documentKinds, (std::vector<std::int32_t>{1510, 1520, 1510}));
    EXPECT_EQ(app.Documents().size(), 1u);
    EXPECT_TRUE(app.QueueIsEmpty());
    std::remove(path.c_str());
}

TEST_F(ApplicationTest, NewDocumentThatFailsIsDeletedAndItsErrorReported) {
    struct Case {
        int severity;
        int code;
        std::vector<std::string> reports;
    };
    for (const Case& c : {Case{3, 42, {"Error 42 occured"}}, Case{0, -998, {}}}) {
        velmo_test::TakeAlertTexts();
        app.log.clear();
        app.PostCommand(new ANewDocumentCommand(1520));  // a good one stays open
        app.Drain();
        app.nextScript.setUpSeverity = c.severity;
        app.nextScript.setUpCode = c.code;
        app.PostCommand(new ANewDocumentCommand(1520));
        app.Drain();
        app.nextScript = DocumentScript{};
        EXPECT_EQ(velmo_test::TakeAlertTexts(), c.reports) << c.code;
        EXPECT_EQ(app.log.back(), "delete ") << c.code;
        EXPECT_EQ(app.Documents().size(), 1u);
        delete app.Documents().front();
        app.Drain();  // the last-document command
    }
}

TEST_F(ApplicationTest, OpenFailureNamesTheFileInMessage7UnlessItHasItsOwn) {
    struct Case {
        int message;
        std::uint16_t reported;
        std::string argument3;
    };
    // Message 7 of a refused stream names the file too.
    for (const Case& c : {Case{0, 7, "model.lwb"}, Case{7, 7, "model.lwb"}, Case{3, 3, ""}}) {
        app.nextScript.openSeverity = 3;
        app.nextScript.openCode = -996;
        app.nextScript.openMessage = c.message;
        EXPECT_THROW(app.OpenDocument(1510, new TestFile("model.lwb")), kit::Failure);
        EXPECT_EQ(AErrorState::MessageId(), c.reported);
        EXPECT_EQ(AErrorState::Argument(3), c.argument3);
        EXPECT_TRUE(app.Documents().empty());
        AErrorState::Clear();
        // The new project that takes the place of the first one, gone again.
        app.Drain();
        ASSERT_EQ(app.Documents().size(), 1u);
        delete app.Documents().front();
        app.Drain();
    }
}

TEST_F(ApplicationTest, OpeningAnOpenFileBringsItsDocumentToTheFront) {
    app.OpenDocument(1510, new TestFile("a.lwb"));
    app.log.clear();
    app.OpenDocument(1510, new TestFile("a.lwb"));
    EXPECT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(app.log, (std::vector<std::string>{"front a.lwb"}));
}

TEST_F(ApplicationTest, CancelledOpenDialogPostsNothing) {
    app.DoMenuCommand(1510);
    EXPECT_TRUE(app.QueueIsEmpty());
    app.chooseAnswer = "b.lwb";
    app.DoMenuCommand(1510);
    ASSERT_EQ(app.Queue().Count(), 1u);
    app.Drain();
    ASSERT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(static_cast<TestDocument*>(app.Documents().front())->Name(), "b.lwb");
}

TEST_F(ApplicationTest, ThousandsOfWaitingCommandsAllRun) {
    struct Count : ACommand {
        explicit Count(int& n) : n_(n) { InitCommand(1, nullptr, false, false, nullptr); }
        void DoIt() override { ++n_; }
        int& n_;
    };
    app.OpenResources("Loomwright", "Velmo.dat");
    int runs = 0;
    for (int i = 0; i < 2500; ++i) app.PostCommand(new Count(runs));
    EXPECT_EQ(app.Queue().Count(), 2500u);
    app.Drain();
    EXPECT_EQ(runs, 2500);
}

TEST_F(ApplicationTest, OpeningTheResourcesMakesItTheApplicationWithAQueueAndAnAboutBox) {
    struct AboutApplication : TestApplication {
        void About() override { ++abouts; }
        int abouts = 0;
    } about;
    gApplication = nullptr;
    WIN_SetAboutProc(nullptr);
    about.OpenResources("Loomwright", "Velmo.dat");
    EXPECT_EQ(gApplication, &about);
    EXPECT_EQ(about.ResourceLibraryName(), "Loomwright");
    EXPECT_EQ(about.ResourceFileName(), "Velmo.dat");
    EXPECT_TRUE(kit::res::IsLibraryOpen("Loomwright"));
    EXPECT_EQ(about.Queue().Capacity(), 1000u);
    ASSERT_NE(WIN_GetAboutProc(), nullptr);
    WIN_GetAboutProc()();
    EXPECT_EQ(about.abouts, 1);
    WIN_SetAboutProc(nullptr);
    gApplication = &app;
}

TEST_F(ApplicationTest, ClipboardTextGoesThroughTheSystemServices) {
    kit::clipboard::local::Clear();
    ASSERT_TRUE(app.PutClipboardText("a\r\nb"));
    EXPECT_EQ(kit::clipboard::local::GetText(), "a\r\nb");
    EXPECT_EQ(app.GetClipboardText(), "a\nb");

    struct Refusing : kit::clipboard::Provider {
        std::optional<std::string> GetText() override { return std::nullopt; }
        bool SetText(const std::string&) override { return false; }
    } refusing;
    kit::clipboard::SetProvider(&refusing);
    EXPECT_FALSE(app.PutClipboardText("lost"));
    EXPECT_EQ(app.GetClipboardText(), "");
    kit::clipboard::SetProvider(nullptr);
    kit::clipboard::local::Clear();
}

// A command, or the file a command holds, that counts its going.
template <class Base>
class Counted : public Base {
public:
    template <class... Args>
    explicit Counted(int* gone, Args&&... args) : Base(std::forward<Args>(args)...), gone_(gone) {}
    ~Counted() override { ++*gone_; }

private:
    int* gone_;
};

TEST_F(ApplicationTest, QueuedCommandsAreFreedWithTheApplication) {
    int gone = 0;
    auto* local = new TestApplication;
    local->PostCommand(new Counted<ANewDocumentCommand>(&gone, 1520));
    local->PostCommand(new Counted<AOpenDocCommand>(&gone, 1510, new Counted<TestFile>(&gone, "x")));
    EXPECT_EQ(gone, 0);
    delete local;  // and the sanitizer reports anything else left behind
    gApplication = &app;
    EXPECT_EQ(gone, 3) << "both commands that never ran, and the file one of them held";
}

}  // namespace

namespace {

constexpr const char* kMessages = R"(
module ErrorsMod
strings VelmoMessages {
  "first"
  "Args @1|@2|@3|@4|@1"
}
strings Pool3Messages {
  "p1"
  "p2"
  "p3"
  "p4"
  "Pool three entry five"
}
)";

class ReportErrorTest : public testing::Test {
protected:
    void SetUp() override {
        kit::res::OpenLibraryText("Messages", kMessages, "messages.dat");
        kit::dialogs::ClearRecords();
    }
    void TearDown() override {
        kit::res::CloseAllLibraries();
        kit::dialogs::ClearRecords();
        AErrorState::Clear();
    }
    TestApplication app;
};

TEST_F(ReportErrorTest, PicksTheMessageOfThePoolAndShowsItBySeverity) {
    struct Case {
        int severity;
        int code;
        int id;
        std::string text;  // empty: nothing shown
        int kind;          // 0 the plain information alert, 3 a one-button alert
        int icon;
        int beeps;
        std::string title;  // an error's alert says so in its title too
    };
    const Case cases[] = {
        {1, 5, 1, "first", 3, 0, 1, "Information"},
        {2, 5, 1, "first", 3, 2, 1, "Warning"},
        {3, 5, 3005, "Pool three entry five", 3, 3, 1, "Error"},
        {4, 5, 3005, "Pool three entry five", 3, 3, 1, "Error"},
        {5, 5, 1, "", 0, 0, 0, ""},
        {0, 5, 1, "", 0, 0, 0, ""},
        {0, -998, 0, "", 0, 0, 0, ""},
        {3, -998, 0, "Error -998 occured", 3, 3, 0, "Error"},
        // Without a message to show, an error is titled and marked so
        // whatever its severity.
        {1, 42, 0, "Error 42 occured", 3, 3, 0, "Error"},
        {1, 7, 3, "Bad message 3 (0/3) for error 7, VelmoMessages", 3, 3, 0, "Error"},
        {1, 7, 4000, "Bad message 4000 (4/0) for error 7, Pool4Messages", 3, 3, 0, "Error"},
        {2, 7, 9005, "Bad message 9005 (9/5) for error 7, Pool9Messages", 3, 3, 0, "Error"},
        {3, 0x18002, 0, "Error -32766 occured", 3, 3, 0, "Error"},
    };
    for (const Case& c : cases) {
        kit::dialogs::ClearRecords();
        app.beeps = 0;
        app.ReportError(c.severity, c.code, c.id);
        const auto& alerts = kit::dialogs::Alerts();
        if (c.text.empty()) {
            EXPECT_TRUE(alerts.empty()) << c.severity << "/" << c.id;
        } else {
            ASSERT_EQ(alerts.size(), 1u) << c.severity << "/" << c.id;
            EXPECT_EQ(alerts[0].text, c.text);
            EXPECT_EQ(alerts[0].kind, c.kind) << c.text;
            EXPECT_EQ(alerts[0].title, c.title) << c.text;
            if (c.kind == 3) {
                EXPECT_EQ(alerts[0].icon, c.icon) << c.text;
            }
        }
        EXPECT_EQ(app.beeps, c.beeps) << c.severity << "/" << c.id;
    }
}

TEST_F(ReportErrorTest, ArgumentsAreReplacedOnceWithoutRescanningInsertedText) {
    AErrorState::Set(1, 5, 2, "<@2>", "b", "", "@1@4");
    app.ReportError(1, 5, 2);
    ASSERT_EQ(kit::dialogs::Alerts().size(), 1u);
    EXPECT_EQ(kit::dialogs::Alerts()[0].text, "Args <@2>|b||@1@4|<@2>");
}

}  // namespace

namespace {

// A window whose press handling fails.
class FailingWindow : public AEventHandler {
public:
    std::intptr_t Notify(int code) override {
        if (code == 104) AErrorState::Raise(3, 31, 0);
        return 0;
    }
};

// A window whose press handling ends an error itself, as a quiet
// evaluation does (a division by zero that comes out as "$NaN").
class QuietlyFailingWindow : public AEventHandler {
public:
    std::intptr_t Notify(int code) override {
        if (code == 104) kit::CatchFrame([] { AErrorState::Raise(3, 5002, 5009); });
        return 0;
    }
};

// A window that notes whether an error was pending when its press came.
class NotingWindow : public AEventHandler {
public:
    std::intptr_t Notify(int code) override {
        if (code == 104) foundPending = ERR_InError() || AErrorState::MessageId() != 0;
        return 0;
    }
    bool foundPending = true;
};

TEST(MainLoopTest, QuitRequestOfTheDisplayEndsTheLoop) {
    kit::testing::Reset();
    TestApplication app;
    kit::testing::Quit();
    app.MainLoop();
    EXPECT_TRUE(app.IsQuitting());
    kit::testing::Reset();
}

TEST(MainLoopTest, ErrorFromEventHandlingIsReportedAndTheLoopGoesOn) {
    kit::testing::Reset();
    kit::res::OpenLibraryText("Test", "module TestMod\nwindow W box 0 0 50 50 label \"W\"\n",
                              "w.dat");
    TestApplication app;
    kit::Window* window = WIN_Load("TestMod", "W");
    FailingWindow wrapper;
    SetWrapperOf(window, &wrapper);
    WGT_SetNfyProc(window, DispatchKitNotify);
    WIN_Show(window);
    kit::testing::Press(window);
    kit::testing::Release(window);
    EXPECT_THROW(app.MainLoop(), kit::NoInput);
    EXPECT_FALSE(app.IsQuitting());
    EXPECT_EQ(velmo_test::TakeAlertTexts(), (std::vector<std::string>{"Error 31 occured"}));
    EXPECT_FALSE(ERR_InError());
    kit::testing::Reset();
    kit::res::CloseAllLibraries();
}

// A window whose press handling runs out of memory.
class MemoryHungryWindow : public AEventHandler {
public:
    std::intptr_t Notify(int code) override {
        if (code == 104) throw std::bad_alloc();
        return 0;
    }
};

// A command that runs out of memory, and says whether it was finished.
class MemoryHungryCommand : public ACommand {
public:
    MemoryHungryCommand(AApplication* application, bool& finished) : fFinished(finished) {
        InitCommand(7, application, false, true, nullptr);
    }
    void DoIt() override { throw std::bad_alloc(); }
    void Finish() override { fFinished = true; }

private:
    bool& fFinished;
};

// Memory that runs out in a command and in the handling of an event from
// the kit ends, each time, in the program's memory alert; the command is
// finished as after any error, and the loop goes on.
TEST(MainLoopTest, MemoryThatRunsOutEndsInTheMemoryAlertAndTheLoopGoesOn) {
    kit::testing::Reset();
    kit::res::OpenLibrary("Loomwright", VELMO_SOURCE_DIR "/resources/Velmo.dat");
    kit::res::OpenLibraryText("Test", "module TestMod\nwindow W box 0 0 50 50 label \"W\"\n", "w.dat");
    TestApplication app;
    kit::Window* window = WIN_Load("TestMod", "W");
    MemoryHungryWindow wrapper;
    SetWrapperOf(window, &wrapper);
    WGT_SetNfyProc(window, DispatchKitNotify);
    WIN_Show(window);
    kit::testing::Press(window);
    kit::testing::Release(window);
    bool finished = false;
    app.PostCommand(new MemoryHungryCommand(&app, finished));
    EXPECT_THROW(app.MainLoop(), kit::NoInput);
    EXPECT_FALSE(app.IsQuitting());
    EXPECT_TRUE(finished);
    const std::string alert = "There is not enough memory to complete the operation.";
    EXPECT_EQ(velmo_test::TakeAlertTexts(), (std::vector<std::string>{alert, alert}));
    EXPECT_FALSE(ERR_InError());
    kit::testing::Reset();
    kit::res::CloseAllLibraries();
}

// An error that one event ended stays no longer than that event: the next
// one starts with none pending, as a command does, and nothing is reported.
TEST(MainLoopTest, AnErrorEndedByOneEventIsNotPendingForTheNext) {
    kit::testing::Reset();
    kit::res::OpenLibraryText("Test", "module TestMod\nwindow W box 0 0 50 50 label \"W\"\n", "w.dat");
    TestApplication app;
    kit::Window* first = WIN_Load("TestMod", "W");
    kit::Window* second = WIN_Load("TestMod", "W");
    QuietlyFailingWindow failing;
    NotingWindow noting;
    SetWrapperOf(first, &failing);
    SetWrapperOf(second, &noting);
    for (kit::Window* window : {first, second}) {
        WGT_SetNfyProc(window, DispatchKitNotify);
        WIN_Show(window);
    }
    kit::testing::Press(first);
    kit::testing::Release(first);
    kit::testing::Press(second);
    kit::testing::Release(second);
    EXPECT_THROW(app.MainLoop(), kit::NoInput);
    EXPECT_FALSE(noting.foundPending);
    EXPECT_TRUE(velmo_test::TakeAlertTexts().empty());
    kit::testing::Reset();
    kit::res::CloseAllLibraries();
}

}  // namespace
