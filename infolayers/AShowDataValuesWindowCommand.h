// Opens the values window of a data layer (540 from the menu; 543 when a
// project reopens the window that was open when it was saved), or brings
// the open one to the front.  The window shows the layer's points: X, Y and
// each data parameter.
#pragma once

#include "document/project/AShowValuesWindowCommand.h"

class ADataLayer;

class AShowDataValuesWindowCommand : public AShowValuesWindowCommand {
public:
    static constexpr std::int32_t kShowCommand = 540;
    static constexpr std::int32_t kReopenCommand = 543;

    AShowDataValuesWindowCommand(std::int32_t number, ADataLayer* layer, std::int32_t causesChange,
                                 const ADataValuesWindowInformationRecord* settings);

protected:
    // A layer without data has nothing to show.
    bool HasTable() override;
    Table DescribeTable() override;
    AWindow* OpenWindow() override;
    AShortRect SavedFrame() override;
    void KeepWindow(ADataValuesWindow* window) override;

private:
    ADataLayer* fLayer = nullptr;
};
