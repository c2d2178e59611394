// Opens the values window of a data layer (540 from the menu; 543 when a
// project reopens the window that was open when it was saved), or brings
// the open one to the front.  The window shows the layer's points: X, Y and
// each data parameter.  Not undoable; the menu's command marks the document
// changed.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/ACommand.h"

class ADataLayer;
class ADataValuesWindowInformationRecord;

class AShowDataValuesWindowCommand : public ACommand {
public:
    static constexpr std::int32_t kShowCommand = 540;
    static constexpr std::int32_t kReopenCommand = 543;

    // Keeps a copy of the settings (none: the window's defaults).
    AShowDataValuesWindowCommand(std::int32_t number, ADataLayer* layer, std::int32_t causesChange,
                                 const ADataValuesWindowInformationRecord* settings);
    ~AShowDataValuesWindowCommand() override;

    void DoIt() override;

private:
    ADataLayer* fLayer = nullptr;
    std::unique_ptr<ADataValuesWindowInformationRecord> fSettings;
};
