// Command 520: the layers dialog of the dialog services, which applies its
// edits itself; without services nothing opens.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class ADoLayersDialogCommand : public ADocumentDialogCommand {
public:
    ADoLayersDialogCommand(std::int32_t number, AMeshDocument* document)
        : ADocumentDialogCommand(number, document) {}
    void DoIt() override;
};
