/*
 * Carries a command through its life: it is set up with a context, dispatched to that context's
 * PerformCommand, asked for confirmation once, and reports its change to the object to notify. An
 * undoable command also listens to its context, so that code 11 from there commits it.
 */
#include "framework/ACommand.h"

#include "framework/AApplication.h"
#include "framework/ACommandHandler.h"
#include "framework/AMenuManager.h"

void ACommand::InitCommand(std::int32_t number, ACommandHandler* context, bool canUndo,
                           bool causesChange, AObject* objectToNotify) {
    if (context == nullptr) context = gApplication;
    Initialize(number, 0, context);
    fContext = context;
    fObjectToNotify = objectToNotify;
    fCanUndo = canUndo ? 1 : 0;
    fCausesChange = causesChange ? 1 : 0;
}

bool ACommand::Confirmed() {
    // The answer is kept, so Ask runs once however often this is called: PerformCommand gets it
    // first, and a later call from DoIt shows no second dialog.
    if (fAnswer == Answer::kNotAsked) fAnswer = Ask() ? Answer::kConfirmed : Answer::kCancelled;
    if (fAnswer == Answer::kCancelled) {
        SetCanUndo(false);
        SetCausesChange(false);
    }
    return fAnswer == Answer::kConfirmed;
}

void ACommand::Dispatch() {
    // PerformCommand may delete this command, so no field is read after it.
    if (fContext != nullptr) fContext->PerformCommand(this);
    MarkMenusDirty();
}

void ACommand::Update(std::int32_t what, AObject* sender, AChangeData) {
    // The context may delete this command here; nothing of it is used after.
    if (what == 11 && fContext != nullptr && sender == fContext) fContext->CommitLastCommand();
}

void ACommand::NotifyChange() {
    if (!CausesChange() || fObjectToNotify == nullptr) return;
    if (IsDone()) {
        fObjectToNotify->Changed(GetCommandNumber(), AsChangeData(this));
    } else {
        fObjectToNotify->Changed(100, AsChangeData(this));
    }
}

void ACommand::WatchContext() {
    if (CanUndo() && fContext != nullptr) fContext->AddDependent(this);
}

void ACommand::GetName(std::string& name, bool) const { name.clear(); }
