// The values window command of every layer kind: brings the layer's open
// window of the table to the front, or opens a new one on the layer with
// the table's rows and columns (the kind's values-table role describes
// them, XValuesTable.h), at the frame the layer saved, titled
// "<document>: <layer><suffix>", and restores the settings it was given (a
// project reopening a window saved open).  The layer hears the window close
// (code 11) as its dependent.  Not undoable; from a menu it marks the
// document changed.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/ACommand.h"

class ADataValuesWindowInformationRecord;
class ALayer;

class AShowValuesWindowCommand : public ACommand {
public:
    // The window of the table the word names; keeps a copy of the settings
    // (none: the window's defaults).
    AShowValuesWindowCommand(std::int32_t number, ALayer* layer, std::intptr_t word, std::int32_t causesChange,
                             const ADataValuesWindowInformationRecord* settings);
    ~AShowValuesWindowCommand() override;

    void DoIt() override;

private:
    ALayer* fLayer = nullptr;
    std::intptr_t fWord = 0;
    std::unique_ptr<ADataValuesWindowInformationRecord> fSettings;
};
