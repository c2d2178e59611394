/*
 * Fits the base values window command to a data layer, whose container supplies the rows and
 * columns. The window and its frame are kept by the layer, so the command itself holds only the
 * layer pointer.
 */
#include "infolayers/AShowDataValuesWindowCommand.h"

#include "infolayers/ADataContainer.h"
#include "infolayers/ADataLayer.h"
#include "document/project/ADataValuesWindow.h"

AShowDataValuesWindowCommand::AShowDataValuesWindowCommand(std::int32_t number, ADataLayer* layer,
                                                           std::int32_t causesChange,
                                                           const ADataValuesWindowInformationRecord* settings)
    : AShowValuesWindowCommand(number, layer, causesChange, settings), fLayer(layer) {}

bool AShowDataValuesWindowCommand::HasTable() { return fLayer->GetContainer() != nullptr; }

AShowValuesWindowCommand::Table AShowDataValuesWindowCommand::DescribeTable() {
    // The container is dereferenced unchecked, so this may be called only when HasTable has
    // returned true.
    const ADataContainer& data = *fLayer->GetContainer();
    // The two extra columns are X and Y: 100 points with 3 parameters make 100 rows and 5 columns.
    return Table{data.CountPoints(), data.CountParameters() + 2, 0, "Data", " Layer"};
}

AWindow* AShowDataValuesWindowCommand::OpenWindow() { return fLayer->GetValuesWindow(); }

AShortRect AShowDataValuesWindowCommand::SavedFrame() { return fLayer->GetValuesWindowFrame(); }

void AShowDataValuesWindowCommand::KeepWindow(ADataValuesWindow* window) { fLayer->SetValuesWindow(window); }

