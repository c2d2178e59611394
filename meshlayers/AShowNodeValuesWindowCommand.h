// Opens the values window of a mesh layer's nodes (541), or brings the open
// one to the front: one row per node, its number, x and y and one column
// per layer and node parameter.
#pragma once

#include "meshlayers/AShowElemValuesWindowCommand.h"

class AShowNodeValuesWindowCommand : public AShowElemValuesWindowCommand {
public:
    using AShowElemValuesWindowCommand::AShowElemValuesWindowCommand;

protected:
    Table DescribeTable() override;
    AValuesWindowState& State() override;
};
