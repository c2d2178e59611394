/*
 * Checks the order in which a command handler asks, runs, commits, undoes and deletes commands,
 * then the wait cursor, toolkit notifications and posted events. A LogCommand appends an entry to
 * a shared log at each step the handler takes with it, and a test compares that log with the
 * expected sequence. Commands made with new are handed to a handler, which deletes them, so the
 * log has to outlive the handler. The running flag, the menu flag and the error state are global
 * and last beyond one test, so they are cleared where a leftover value would mislead.
 */
#include "framework/ACommandHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestApplication.h"
#include "framework/base/AErrorState.h"

namespace {

using velmo_test::TestApplication;

// A command that logs what the framework does with it.
class LogCommand : public ACommand {
public:
    // The defaults give an undoable, changing command with number 500 that notifies no object. The
    // log is held by reference and written to even from the destructor, so it must live longer
    // than the command.
    LogCommand(std::string name, std::vector<std::string>& log, ACommandHandler* context,
               bool canUndo = true, bool causesChange = true, std::int32_t number = 500,
               AObject* notify = nullptr)
        : name_(std::move(name)), log_(log) {
        InitCommand(number, context, canUndo, causesChange, notify);
    }
    // Logging the deletion lets a test see that the handler freed the command without touching the
    // dead pointer.
    ~LogCommand() override { log_.push_back(name_ + ".delete"); }
    bool Ask() override {
        // Returns before logging, so a command that does not ask leaves no ".ask" entry in the
        // expected logs.
        if (!asks) return true;
        log_.push_back(name_ + ".ask running=" + std::to_string(gCommandRunning));
        // Raised after the entry is logged, so the log still shows that the command was asked.
        // Code 78 here against 77 in DoIt tells a test which step failed.
        if (askFails) AErrorState::Raise(3, 78, 0);
        return answer;
    }
    void DoIt() override {
        log_.push_back(name_ + ".do running=" + std::to_string(gCommandRunning));
        if (fail) AErrorState::Raise(3, 77, 0);
    }
    void UndoIt() override { log_.push_back(name_ + ".undo"); }
    void RedoIt() override { log_.push_back(name_ + ".redo"); }
    void Commit() override { log_.push_back(name_ + ".commit"); }
    void Finish() override { log_.push_back(name_ + ".finish"); }
    void GetName(std::string& name, bool) const override { name = name_; }

    bool fail = false;
    // Whether it asks first, what the person answers, and whether the
    // asking fails.
    bool asks = false;
    bool answer = true;
    bool askFails = false;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Records what a dependent is told of a change. The two vectors grow together, so entry i of both
// belongs to the same Update call.
class Watcher : public AObject {
public:
    void Update(std::int32_t what, AObject*, AChangeData data) override {
        codes.push_back(what);
        senders.push_back(ChangeDataAs<AObject>(data));
    }
    std::vector<std::int32_t> codes;
    std::vector<AObject*> senders;
};

class CommandHandlerTest : public testing::Test {
protected:
    // The error state is static, so it is cleared on both sides: a test that ends with code 77 set
    // would otherwise pass it on to the next.
    void SetUp() override { AErrorState::Clear(); }
    void TearDown() override { AErrorState::Clear(); }

