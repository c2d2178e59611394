// Opens the values window of an information or domain layer (543), or
// brings the open one to the front: one row per contour, one column per
// layer parameter.
#pragma once

#include "document/project/AShowValuesWindowCommand.h"

class AContourLayer;

class AShowContourValuesWindowCommand : public AShowValuesWindowCommand {
public:
    AShowContourValuesWindowCommand(std::int32_t number, AContourLayer* layer, std::int32_t causesChange,
                                    const ADataValuesWindowInformationRecord* settings);

protected:
    Table DescribeTable() override;
    AWindow* OpenWindow() override;
    AShortRect SavedFrame() override;
    void KeepWindow(ADataValuesWindow* window) override;

private:
    AContourLayer* fLayer = nullptr;
};
