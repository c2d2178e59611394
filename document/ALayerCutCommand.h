// Cut of a layer's selected objects (command 101): their export text goes
// to the clipboard and they leave the layer; undo puts them back, the
// clipboard stays as it is.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"

class ADragSelectInfo;
class ALayer;
class XSelectionHandler;

class ALayerCutCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 101;

    ALayerCutCommand(std::int32_t number, ALayer* layer);
    ~ALayerCutCommand() override;
    ALayerCutCommand(const ALayerCutCommand&) = delete;
    ALayerCutCommand& operator=(const ALayerCutCommand&) = delete;

    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    void GetName(std::string& name, bool done) const override;

private:
    ALayer* fLayer = nullptr;
    ADragSelectInfo* fCutRecord = nullptr;
    XSelectionHandler* fHandler = nullptr;
};
