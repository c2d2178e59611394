// Command 1111: the print-area dialog "dPrintAreaDBox".  The print area
// must be a positive rectangle inside the drawing area; a refused entry
// shows why and the dialog opens again with the stored area.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class ASetPrintAreaDialogCommand : public ADocumentDialogCommand {
public:
    static constexpr std::int32_t kNumber = 1111;

    ASetPrintAreaDialogCommand(std::int32_t number, AMeshDocument* document)
        : ADocumentDialogCommand(number, document) {}

    void DoIt() override;
};
