// A change of a layer's selection as a command.  It snapshots the selection
// when it is made; its creator then changes the selection and posts it.  It
// is neither undoable nor a change of the document, so selecting never
// disturbs Undo; it tells the layer's window so that what depends on the
// selection follows.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"

class ALayerBase;
class XSelectionHandler;

class ASelectionCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 10004;
    // The change code that the window hears.
    static constexpr std::int32_t kSelectionChanged = 15;

    ASelectionCommand(ALayerBase* layer, XSelectionHandler* handler);
    ~ASelectionCommand() override;
    ASelectionCommand(const ASelectionCommand&) = delete;
    ASelectionCommand& operator=(const ASelectionCommand&) = delete;

    void DoIt() override;
    // The first undo snapshots the selection as it is then, so that redo
    // restores it.
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    virtual ALayerBase* GetLayer() { return fLayer; }
    virtual XSelectionHandler* GetHandler() { return fHandler; }
    virtual AObject* GetBeforeSnapshot() { return fBefore; }
    AObject* GetAfterSnapshot() const { return fAfter; }

private:
    void NotifyWindow();

    ALayerBase* fLayer = nullptr;
    XSelectionHandler* fHandler = nullptr;
    AObject* fBefore = nullptr;
    AObject* fAfter = nullptr;
    std::int32_t fSavedLayerState = 0;
};
