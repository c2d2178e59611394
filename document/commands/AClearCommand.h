// The Clear menu item of a layer (command 104): removes the selected objects
// through the layer's effective selection handler, which records them so
// that undo puts them back.  Objects of a clear that is finally committed are
// freed with its record.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommand.h"

class ADragSelectInfo;
class ALayerBase;
class XSelectionHandler;

class AClearCommand : public ACommand {
public:
    static constexpr std::int32_t kNumber = 104;

    explicit AClearCommand(ALayerBase* layer);
    ~AClearCommand() override;
    AClearCommand(const AClearCommand&) = delete;
    AClearCommand& operator=(const AClearCommand&) = delete;

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    ADragSelectInfo* GetClearRecord() const { return fClearRecord; }

private:
    ALayerBase* fLayer = nullptr;
    XSelectionHandler* fHandler = nullptr;
    ADragSelectInfo* fClearRecord = nullptr;
};
