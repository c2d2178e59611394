// Command 522: every layer is shown.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class AShowAllLayersCommand : public ADocumentDialogCommand {
public:
    AShowAllLayersCommand(std::int32_t number, AMeshDocument* document) : ADocumentDialogCommand(number, document) {}
    void DoIt() override;
};
