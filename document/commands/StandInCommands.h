// The commands of the export templates and the DXF import as the layer menus
// make them.  Until those subsystems are built these record what they were
// made with and do nothing when run, so that the menus can be exercised.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"

class AFile;
class ALayer;

// DXF import into a layer (command 15152): owns the chosen file.
class ADXFImpCommand : public ACommand {
public:
    ADXFImpCommand(std::int32_t number, ALayer* layer, AFile* file);
    ~ADXFImpCommand() override;
    ADXFImpCommand(const ADXFImpCommand&) = delete;
    ADXFImpCommand& operator=(const ADXFImpCommand&) = delete;

    ALayer* GetLayer() const { return fLayer; }
    AFile* GetFile() const { return fFile; }

private:
    ALayer* fLayer = nullptr;
    AFile* fFile = nullptr;
};

// Runs an export template on a layer; an empty template text means the
// layer's own.
class AExportLayerByTemplateCommand : public ACommand {
public:
    AExportLayerByTemplateCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer,
                                  const std::string& templateText, std::int32_t showDialog, std::int32_t askFile);

    ALayer* GetLayer() const { return fLayer; }
    const std::string& GetTemplateText() const { return fTemplateText; }
    std::int32_t GetShowDialog() const { return fShowDialog; }
    std::int32_t GetAskFile() const { return fAskFile; }

private:
    ALayer* fLayer = nullptr;
    std::string fTemplateText;
    std::int32_t fShowDialog = 1;
    std::int32_t fAskFile = 1;
};

// Opens the export template editor for a layer.
class AEditExpTmplateCommand : public ACommand {
public:
    AEditExpTmplateCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer);
    ALayer* GetLayer() const { return fLayer; }

private:
    ALayer* fLayer = nullptr;
};
