/*
 * Supplies the grid layer's side of showing a values window: whether there is a table, its size,
 * and the layer's own record of the window, its frame and its open state.
 */
#include "grid/AShowBlockValuesWindowCommand.h"

#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "document/project/ADataValuesWindow.h"

AShowBlockValuesWindowCommand::AShowBlockValuesWindowCommand(std::int32_t number, AGridLayer* layer,
                                                             std::int32_t causesChange,
                                                             const ADataValuesWindowInformationRecord* settings)
    : AShowValuesWindowCommand(number, layer, causesChange, settings), fLayer(layer) {}

bool AShowBlockValuesWindowCommand::HasTable() { return fLayer->GetGraphicGrid() != nullptr; }

AShowValuesWindowCommand::Table AShowBlockValuesWindowCommand::DescribeTable() {
    // The grid is dereferenced unchecked, so HasTable must have answered true.
    const AGraphicGrid& grid = *fLayer->GetGraphicGrid();
    // A grid of 10 columns and 20 rows gives 200 table rows; the 2 added to the parameters are the
    // block's column and row.
    return Table{grid.NumColumns() * grid.NumRows(),
                 fLayer->CountParameters(AGridLayer::kBlockAndLayerParameters) + 2, 0, "Block", " Layer"};
}

AWindow* AShowBlockValuesWindowCommand::OpenWindow() { return fLayer->GetValuesWindow(); }

AShortRect AShowBlockValuesWindowCommand::SavedFrame() { return fLayer->GetValuesWindowFrame(); }

void AShowBlockValuesWindowCommand::KeepWindow(ADataValuesWindow* window) {
    fLayer->SetValuesWindow(window);
    // The pointer and the open flag are set together so that they agree.
    fLayer->SetValuesWindowOpen(1);
}
