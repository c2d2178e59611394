// Command 520: the layers dialog, which applies its list of layers itself.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class ADoLayersDialogCommand : public ADocumentDialogCommand {
public:
    ADoLayersDialogCommand(std::int32_t number, AMeshDocument* document)
        : ADocumentDialogCommand(number, document) {}
    void DoIt() override;
};
