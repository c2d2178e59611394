// The DXF import as the layer menus make it.  Until that subsystem is built
// it records what it was made with and does nothing when run, so that the
// menus can be exercised.
#pragma once

#include <cstdint>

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
