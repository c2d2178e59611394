#include "framework/ACommandHandler.h"

#include "framework/AApplication.h"
#include "framework/AMenuManager.h"
#include "kit/core/err.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

std::int32_t gCommandRunning = 0;
std::int32_t gBreakAllowed = 0;
std::int32_t gAbortRequested = 0;

ACommandHandler::~ACommandHandler() {
    ACommand* last = fLastCommand;
    fLastCommand = nullptr;
    delete last;
}

void ACommandHandler::DoMenuCommand(std::int32_t number) {
    if ((number & 0xFFFF) != 100) return;
    if (fLastCommand != nullptr && fLastCommand->GetContext() == this) {
        PostCommand(new AUndoRedoCommand(this));
    }
}

void ACommandHandler::UpdateMenus() {
    SetUpMenus();
    SetUpUndoMenu();
}

void ACommandHandler::SetUpUndoMenu() {
    if (fLastCommand == nullptr || !fLastCommand->CanUndo()) return;
    EnableMenuCommand(100, true);
    std::string name;
    const bool done = fLastCommand->IsDone();
    fLastCommand->GetName(name, done);
    if (gApplication != nullptr) {
        gApplication->SetUndoMenuText(done, fLastCommand->GetCommandNumber(), name);
    }
}

namespace {

// Shows the wait cursor over the active window while a command runs and puts
// the window's own cursor back afterwards.
class WaitCursor {
public:
    WaitCursor() : window_(WIN_GetActiveWin()) {
        if (window_ != nullptr) {
            cursor_ = WGT_GetCursor(window_);
            WGT_UseWaitCursor(window_);
        }
    }
    // On the normal path the cursor goes back only when the window is still
    // the active one.
    void Restore() {
        if (window_ != nullptr && WIN_GetActiveWin() == window_) WGT_UseCursor(window_, cursor_);
    }
    // After an error it goes onto whichever window is active now.
    void RestoreOnActive() {
        if (window_ == nullptr) return;
        if (kit::Window* now = WIN_GetActiveWin()) WGT_UseCursor(now, cursor_);
    }

private:
    kit::Window* window_ = nullptr;
    kit::Cursor* cursor_ = nullptr;
};

}  // namespace

void ACommandHandler::PerformCommand(ACommand* command) {
    if (command == nullptr) return;
    // A command cancelled in its dialog changes nothing: not the pending
    // command (its Undo stays offered), not the project's changed mark.
    const auto drop = [command] {
        command->Finish();
        if (command->FreeOnCompletion()) delete command;
    };
    bool confirmed = false;
    kit::CatchFrame([&] { confirmed = command->Confirmed(); },
                    [&] {
                        drop();
                        return kit::FrameEnd::Propagate;
                    });
    if (!confirmed) {
        drop();
        return;
    }
    if (command->CausesChange() || command->CanUndo()) {
        kit::CatchFrame([this] { CommitLastCommand(); },
                        [command] {
                            // The new command never ran; it is not left to leak.
                            if (command->FreeOnCompletion()) delete command;
                            return kit::FrameEnd::Propagate;
                        });
    }

    const std::int32_t savedRunning = gCommandRunning;
    auto restoreFlags = [savedRunning] {
        gCommandRunning = savedRunning;
        if (gCommandRunning == 0) gAbortRequested = 0;
    };
    WaitCursor cursor;
    kit::CatchFrame(
        [&] {
            gCommandRunning = 1;
            command->DoIt();
            command->SetDone(true);
            command->NotifyChange();
            if (command->CanUndo()) {
                fLastCommand = command;
                command->WatchContext();
            } else {
                command->Finish();
                if (command->FreeOnCompletion()) delete command;
            }
            cursor.Restore();
            restoreFlags();
        },
        [&] {
            restoreFlags();
            if (fLastCommand == command) fLastCommand = nullptr;
            command->Finish();
            if (command->FreeOnCompletion()) delete command;
            cursor.RestoreOnActive();
            return kit::FrameEnd::Propagate;
        });
}

void ACommandHandler::CommitLastCommand() {
    ACommand* last = fLastCommand;
    if (last == nullptr) return;
    if (last->IsDone()) last->Commit();
    last->Finish();
    if (last->FreeOnCompletion()) {
        // Forget it first: deleting it may reach this handler again.
        if (fLastCommand == last) fLastCommand = nullptr;
        delete last;
    }
}

AUndoRedoCommand::AUndoRedoCommand(ACommandHandler* context) {
    InitCommand(100, context, false, false, nullptr);
}

void AUndoRedoCommand::DoIt() {
    ACommandHandler* context = GetContext();
    ACommand* last = context != nullptr ? context->GetLastCommand() : nullptr;
    if (last == nullptr) return;
    if (last->IsDone()) {
        last->UndoIt();
    } else {
        last->RedoIt();
    }
    last->SetDone(!last->IsDone());
    // The object to notify hears 100 after an undo and the command's own
    // number after a redo.
    last->NotifyChange();
    MarkMenusDirty();
}
