/*
 * Joins copy and clear into one command: the export text goes to the clipboard, then the inherited
 * clear runs.
 */
#include "document/commands/ALayerCutCommand.h"

#include "document/layers/ALayer.h"
#include "document/commands/ALayerCopyCommand.h"
#include "framework/SystemServices.h"

ALayerCutCommand::ALayerCutCommand(std::int32_t number, ALayer* layer) : AClearCommand(layer), fCutLayer(layer) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, true, true, next);
}

void ALayerCutCommand::DoIt() {
    if (fCutLayer == nullptr) return;
    // The text must be taken before the clear, because it is written from the selected objects.
    PutClipboardText(SelectionExportText(*fCutLayer));
    AClearCommand::DoIt();
}

void ALayerCutCommand::GetName(std::string& name, bool) const { name = "Cut"; }
