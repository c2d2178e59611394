/*
 * Imports a text into a layer so that the step can be undone. Ask collects the kind and the file,
 * DoIt opens the file, and ImportIntoLayer saves the selection, clears it and has the layer read
 * the text. The import state and the saved selection come back in one result; the command owns
 * both and passes them to the undo and redo functions. These functions take the layer and the
 * states as arguments, so they don't depend on the command.
 */
#include "document/commands/AImportLayerCommand.h"

#include "document/layers/ALayer.h"
#include "document/layers/XLayerDocument.h"
#include "framework/AFile.h"
#include "framework/Alerts.h"
#include "framework/base/TextLines.h"
#include "kit/core/err.h"
#include "kit/files/input.h"

#include <locale>

namespace {

XLayerDocument* ProjectOf(ALayer& layer) { return layer.GetLayerDocument(); }

}  // namespace

ALayerImportResult ImportIntoLayer(ALayer& layer, std::istream& in, std::int32_t kind, std::int32_t paste,
                                   std::int64_t byteCount, const std::string* path, const std::string& pastVerb,
                                   const std::string& action, std::int32_t sectioned) {
    ALayerImportResult result;
    XSelectionHandler* handler = layer.GetEffectiveHandler();
    // The snapshot must come before DeselectAll, or there would be no selection left to restore.
    result.selection = handler->TakeSnapshot(nullptr);
    handler->DeselectAll(&layer, 0);
    // The negative width and height mark an extent that holds nothing yet.
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    XLayerDocument* project = ProjectOf(layer);
    // Asked before the import, because afterwards the new objects would count as content.
    const int wasEmpty = project != nullptr ? project->IsProjectEmpty() : 0;
    // A text saved by a spreadsheet or an editor may start with a byte
    // order mark; every layer's reader starts after it.
    SkipByteOrderMark(in);
    // A refused text leaves the selection as it was; the error goes on.
    kit::CatchFrame([&] { result.importState = layer.Import(in, kind, extent, paste, byteCount, sectioned, path); },
                    [&] {
                        handler->RestoreSnapshot(&layer, result.selection);
                        // The error leaves this function before the result is returned, so no
                        // caller could free the snapshot.
                        delete result.selection;
                        return kit::FrameEnd::Propagate;
                    });
    result.fitted = layer.FitImportExtent(extent, wasEmpty, pastVerb, action, "objects");
    return result;
}

void UndoLayerImport(ALayer& layer, AObject* importState, AObject* selection) {
    // No import state means that nothing was imported, for instance because the file could not be
    // opened; undo and redo then do nothing.
    if (importState == nullptr) return;
    // The imported objects go first, then the selection from before the import comes back.
    layer.UndoImport(importState);
    layer.GetEffectiveHandler()->RestoreSnapshot(&layer, selection);
}

void RedoLayerImport(ALayer& layer, AObject* importState) {
    if (importState == nullptr) return;
    // The same order as in the first import: the old selection is cleared before the objects
    // return.
    layer.GetEffectiveHandler()->DeselectAll(&layer, 0);
    layer.RedoImport(importState);
}

AFile* NewFileForCommand(ALayer& layer, std::int32_t command) {
    XLayerDocument* project = layer.GetLayerDocument();
    // A layer without a project gets a plain file object with no filter set here. The caller owns
    // the result either way.
    return project != nullptr ? project->MakeFileForCommand(command) : new AFile();
}

AImportLayerCommand::AImportLayerCommand(std::int32_t number, ALayer* layer) : fLayer(layer) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, false, true, next);
}

AImportLayerCommand::~AImportLayerCommand() {
    delete fFile;
    delete fImportState;
    delete fSelection;
}

bool AImportLayerCommand::Ask() {
    if (fLayer == nullptr) return false;
    fKind = 0;
    if (fLayer->ImportOptions(fKind) == 0) return false;
    // Drops the file of an earlier question, so asking again doesn't leak it.
    delete fFile;
    fFile = NewFileForCommand(*fLayer, GetCommandNumber());
    if (fFile == nullptr) return false;
    if (fFile->ChooseExistingFile("Choose file to import:", std::string()) == 0) {
        // After a cancel no file object is left behind, and the false result keeps the import from
        // going on.
        delete fFile;
        fFile = nullptr;
        return false;
    }
    return true;
}

void AImportLayerCommand::DoIt() {
    if (fLayer == nullptr) return;
    if (!Confirmed()) return;
    // The kind and the file come from Ask, which must have succeeded by now.
    const std::int32_t kind = fKind;
    const std::string path = fFile->GetPath();
    // A file that cannot be read is named to the user and nothing changes;
    // one that never ends (a named pipe, a device) is not opened.
    kit::files::InputFile in(path);
    if (!in) {
        // Nothing was imported, so the command must not count as a change.
        SetCausesChange(false);
        CriticalOkAlert("Couldn't open the file \"" + path + "\" for import. " + in.Reason() + ".");
        return;
    }
    // Numbers are read with a decimal point, whatever the user's locale.
    in.imbue(std::locale::classic());
    in.seekg(0, std::ios::end);
    // The position at the end gives the size in bytes. It includes a byte order mark: a 3-byte
    // mark before 100 bytes of text gives 103, although reading starts after the mark.
    const std::int64_t size = static_cast<std::int64_t>(in.tellg());
    in.seekg(0, std::ios::beg);
    const ALayerImportResult result = ImportIntoLayer(*fLayer, in, kind, 0, size, &path, "imported", "Import");
    fImportState = result.importState;
    fSelection = result.selection;
}

void AImportLayerCommand::UndoIt() {
    if (fLayer != nullptr) UndoLayerImport(*fLayer, fImportState, fSelection);
}

void AImportLayerCommand::RedoIt() {
    if (fLayer != nullptr) RedoLayerImport(*fLayer, fImportState);
}

void AImportLayerCommand::GetName(std::string& name, bool) const { name = "Import"; }
