// An undoable change of the drawing scale: the scale manager's and the
// scroller's state is saved at construction, so that undo and redo put the
// view back exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/ACommand.h"
#include "framework/AScaleManagerBase.h"

class ALayerBase;

class AZoomScaleCommand : public ACommand {
public:
    // Saves the state of the layer's scale manager and scroller; the
    // layer's next handler is the context and is told of the change.
    AZoomScaleCommand(std::int32_t number, ALayerBase* layer, bool canUndo, bool causesChange, std::string name);

    void GetName(std::string& name, bool done) const override;
    // The present state is kept for redo and the saved one applied.
    void UndoIt() override;
    void RedoIt() override;

private:
    std::unique_ptr<AScaleManagerStateInfoBase> fStateInfo;
    std::string fName;
};
