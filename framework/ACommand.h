// A user action as an object: run once by its context (a command handler),
// then kept as the context's last command for undo and redo, or finished and
// deleted.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AEvent.h"

class ACommandHandler;

class ACommand : public AEvent {
public:
    ACommand() = default;
    ~ACommand() override = default;

    // A context of null means the application.
    virtual void InitCommand(std::int32_t number, ACommandHandler* context, bool canUndo,
                             bool causesChange, AObject* objectToNotify);

    // Runs the command through its context, then marks the menus dirty.
    void Dispatch() override;
    bool FreeOnCompletion() const override { return fFreeOnCompletion != 0; }
    // Code 11 from the context commits the context's pending command.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;

    virtual void Commit() {}
    // Asks the person what the command needs (its dialog) before anything
    // else happens: false when they cancel, and the command is then dropped
    // as if it had never been chosen, the pending command and the
    // project's changed mark left as they were.  The base asks nothing.
    virtual bool Ask() { return true; }
    // Whether the person confirmed what Ask asks, asking now when that was
    // not done yet (the handler asks before it commits; a command run by
    // itself asks in DoIt).  A command not confirmed can neither be undone
    // nor change anything.
    bool Confirmed();
    virtual void DoIt() {}
    virtual void RedoIt() { DoIt(); }
    virtual void UndoIt() {}
    // Tells the object to notify: the command's number when done, 100 when
    // undone.
    virtual void NotifyChange();
    // An undoable command becomes a dependent of its context.
    virtual void WatchContext();
    virtual AObject* GetAuxObject() const { return fAuxObject; }
    virtual void Finish() {}
    virtual bool CanUndo() const { return fCanUndo != 0; }
    virtual bool CausesChange() const { return fCausesChange != 0; }
    virtual ACommandHandler* GetContext() const { return fContext; }
    // The text shown after "Undo " or "Redo ".
    virtual void GetName(std::string& name, bool done) const;
    virtual std::uint16_t GetCommandNumber() const {
        return static_cast<std::uint16_t>(fNumber & 0xFFFF);
    }

    bool IsDone() const { return fDone != 0; }
    void SetDone(bool done) { fDone = done ? 1 : 0; }
    void SetCanUndo(bool on) { fCanUndo = on ? 1 : 0; }
    void SetCausesChange(bool on) { fCausesChange = on ? 1 : 0; }
    void SetFreeOnCompletion(bool on) { fFreeOnCompletion = on ? 1 : 0; }
    AObject* GetObjectToNotify() const { return fObjectToNotify; }

protected:
    std::int32_t fDone = 0;
    ACommandHandler* fContext = nullptr;
    AObject* fObjectToNotify = nullptr;
    std::int32_t fCanUndo = 1;
    std::int32_t fCausesChange = 1;
    std::int32_t fFreeOnCompletion = 1;
    AObject* fAuxObject = nullptr;

private:
    enum class Answer { kNotAsked, kConfirmed, kCancelled };
    Answer fAnswer = Answer::kNotAsked;
};
