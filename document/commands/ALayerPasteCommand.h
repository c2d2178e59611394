// Paste of the clipboard's layer export text into a layer (command 103).
// An empty clipboard does nothing and leaves Undo alone; undo of a paste
// restores the selection from before it.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"

class ALayer;

class ALayerPasteCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 103;

    ALayerPasteCommand(std::int32_t number, ALayer* layer);
    ~ALayerPasteCommand() override;
    ALayerPasteCommand(const ALayerPasteCommand&) = delete;
    ALayerPasteCommand& operator=(const ALayerPasteCommand&) = delete;

    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    bool CanUndo() const override { return fImportState != nullptr && fClipboardLength > 0; }
    bool CausesChange() const override { return fClipboardLength != 0; }
    void GetName(std::string& name, bool done) const override;

private:
    ALayer* fLayer = nullptr;
    AObject* fImportState = nullptr;
    // The clipboard text's length when the command was made; -1 when it
    // could not be read.
    std::int32_t fClipboardLength = 0;
    AObject* fSelection = nullptr;
};
