// Export of a layer to a layer export text file (command 15351): the user
// names the file, proposed as the layer's name with ".exp", and the layer
// writes its objects with 15 significant digits.  Not undoable.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"

class AFile;
class ALayer;

class AExportLayerCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 15351;
    // Significant digits of the numbers of an export text.
    static constexpr int kPrecision = 15;

    AExportLayerCommand(std::int32_t number, ALayer* layer);
    ~AExportLayerCommand() override;
    AExportLayerCommand(const AExportLayerCommand&) = delete;
    AExportLayerCommand& operator=(const AExportLayerCommand&) = delete;

    void DoIt() override;

private:
    ALayer* fLayer = nullptr;
    AFile* fFile = nullptr;
};
