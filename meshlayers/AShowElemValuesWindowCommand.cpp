/*
 * Gives the base command the size and titles of a mesh layer's element table, and the window and
 * frame remembered in the layer. Window, frame and open mark are all reached through the virtual
 * State(), so a derived command can serve another table by overriding that and DescribeTable.
 */
#include "meshlayers/AShowElemValuesWindowCommand.h"

#include "document/project/ADataValuesWindow.h"
#include "meshlayers/AMeshLayer.h"

AShowElemValuesWindowCommand::AShowElemValuesWindowCommand(std::int32_t number, AMeshLayer* layer,
                                                           std::int32_t causesChange,
                                                           const ADataValuesWindowInformationRecord* settings)
    : AShowValuesWindowCommand(number, layer, causesChange, settings), fLayer(layer) {}

AShowValuesWindowCommand::Table AShowElemValuesWindowCommand::DescribeTable() {
    // The added column holds the element number: 4 parameters give 5 columns.
    return Table{fLayer->GetGraphicMesh().ElementCount(),
                 fLayer->CountParameters(ALayer::kLayerParameters | ALayer::kElementParameters) + 1, 0, "Element",
                 " Layer (Elements)"};
}

AValuesWindowState& AShowElemValuesWindowCommand::State() { return fLayer->ElementWindowState(); }

AWindow* AShowElemValuesWindowCommand::OpenWindow() { return State().window; }

AShortRect AShowElemValuesWindowCommand::SavedFrame() { return State().frame; }

void AShowElemValuesWindowCommand::KeepWindow(ADataValuesWindow* window) {
    State().window = window;
    State().open = 1;
}
