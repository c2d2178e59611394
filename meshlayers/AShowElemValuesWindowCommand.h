// Opens the values window of a mesh layer's elements (542), or brings the
// open one to the front: one row per element, its number and one column
// per layer and element parameter.
#pragma once

#include "document/project/AShowValuesWindowCommand.h"
#include "document/project/AValuesWindowState.h"

class AMeshLayer;

class AShowElemValuesWindowCommand : public AShowValuesWindowCommand {
public:
    AShowElemValuesWindowCommand(std::int32_t number, AMeshLayer* layer, std::int32_t causesChange,
                                 const ADataValuesWindowInformationRecord* settings);

protected:
    Table DescribeTable() override;
    AWindow* OpenWindow() override;
    AShortRect SavedFrame() override;
    void KeepWindow(ADataValuesWindow* window) override;
    // The layer's state of this table.
    virtual AValuesWindowState& State();

    AMeshLayer* GetMeshLayer() const { return fLayer; }

private:
    AMeshLayer* fLayer = nullptr;
};