    std::vector<std::string> log;  // outlives the commands that write to it
    TestApplication app;
    // Members die in reverse order, so the handler goes first. It deletes its pending command
    // then, and that command's destructor still finds the log.
    ACommandHandler handler;
};

TEST_F(CommandHandlerTest, NewUndoableCommandCommitsThePreviousOneBeforeItsOwnDo) {
    auto* a = new LogCommand("A", log, &handler);
    handler.PerformCommand(a);
    EXPECT_EQ(handler.GetLastCommand(), a);
    EXPECT_TRUE(a->IsDone());
    EXPECT_EQ(gCommandRunning, 0);
    log.clear();

    auto* b = new LogCommand("B", log, &handler);
    handler.PerformCommand(b);
    // B is undoable, so A can no longer be undone and is committed, finished and freed before B
    // starts. Only B's run sees the flag at 1; afterwards it is 0 again.
    EXPECT_EQ(log, (std::vector<std::string>{"A.commit", "A.finish", "A.delete", "B.do running=1"}));
    EXPECT_EQ(handler.GetLastCommand(), b);
}

TEST_F(CommandHandlerTest, CommandThatNeitherUndoesNorChangesLeavesThePendingOne) {
    auto* a = new LogCommand("A", log, &handler);
    handler.PerformCommand(a);
    log.clear();
    // With both flags false the command takes no part in undo: it is finished and deleted right
    // after its run, without a commit, and A can still be undone.
    handler.PerformCommand(new LogCommand("Q", log, &handler, false, false));
    EXPECT_EQ(log, (std::vector<std::string>{"Q.do running=1", "Q.finish", "Q.delete"}));
    EXPECT_EQ(handler.GetLastCommand(), a);
}

TEST_F(CommandHandlerTest, CommandWhoseDoFailsIsDeletedAndLeavesNoLastCommand) {
    handler.PerformCommand(new LogCommand("A", log, &handler));
    log.clear();
    auto* b = new LogCommand("B", log, &handler);
    b->fail = true;
    // The handler finishes and deletes b before the failure reaches the caller, so b must not be
    // used after this line. A was already committed by then, which is why no last command remains.
    EXPECT_THROW(handler.PerformCommand(b), kit::Failure);
    EXPECT_EQ(log, (std::vector<std::string>{"A.commit", "A.finish", "A.delete", "B.do running=1",
                                             "B.finish", "B.delete"}));
    EXPECT_EQ(handler.GetLastCommand(), nullptr);
    EXPECT_EQ(gCommandRunning, 0);
    EXPECT_EQ(AErrorState::Code(), 77);
}

// A command asks what it needs before anything happens: cancelled there,
// it is dropped with the pending command still pending and nothing told of
// a change; confirmed, it runs as any other.
TEST_F(CommandHandlerTest, ACommandCancelledWhenAskedLeavesThePendingOneAndTellsNoChange) {
    const struct {
        const char* name;
        bool answer;
        bool askFails;
        std::vector<std::string> log;
        // Decides both the expected last command and whether the watcher hears of a change.
        bool pendingStays;
    } cases[] = {
        {"cancelled", false, false, {"B.ask running=0", "B.finish", "B.delete"}, true},
        {"failing", true, true, {"B.ask running=0", "B.finish", "B.delete"}, true},
        {"confirmed", true, false, {"B.ask running=0", "A.commit", "A.finish", "A.delete", "B.do running=1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watcher watcher;
        AObject model;
        model.AddDependent(&watcher);
        auto* a = new LogCommand("A", log, &handler);
        handler.PerformCommand(a);
        log.clear();
        // Number 619 and the model as the object to notify make a completed run visible: the
        // watcher gets {619} when B is confirmed and nothing when it is dropped.
        auto* b = new LogCommand("B", log, &handler, true, true, 619, &model);
        b->asks = true;
        b->answer = c.answer;
        b->askFails = c.askFails;
        if (c.askFails) {
            EXPECT_THROW(handler.PerformCommand(b), kit::Failure);
            EXPECT_EQ(AErrorState::Code(), 78);
            AErrorState::Clear();
        } else {
            handler.PerformCommand(b);
        }
        EXPECT_EQ(log, c.log);
        // Just the surviving pointer is evaluated: b has been deleted in the first two cases, a in
        // the third. The cast gives both branches the type ACommand*.
        EXPECT_EQ(handler.GetLastCommand(), c.pendingStays ? static_cast<ACommand*>(a) : b);
        EXPECT_EQ(watcher.codes, c.pendingStays ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{619});
        EXPECT_EQ(gCommandRunning, 0);
        // Ends the command still pending while this pass's model and watcher exist, then empties
        // the log so the next case starts clean.
        handler.CommitLastCommand();
        log.clear();
    }
}

TEST_F(CommandHandlerTest, CommandNotFreedOnCompletionIsFinishedButKept) {
    LogCommand kept("K", log, &handler, false, true);
    // Must come before PerformCommand, since the handler would otherwise delete an object that
    // lives on the stack. The "K.delete" entry is written only when the test's scope ends, after
    // the comparison.
    kept.SetFreeOnCompletion(false);
    handler.PerformCommand(&kept);
    EXPECT_EQ(log, (std::vector<std::string>{"K.do running=1", "K.finish"}));
}

TEST_F(CommandHandlerTest, NestedRunRestoresTheRunningFlagAndAbortClearsAtTheOutermostEnd) {
    // Runs a second command from inside its own DoIt, to show what a nested run does to the global
    // flags.
    struct Outer : LogCommand {
        using LogCommand::LogCommand;
        ACommandHandler* inner = nullptr;
        std::vector<std::string>* innerLog = nullptr;
        void DoIt() override {
            inner->PerformCommand(new LogCommand("In", *innerLog, inner, false, false));
            gAbortRequested = 1;
            LogCommand::DoIt();
        }
    };
    auto* outer = new Outer("Out", log, &handler, false, false);
    outer->inner = &handler;
    outer->innerLog = &log;
    handler.PerformCommand(outer);
    EXPECT_EQ(log[0], "In.do running=1");
    // The inner command fills log[0] to log[2] with do, finish and delete, so log[3] is the
    // outer's own entry. Its running=1 shows that the end of the inner run put the flag back to
    // the outer's value instead of to 0.
    EXPECT_EQ(log[3], "Out.do running=1");
    EXPECT_EQ(gCommandRunning, 0);
    EXPECT_EQ(gAbortRequested, 0);
}

TEST_F(CommandHandlerTest, DoneCommandNotifiesItsNumberAndAnUndoNotifies100) {
    Watcher watcher;
    AObject model;
    model.AddDependent(&watcher);
    auto* a = new LogCommand("A", log, &handler, true, true, 616, &model);
    handler.PerformCommand(a);
    // Run by calling DoIt directly, so it does not replace A as last command. The first call
    // undoes A and notifies 100; the second redoes it and notifies A's own number 616 again.
    AUndoRedoCommand undo(&handler);
    undo.DoIt();
    undo.DoIt();
    EXPECT_EQ(watcher.codes, (std::vector<std::int32_t>{616, 100, 616}));
    // The sender is the command itself in all three notifications, not the undo command or the
    // model.
    EXPECT_EQ(watcher.senders, (std::vector<AObject*>{a, a, a}));
    EXPECT_EQ(log, (std::vector<std::string>{"A.do running=1", "A.undo", "A.redo"}));
    EXPECT_TRUE(a->IsDone());
}

TEST_F(CommandHandlerTest, Menu100PostsUndoOnlyForTheHandlersOwnLastCommand) {
    handler.DoMenuCommand(100);
    EXPECT_TRUE(app.QueueIsEmpty());

    ACommandHandler other;
    auto* foreign = new LogCommand("F", log, &other);
    handler.PerformCommand(foreign);  // kept here although its context is another
    handler.DoMenuCommand(100);
    EXPECT_TRUE(app.QueueIsEmpty());

    handler.PerformCommand(new LogCommand("A", log, &handler));
    handler.DoMenuCommand(100);
    // The menu only queues the undo; nothing is undone until Drain delivers it.
    ASSERT_EQ(app.Queue().Count(), 1u);
    log.clear();
    app.Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"A.undo"}));
    // After the undo A stays the last command but is no longer done, which is what leaves it open
    // to a redo.
    EXPECT_FALSE(handler.GetLastCommand()->IsDone());
}

TEST_F(CommandHandlerTest, Code11FromTheContextCommitsThePendingCommand) {
    auto* a = new LogCommand("A", log, &handler);
    handler.PerformCommand(a);
    log.clear();
    handler.Changed(12);
    EXPECT_TRUE(log.empty());
    AObject stranger;
    // The code is right but the sender is not A's context, so A stays pending. Both the code 11
    // and the context as sender are needed.
    a->Update(11, &stranger, 0);
    EXPECT_TRUE(log.empty());
    handler.Changed(11);
    EXPECT_EQ(log, (std::vector<std::string>{"A.commit", "A.finish", "A.delete"}));
    EXPECT_EQ(handler.GetLastCommand(), nullptr);
}

TEST_F(CommandHandlerTest, UndoneCommandIsFinishedWithoutCommit) {
    handler.PerformCommand(new LogCommand("A", log, &handler));
    AUndoRedoCommand(&handler).DoIt();
    log.clear();
    handler.CommitLastCommand();
    // The command's effect was already taken back, so there is nothing to commit; it is still
    // finished and deleted.
    EXPECT_EQ(log, (std::vector<std::string>{"A.finish", "A.delete"}));
}

TEST_F(CommandHandlerTest, DestroyingTheHandlerDeletesItsLastCommandWithoutCommitting) {
    {
        ACommandHandler local;
        local.PerformCommand(new LogCommand("A", log, &local));
        // Cleared inside the block, so what the log holds afterwards comes from the handler's
        // destructor alone.
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"A.delete"}));
}

