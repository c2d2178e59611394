// Import of a layer export text file into a layer (cmd::kImportLayer), and the
// reading step that paste shares with it.  Undo gives the layer its import
// record back and restores the selection from before the import.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "document/layers/LayerCommands.h"
#include "framework/ACommand.h"

class AFile;
class ALayer;

// What one import left behind: the layer's record and the selection before.
struct ALayerImportResult {
    AObject* importState = nullptr;
    AObject* selection = nullptr;
    std::int32_t fitted = 1;
};

// Snapshots and clears the selection, reads the stream into the layer and
// checks what it read against the drawing area.  `sectioned` asks a layer
// that reads the sectioned object text to read it.
ALayerImportResult ImportIntoLayer(ALayer& layer, std::istream& in, std::int32_t kind, std::int32_t paste,
                                   std::int64_t byteCount, const std::string* path, const std::string& pastVerb,
                                   const std::string& action, std::int32_t sectioned = 0);

// Undo of an import: the layer takes its record back and the selection
// from before returns.  Redo deselects everything and imports again.
void UndoLayerImport(ALayer& layer, AObject* importState, AObject* selection);
void RedoLayerImport(ALayer& layer, AObject* importState);

// A new file object for the menu command, of the project's kind for it.
AFile* NewFileForCommand(ALayer& layer, std::int32_t command);

class AImportLayerCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = cmd::kImportLayer;

    AImportLayerCommand(std::int32_t number, ALayer* layer);
    ~AImportLayerCommand() override;
    AImportLayerCommand(const AImportLayerCommand&) = delete;
    AImportLayerCommand& operator=(const AImportLayerCommand&) = delete;

    // The layer's import options and the file dialog: false when either is
    // cancelled.
    bool Ask() override;
    // Reads the file chosen, after asking when that was not done yet; a
    // cancel there leaves no change.
    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    bool CanUndo() const override { return fImportState != nullptr; }
    void GetName(std::string& name, bool done) const override;

    AObject* GetImportState() const { return fImportState; }

private:
    ALayer* fLayer = nullptr;
    AFile* fFile = nullptr;
    AObject* fImportState = nullptr;
    AObject* fSelection = nullptr;
    std::int32_t fKind = 0;
};
