/*
 * Answers the questions the base values window command leaves open, here for contours: the table's
 * size and titles, the window already there, the saved frame and where a new window is kept. The
 * window, its frame and its open flag live in the layer, not in the command.
 */
#include "infolayers/AShowContourValuesWindowCommand.h"

#include "infolayers/AContourLayer.h"
#include "document/project/ADataValuesWindow.h"

AShowContourValuesWindowCommand::AShowContourValuesWindowCommand(std::int32_t number, AContourLayer* layer,
                                                                 std::int32_t causesChange,
                                                                 const ADataValuesWindowInformationRecord* settings)
    : AShowValuesWindowCommand(number, layer, causesChange, settings), fLayer(layer) {}

AShowValuesWindowCommand::Table AShowContourValuesWindowCommand::DescribeTable() {
    const AGraphicContourFamily* family = fLayer->GetContourFamily();
    // A layer without a contour family gives a table of 0 rows, while the columns still follow the
    // layer's parameters.
    return Table{family != nullptr ? family->ContourCount() : 0, fLayer->CountParameters(ALayer::kLayerParameters), 0,
                 "Contour", " Layer"};
}

AWindow* AShowContourValuesWindowCommand::OpenWindow() { return fLayer->GetValuesWindow(); }

AShortRect AShowContourValuesWindowCommand::SavedFrame() { return fLayer->GetValuesWindowFrame(); }

void AShowContourValuesWindowCommand::KeepWindow(ADataValuesWindow* window) {
    fLayer->SetValuesWindow(window);
    fLayer->SetValuesWindowOpen(1);
}
