// Command 521: every layer but the current one is hidden.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class AHideOtherLayersCommand : public ADocumentDialogCommand {
public:
    AHideOtherLayersCommand(std::int32_t number, AMeshDocument* document)
        : ADocumentDialogCommand(number, document) {}
    void DoIt() override;
};
