// Command 181: the current-time dialog "dCurTimeDBox".  On OK the chosen
// step of the time table becomes the time manager's current selection.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class ALayer;

class ASetCurrentTimeCommand : public ADocumentDialogCommand {
public:
    static constexpr const char* kList = "List*TimeSelectList";

    // Made by a layer's menu; the layer's project is the context.
    ASetCurrentTimeCommand(std::int32_t number, ALayer* layer);
    ASetCurrentTimeCommand(std::int32_t number, AMeshDocument* document) : ADocumentDialogCommand(number, document) {}

    void DoIt() override;
};
