// Opens the block values window of a grid layer (544), or brings the open
// one to the front: one row per block, its column and row and one column
// per layer and block parameter.
#pragma once

#include "document/project/AShowValuesWindowCommand.h"

class AGridLayer;

class AShowBlockValuesWindowCommand : public AShowValuesWindowCommand {
public:
    AShowBlockValuesWindowCommand(std::int32_t number, AGridLayer* layer, std::int32_t causesChange,
                                  const ADataValuesWindowInformationRecord* settings);

protected:
    // A layer without a grid has no blocks to show.
    bool HasTable() override;
    Table DescribeTable() override;
    AWindow* OpenWindow() override;
    AShortRect SavedFrame() override;
    void KeepWindow(ADataValuesWindow* window) override;

private:
    AGridLayer* fLayer = nullptr;
};
