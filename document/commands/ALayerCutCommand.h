// Cut of a layer's selected objects (command 101): their export text goes
// to the clipboard and they leave the layer as with Clear; undo puts them
// back, the clipboard stays as it is.
#pragma once

#include <cstdint>
#include <string>

#include "document/commands/AClearCommand.h"

class ALayer;

class ALayerCutCommand : public AClearCommand {
public:
    static constexpr std::int32_t kNumber = 101;

    ALayerCutCommand(std::int32_t number, ALayer* layer);

    void DoIt() override;
    void GetName(std::string& name, bool done) const override;

private:
    ALayer* fCutLayer = nullptr;
};
