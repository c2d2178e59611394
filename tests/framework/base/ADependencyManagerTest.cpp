/*
 * Checks how change notifications travel from an object to its dependents through the one global
 * dependency manager. Recorders write each update they receive to a log shared by the test, and
 * the log's order and contents are then compared with what is expected. A recorder can also run an
 * action in the middle of an update, which is how the tests destroy objects, alter lists or send a
 * further notification while one is under way. Since the manager outlives each test, objects must
 * leave it when they are destroyed.
 */
#include "framework/base/ADependencyManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Senders are compared by address only, so an entry stays comparable even after its sender is
// gone.
struct Call {
    std::string who;
    std::int32_t what;
    const AObject* sender;
    AChangeData data;
    bool operator==(const Call&) const = default;
};

// A dependent that records every update it receives and can run an action.
class Recorder : public AObject {
public:
    // Keeps a reference to the log, so the log has to be declared before the recorders that write
    // to it.
    Recorder(std::string name, std::vector<Call>& log) : name_(std::move(name)), log_(log) {}
    void Update(std::int32_t what, AObject* sender, AChangeData data) override {
        log_.push_back({name_, what, sender, data});
        // Runs after the entry is logged, so anything the action triggers appears later in the log
        // than this update.
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    std::string name_;
    std::vector<Call>& log_;
};

std::vector<std::string> Names(const std::vector<Call>& log) {
    std::vector<std::string> names;
    for (const Call& c : log) names.push_back(c.who);
    return names;
}

// The lists form a loop, a to b and back to a; the notification ends because the sender is never
// updated by its own change.
TEST(DependencyTest, MutualDependentsUpdateTheOtherOnceAndNeverTheSender) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log);
    a.AddDependent(&b);
    b.AddDependent(&a);
    a.Changed(42, 7);
    EXPECT_EQ(log, (std::vector<Call>{{"B", 42, &a, 7}}));
}

// c can be reached directly and through b but is updated once. d hangs only on b, yet it too is
// told that a is the sender, not b.
TEST(DependencyTest, ReachableDependentIsUpdatedOnceBreadthFirstWithTheOriginalSender) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log), c("C", log), d("D", log);
    a.AddDependent(&b);
    a.AddDependent(&c);
    b.AddDependent(&c);
    b.AddDependent(&d);
    a.Changed(5, 0);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"B", "C", "D"}));
    for (const Call& call : log) EXPECT_EQ(call.sender, &a);
}

TEST(DependencyTest, AddingTwiceKeepsOneEntryAndRemovingOnceRemovesIt) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log), c("C", log);
    a.AddDependent(&b);
    a.AddDependent(&c);
    a.AddDependent(&b);
    // The second addition of b neither repeats it nor moves it behind c.
    EXPECT_EQ(gDependencyManager->DependentsOf(&a), (std::vector<AObject*>{&b, &c}));
    a.RemoveDependent(&b);
    a.Changed(1);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"C"}));
}

TEST(DependencyTest, RemovingAStrangerChangesNothing) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log), stranger("S", log), lonely("L", log);
    a.AddDependent(&b);
    a.RemoveDependent(&stranger);
    lonely.RemoveDependent(&b);
    EXPECT_EQ(gDependencyManager->DependentsOf(&a), (std::vector<AObject*>{&b}));
    // Removing from an object that never had dependents must not leave an empty entry behind.
    EXPECT_FALSE(gDependencyManager->HasEntry(&lonely));
}

TEST(DependencyTest, DestroyedDependentLeavesEveryList) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log);
    auto c = std::make_unique<Recorder>("C", log);
    a.AddDependent(c.get());
    b.AddDependent(c.get());
    a.AddDependent(&b);
    c.reset();
    a.Changed(3);
    // b's list is now empty, so this call logs nothing; the single "B" comes from a's change.
    b.Changed(4);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"B"}));
    EXPECT_EQ(gDependencyManager->DependentsOf(&b), std::vector<AObject*>{});
}

