/*
 * Describes the node table and turns the inherited window handling to the layer's node window
 * state.
 */
#include "meshlayers/AShowNodeValuesWindowCommand.h"

#include "meshlayers/AMeshLayer.h"

AShowValuesWindowCommand::Table AShowNodeValuesWindowCommand::DescribeTable() {
    // The 3 added columns are number, x and y.
    return Table{GetMeshLayer()->GetGraphicMesh().NodeCount(),
                 GetMeshLayer()->CountParameters(ALayer::kLayerParameters | ALayer::kNodeParameters) + 3,
                 static_cast<std::int32_t>(AMeshLayer::kNodeTableWord), "Node", " Layer (Nodes)"};
}

AValuesWindowState& AShowNodeValuesWindowCommand::State() { return GetMeshLayer()->NodeWindowState(); }
