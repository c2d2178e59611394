// Copy of a layer's selected objects to the clipboard as a layer export text
// (command 102).  Not undoable.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"

class ALayer;

// The layer's selected objects as the clipboard's export text.
std::string SelectionExportText(ALayer& layer);

class ALayerCopyCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 102;

    ALayerCopyCommand(std::int32_t number, ALayer* layer);
    void DoIt() override;

private:
    ALayer* fLayer = nullptr;
};