TEST(DependencyTest, DestroyedModelDropsItsListAndItsDependentsForgetIt) {
    std::vector<Call> log;
    Recorder b("B", log);
    auto a = std::make_unique<Recorder>("A", log);
    a->AddDependent(&b);
    const AObject* gone = a.get();
    a.reset();
    // The old address serves only as a key for the lookup and is never dereferenced.
    EXPECT_FALSE(gDependencyManager->HasEntry(gone));
    // B may be destroyed afterwards without touching the dead model.
}

TEST(DependencyTest, DependentDestroyedDuringANotificationIsNotCalledAfterwards) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log);
    auto c = std::make_unique<Recorder>("C", log);
    a.AddDependent(&b);
    a.AddDependent(c.get());
    // c is already due for this notification when b's update destroys it, so the manager has to
    // drop it from the run in progress or it would call a dead object.
    b.onUpdate = [&] { c.reset(); };
    a.Changed(9);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"B"}));
}

// The sender dies while its own Changed is still running, so nothing after that may touch it. C is
// alive and was next in line, but gets no update.
TEST(DependencyTest, SenderDestroyedDuringItsNotificationEndsIt) {
    std::vector<Call> log;
    Recorder b("B", log), c("C", log);
    auto a = std::make_unique<Recorder>("A", log);
    a->AddDependent(&b);
    a->AddDependent(&c);
    b.onUpdate = [&] { a.reset(); };
    Recorder* sender = a.get();
    sender->Changed(9);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"B"}));
}

// A removed dependent that is still alive gets the update in progress, and one added meanwhile
// waits for the next. Only destruction takes an object out of a running notification.
TEST(DependencyTest, ListOfANotificationIsFixedAgainstAddAndRemove) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log), c("C", log), late("Late", log);
    a.AddDependent(&b);
    a.AddDependent(&c);
    b.onUpdate = [&] {
        a.AddDependent(&late);
        a.RemoveDependent(&c);
    };
    a.Changed(1);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"B", "C"}));
}

// The inner change reaches C before the outer one does, so C logs 2 and then 1. Being updated once
// holds for each notification separately, which is why C appears twice.
TEST(DependencyTest, NestedNotificationRunsInsideTheOuterOne) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log), c("C", log);
    a.AddDependent(&b);
    b.AddDependent(&c);
    b.onUpdate = [&] {
        b.onUpdate = nullptr;
        b.Changed(2);
    };
    a.Changed(1);
    EXPECT_EQ(log, (std::vector<Call>{{"B", 1, &a, 0}, {"C", 2, &b, 0}, {"C", 1, &a, 0}}));
}

// A copy with dependents would notify objects that never asked to follow it.
TEST(DependencyTest, CopiesCarryTheFlagsButNoDependents) {
    std::vector<Call> log;
    Recorder a("A", log), b("B", log);
    a.SetFlags(0x30);
    a.AddDependent(&b);
    AObject copy(a);
    EXPECT_EQ(copy.GetFlags(), 0x30u);
    EXPECT_FALSE(gDependencyManager->HasEntry(&copy));
}

// The flag makes both additions do nothing: a does not gain the marked object, and the marked
// object does not gain b, so neither change is logged.
TEST(DependencyTest, ObjectsMarkedWithoutDependentsTakePartOnNeitherSide) {
    std::vector<Call> log;
    Recorder a("A", log), marked("M", log), b("B", log);
    marked.SetFlags(AObject::kNoDependents);
    EXPECT_FALSE(marked.MayHaveDependents());
    a.AddDependent(&marked);
    marked.AddDependent(&b);
    a.Changed(1);
    marked.Changed(1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(gDependencyManager->HasEntry(&marked));
}

TEST(DependencyTest, BaseTypeCodeIsFourBlanks) {
    EXPECT_EQ(AObject().TypeCode(), 0x20202020u);
}

}  // namespace
