/*
 * Checks that selecting stays outside the document's undo chain, while the selection command can
 * still undo and redo when called directly. One test performs a real edit and then a selection
 * command, and expects the edit to remain the last command. The other calls the command by hand
 * and compares the selected names and the selection word after each step.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"
#include "document/commands/ASelectionCommand.h"

namespace selection_test {
namespace {

// An undoable command that changes nothing.
class EditCommand : public ACommand {
public:
    explicit EditCommand(ACommandHandler* context) { InitCommand(7, context, true, true, nullptr); }
    void GetName(std::string& name, bool) const override { name = "Edit"; }
};

TEST_F(ThreeRectsTest, SelectingNeverDisturbsUndo) {
    auto* edit = new EditCommand(document);
    document->PerformCommand(edit);
    auto* command = new ASelectionCommand(sel, sel);
    EXPECT_EQ(command->GetCommandNumber(), 10004);
    EXPECT_FALSE(command->CanUndo());
    EXPECT_FALSE(command->CausesChange());
    std::string name;
    command->GetName(name, true);
    EXPECT_EQ(name, "Selection");
    sel->SelectPart(sel, PartOfObject(b), 1);
    // The edit must survive this call as the last command, still done, although the selection
    // command ran after it.
    document->PerformCommand(command);
    EXPECT_EQ(document->GetLastCommand(), edit);
    EXPECT_TRUE(edit->IsDone());
}

TEST_F(ThreeRectsTest, TheFirstUndoSnapshotsTheSelectionSoThatRedoRestoresIt) {
    ChangeRecorder window;
    document->AddDependent(&window);
    a->Select(sel);
    sel->SetSelectionWord(7);
    ASelectionCommand command(sel, sel);
    // The constructor takes this snapshot, so it holds "a" with word 7 and nothing of the changes
    // made below before DoIt.
    ASSERT_NE(command.GetBeforeSnapshot(), nullptr);
    a->Deselect(sel);
    b->Select(sel);
    command.DoIt();
    EXPECT_EQ(sel->GetSelectionWord(), 0);
    EXPECT_EQ(window.codes, std::vector<std::int32_t>{ASelectionCommand::kSelectionChanged});

    command.UndoIt();
    EXPECT_EQ(sel->container.Selected(), "a");
    EXPECT_EQ(sel->GetSelectionWord(), 7);
    command.RedoIt();
    EXPECT_EQ(sel->container.Selected(), "b");
    EXPECT_EQ(sel->GetSelectionWord(), 0);
    // The after-snapshot is taken once: a later change does not enter it.
    c->Select(sel);
    // This undo runs with "c" also selected; the redo must still give "b" alone.
    command.UndoIt();
    command.RedoIt();
    EXPECT_EQ(sel->container.Selected(), "b");
    document->RemoveDependent(&window);
}

}  // namespace
}  // namespace selection_test
