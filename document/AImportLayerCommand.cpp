/*
 * Imports a chosen file into one layer as a command that can be undone and redone. DoIt collects
 * the options and the file, and ImportIntoLayer does the import and returns the earlier selection
 * and the import state. The command keeps both: UndoIt and RedoIt hand the state back to the
 * layer, and without a state they do nothing.
 */
#include "document/AImportLayerCommand.h"

#include "document/ALayer.h"
#include "document/XLayerDocument.h"
#include "framework/AFile.h"
#include "framework/Alerts.h"

#include <fstream>
#include <locale>

namespace {

XLayerDocument* ProjectOf(ALayer& layer) { return layer.GetLayerDocument(); }

}  // namespace

// The selection is captured before it is cleared, since undo has to bring it back. Whether the
// project was empty must also be asked before Import, which may add the first objects; a layer
// without a project counts as not empty. The caller takes over the selection and the import state
// in the result.
ALayerImportResult ImportIntoLayer(ALayer& layer, std::istream& in, std::int32_t kind, std::int32_t paste,
                                   std::int64_t byteCount, const std::string* path, const std::string& pastVerb,
                                   const std::string& action) {
    ALayerImportResult result;
    XSelectionHandler* handler = layer.GetEffectiveHandler();
    result.selection = handler->TakeSnapshot(nullptr);
    handler->DeselectAll(&layer, 0);
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    XLayerDocument* project = ProjectOf(layer);
    const int wasEmpty = project != nullptr ? project->IsProjectEmpty() : 0;
    result.importState = layer.Import(in, kind, extent, paste, byteCount, 0, path);
    result.fitted = layer.FitImportExtent(extent, wasEmpty, pastVerb, action, "objects");
    return result;
}

// A null layer is accepted here: the command then has no next handler, and its three actions
// return at once.
AImportLayerCommand::AImportLayerCommand(std::int32_t number, ALayer* layer) : fLayer(layer) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, false, true, next);
}

// The command owns the file, the import state and the selection snapshot, but not the layer.
AImportLayerCommand::~AImportLayerCommand() {
    delete fFile;
    delete fImportState;
    delete fSelection;
}

void AImportLayerCommand::DoIt() {
    if (fLayer == nullptr) return;
    std::int32_t kind = 0;
    if (fLayer->ImportOptions(kind) == 0) return;
    XLayerDocument* project = fLayer->GetLayerDocument();
    fFile = project != nullptr ? project->MakeFileForCommand(GetCommandNumber()) : new AFile();
    if (fFile == nullptr) return;
    if (fFile->ChooseExistingFile("Choose file to import:", std::string()) == 0) {
        delete fFile;
        // Cleared because the destructor deletes fFile too.
        fFile = nullptr;
        return;
    }
    const std::string path = fFile->GetPath();
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be read is named to the user and nothing changes.
    if (!in) {
        InfoAlert("Couldn't open the file \"" + path + "\" for import.");
        return;
    }
    // The classic locale makes formatted numbers read with a decimal point, whatever the program's
    // global locale is.
    in.imbue(std::locale::classic());
    // The size is found by seeking to the end; the stream must be back at the start before the
    // import reads it. Binary mode keeps the count in bytes.
    in.seekg(0, std::ios::end);
    const std::int64_t size = static_cast<std::int64_t>(in.tellg());
    in.seekg(0, std::ios::beg);
    const ALayerImportResult result = ImportIntoLayer(*fLayer, in, kind, 0, size, &path, "imported", "Import");
    fImportState = result.importState;
    fSelection = result.selection;
}

void AImportLayerCommand::UndoIt() {
    if (fLayer == nullptr || fImportState == nullptr) return;
    // The import is taken back first, so that the selection is restored on the layer's earlier
    // contents.
    fLayer->UndoImport(fImportState);
    fLayer->GetEffectiveHandler()->RestoreSnapshot(fLayer, fSelection);
}

void AImportLayerCommand::RedoIt() {
    if (fLayer == nullptr || fImportState == nullptr) return;
    // Clears the selection before the import is repeated, in the same order as the first run.
    fLayer->GetEffectiveHandler()->DeselectAll(fLayer, 0);
    fLayer->RedoImport(fImportState);
}

void AImportLayerCommand::GetName(std::string& name, bool) const { name = "Import"; }
