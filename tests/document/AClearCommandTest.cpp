/*
 * Checks who frees the objects of a clear command. While the clear is done they are out of the
 * container but still alive, so undo can put them back, selected as before; committing then frees
 * them, unless the clear was undone.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"
#include "document/commands/AClearCommand.h"

namespace selection_test {
namespace {

TEST_F(ThreeRectsTest, ClearIsUndoneAndRedoneAndFreesItsObjectsOnceWhenCommitted) {
    a->Select(sel);
    c->Select(sel);
    auto* clear = new AClearCommand(sel);
    std::string name;
    clear->GetName(name, true);
    EXPECT_EQ(name, "Clear");
    EXPECT_TRUE(clear->CanUndo());
    document->PerformCommand(clear);
    ASSERT_EQ(document->GetLastCommand(), clear);
    EXPECT_EQ(sel->container.CountObjects(), 1);

    clear->UndoIt();
    EXPECT_EQ(sel->container.CountObjects(), 3);
    EXPECT_EQ(sel->container.CountSelected(), 2);
    clear->RedoIt();
    EXPECT_EQ(sel->container.CountObjects(), 1);
    EXPECT_EQ(RectObject::destroyed, 0);

    document->CommitLastCommand();
    EXPECT_EQ(RectObject::destroyed, 2);
    // The logged number is 0 for doing and redoing, 1 for undoing.
    EXPECT_EQ(Log(), (std::vector<std::string>{"clear done 0", "clear done 1", "clear done 0"}));
}

TEST_F(ThreeRectsTest, AnUndoneClearLeavesItsObjectsToTheContainer) {
    b->Select(sel);
    auto* clear = new AClearCommand(sel);
    document->PerformCommand(clear);
    clear->UndoIt();
    document->CommitLastCommand();
    EXPECT_EQ(RectObject::destroyed, 0);
    EXPECT_EQ(sel->container.CountObjects(), 3);
}

}  // namespace
}  // namespace selection_test
