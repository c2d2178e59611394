// A handler that runs commands and keeps the last undoable one.
#pragma once

#include <cstdint>

#include "framework/ACommand.h"
#include "framework/AEventHandler.h"

class ACommandHandler : public AEventHandler {
public:
    ACommandHandler() = default;
    // Deletes the last command without committing or finishing it.
    ~ACommandHandler() override;
    ACommandHandler(const ACommandHandler&) = delete;
    ACommandHandler& operator=(const ACommandHandler&) = delete;

    // Number 100 posts an undo/redo command when this handler holds a last
    // command of its own.
    void DoMenuCommand(std::int32_t number) override;
    // SetUpMenus, then SetUpUndoMenu.
    void UpdateMenus() override;

    virtual void SetUpUndoMenu();
    virtual ACommandHandler* GetCommandHandler() { return this; }
    // Runs a command: asks what it needs (ACommand::Ask; a cancel drops it
    // there), commits the pending one when the new one can undo or causes
    // change, runs DoIt under the wait cursor, notifies, and keeps or
    // deletes the command.  Errors pass outwards after clean-up.
    virtual void PerformCommand(ACommand* command);
    // Commits, finishes and (when free on completion) deletes the last command.
    virtual void CommitLastCommand();
    virtual ACommand* GetLastCommand() const { return fLastCommand; }
    // Forgets the last command without deleting it.
    virtual void ClearLastCommand() { fLastCommand = nullptr; }

protected:
    ACommand* fLastCommand = nullptr;
};

// Undo and redo (command 100) of its context's last command.
class AUndoRedoCommand : public ACommand {
public:
    explicit AUndoRedoCommand(ACommandHandler* context);
    void DoIt() override;
};

// 1 while PerformCommand runs a command; nested runs save and restore it.
extern std::int32_t gCommandRunning;
// Set by a progress dialog that lets the user break the running command.
extern std::int32_t gBreakAllowed;
// Set when the user asked to break; long work polls it.  Cleared when the
// outermost command ends.
extern std::int32_t gAbortRequested;