TEST_F(CommandHandlerTest, NullContextMeansTheApplication) {
    LogCommand c("C", log, nullptr);
    EXPECT_EQ(c.GetContext(), &app);
    EXPECT_EQ(c.GetTarget(), &app);
    LogCommand big("Big", log, &handler, true, true, 0x12345);
    // The command number keeps the low 16 bits: 0x12345 becomes 0x2345.
    EXPECT_EQ(big.GetCommandNumber(), 0x2345);
}

TEST_F(CommandHandlerTest, PostedNullCommandIsIgnored) {
    handler.PostCommand(nullptr);
    EXPECT_TRUE(app.QueueIsEmpty());
}

}  // namespace

#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

namespace {

// Looks at the cursor from within DoIt, the moment at which it should be the wait cursor. The
// result goes to a variable of the test because the command is deleted after its run.
class CursorCommand : public ACommand {
public:
    CursorCommand(kit::Window* window, bool& waitSeen, bool fail)
        : window_(window), waitSeen_(waitSeen), fail_(fail) {
        InitCommand(7, nullptr, false, false, nullptr);
    }
    void DoIt() override {
        waitSeen_ = WGT_IsWaitCursor(window_);
        if (fail_) AErrorState::Raise(3, 1, 0);
    }

private:
    kit::Window* window_;
    bool& waitSeen_;
    bool fail_;
};

TEST(CommandCursorTest, ActiveWindowShowsTheWaitCursorWhileACommandRuns) {
    kit::testing::Reset();
    kit::res::OpenLibraryText("Test", "module TestMod\nwindow W box 0 0 50 50 label \"W\"\n",
                              "w.dat");
    TestApplication app;
    kit::Window* window = WIN_Load("TestMod", "W");
    WIN_Show(window);
    // The wait cursor is expected on the active window, so the rest means nothing unless this
    // window is the active one.
    ASSERT_EQ(WIN_GetActiveWin(), window);
    // The second pass lets DoIt fail, to show that the cursor is taken off again when an exception
    // leaves the command.
    for (bool fail : {false, true}) {
        bool waitSeen = false;
        auto* command = new CursorCommand(window, waitSeen, fail);
        if (fail) {
            EXPECT_THROW(app.PerformCommand(command), kit::Failure);
        } else {
            app.PerformCommand(command);
        }
        EXPECT_TRUE(waitSeen) << fail;
        EXPECT_FALSE(WGT_IsWaitCursor(window)) << fail;
    }
    AErrorState::Clear();
    kit::testing::Reset();
    kit::res::CloseAllLibraries();
}

// A wrapper that records the notifications it is given.
class Recorder : public AEventHandler {
public:
    std::intptr_t Notify(int code) override {
        codes.push_back(code);
        // A result that depends on the code, such as 144 for 104, proves that the dispatcher hands
        // back the wrapper's own answer.
        return 40 + code;
    }
    std::vector<int> codes;
};

TEST(DispatchKitNotifyTest, CallsTheWrapperAndMarksMenusDirtyForSomeCodes) {
    kit::Widget* widget = WGT_Create();
    Recorder wrapper;
    SetWrapperOf(widget, &wrapper);
    EXPECT_EQ(WrapperOf(widget), &wrapper);
    for (int code : {100, 104, 109, 117, 134, 171}) {
        // Cleared for each code, so the flag left by 104 cannot make 109 look as if it had set it.
        ClearMenusDirty();
        EXPECT_EQ(DispatchKitNotify(widget, code), 40 + code);
        EXPECT_EQ(gMenusDirty != 0, code == 104 || code == 117 || code == 134) << code;
    }
    EXPECT_EQ(wrapper.codes, (std::vector<int>{100, 104, 109, 117, 134, 171}));
    WGT_Terminate(widget);
}

// Packs number and value into one integer, so number 5 with value 3 is seen as 5 * 1000 + 3 =
// 5003.
class PlainHandler : public AEventHandler {
public:
    void DoEvent(std::int32_t number, std::int32_t value, AEvent*) override {
        seen.push_back(number * 1000 + value);
    }
    std::vector<int> seen;
};

TEST(EventTest, PlainEventReachesItsTargetAndIsReleased) {
    TestApplication app;
    PlainHandler target;
    auto* event = new AEvent;
    // The number arrives cut to its low 16 bits: 0x10005 is delivered as 5.
    event->Initialize(0x10005, 3, &target);
    event->SetChangesMenus(true);
    // Cleared after the event is set up, so a dirty flag at the end comes from posting and
    // delivering it.
    ClearMenusDirty();
    app.PostEvent(event);
    app.Drain();  // the sanitizer reports the event if it is not freed
    EXPECT_EQ(target.seen, (std::vector<int>{5003}));
    EXPECT_NE(gMenusDirty, 0);
}

}  // namespace
