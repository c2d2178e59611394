// "Import DXF" (15152) on a layer: converts the chosen drawing into the
// layer's object text (sectioned for the layers that read it, plain point
// lists for the others), hands it to the layer's import and offers to fit
// the drawing area.  Undo and redo give the layer its import record.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"

class AFile;
class ALayer;

class ADXFImpCommand : public ACommand {
public:
    // Owns the file.
    ADXFImpCommand(std::int32_t number, ALayer* layer, AFile* file);
    ~ADXFImpCommand() override;
    ADXFImpCommand(const ADXFImpCommand&) = delete;
    ADXFImpCommand& operator=(const ADXFImpCommand&) = delete;

    static ACommand* Make(std::int32_t number, ALayer* layer, AFile* file);

    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    bool CanUndo() const override { return fImportState != nullptr; }
    void GetName(std::string& name, bool done) const override;

    ALayer* GetLayer() const { return fLayer; }
    AFile* GetFile() const { return fFile; }
    AObject* GetImportState() const { return fImportState; }

    // The project's arc step of the layer in degrees (18 without a project).
    static double ArcStepOf(ALayer& layer);

private:
    ALayer* fLayer = nullptr;
    AFile* fFile = nullptr;
    AObject* fImportState = nullptr;
    AObject* fSelection = nullptr;
};
