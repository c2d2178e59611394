// Command 525 and the layers button: shows the project's separate layers
// window, making it first when the project has none open.  Whether it
// counts as a change of the project is its maker's choice.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class AShowLayersWindowCommand : public ADocumentDialogCommand {
public:
    static constexpr const char* kTitlePrefix = "Layers of ";

    AShowLayersWindowCommand(std::int32_t number, AMeshDocument* document, bool changesDocument)
        : ADocumentDialogCommand(number, document, changesDocument) {}
    void DoIt() override;
};
