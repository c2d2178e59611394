// The search of a grid layer's blocks: column by column, each column's rows
// in turn.  `number` tests the column, `number2` the row.
#pragma once

#include "dialogs/ASearchCommand.h"

class AGraphicGrid;
class AGridLayer;

class ASearchGridCommand : public ASearchCommand {
public:
    static constexpr std::int32_t kLayerKind = 2;
    static constexpr std::int32_t kBlocks = 2;

    ASearchGridCommand(std::int32_t menuCommand, AGridLayer* layer, AGraphicGrid* grid);

    ASearchDialog* CreateSearchDialog(ALayer* layer) override;
    std::int32_t Search() override;

protected:
    void RestartFindNext() override;

private:
    AGridLayer* fGridLayer;
    AGraphicGrid* fGrid;
};
