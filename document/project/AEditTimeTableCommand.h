// Command 180: the time table dialog "dTimeTableDBox".  On OK the start,
// the time unit and the periods go to the project's time manager and every
// period's start is computed again.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class ALayer;

class AEditTimeTableCommand : public ADocumentDialogCommand {
public:
    static constexpr const char* kList = "List*TimePeriodList";

    // Made by a layer's menu; the layer's project is the context.
    AEditTimeTableCommand(std::int32_t number, ALayer* layer);
    AEditTimeTableCommand(std::int32_t number, AMeshDocument* document) : ADocumentDialogCommand(number, document) {}

    void DoIt() override;
};
