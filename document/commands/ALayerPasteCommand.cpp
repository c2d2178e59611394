/*
 * Feeds the clipboard text to the import step shared with the import command and keeps the two
 * objects it returns for undo and redo. The clipboard is read twice: at construction for its
 * length, which the undo and change answers use, and in DoIt for the text itself.
 */
#include "document/commands/ALayerPasteCommand.h"

#include "document/commands/AImportLayerCommand.h"
#include "document/layers/ALayer.h"
#include "framework/SystemServices.h"
#include "kit/core/err.h"

#include <locale>
#include <sstream>

ALayerPasteCommand::ALayerPasteCommand(std::int32_t number, ALayer* layer) : fLayer(layer) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, true, true, next);
    try {
        fClipboardLength = static_cast<std::int32_t>(GetClipboardText().size());
    } catch (const kit::Failure&) {
        // A failed read is recorded as -1 instead of leaving the constructor, so CausesChange
        // holds but CanUndo does not.
        ERR_Catched();
        ERR_Recover();
        fClipboardLength = -1;
    }
}

ALayerPasteCommand::~ALayerPasteCommand() {
    delete fImportState;
    delete fSelection;
}

void ALayerPasteCommand::DoIt() {
    if (fLayer == nullptr) return;
    const std::string text = GetClipboardText();
    if (text.empty()) return;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    const ALayerImportResult result = ImportIntoLayer(*fLayer, in, 0, 1, 0, nullptr, "pasted", "Paste");
    // Both objects belong to this command from here on and are deleted in its destructor.
    fImportState = result.importState;
    fSelection = result.selection;
}

void ALayerPasteCommand::UndoIt() {
    if (fLayer != nullptr) UndoLayerImport(*fLayer, fImportState, fSelection);
}

void ALayerPasteCommand::RedoIt() {
    if (fLayer != nullptr) RedoLayerImport(*fLayer, fImportState);
}

void ALayerPasteCommand::GetName(std::string& name, bool) const { name = "Paste"; }
