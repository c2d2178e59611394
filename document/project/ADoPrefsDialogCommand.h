// Command 615: the preferences dialog, which applies what the user chose
// itself.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class ADoPrefsDialogCommand : public ADocumentDialogCommand {
public:
    ADoPrefsDialogCommand(std::int32_t number, AMeshDocument* document) : ADocumentDialogCommand(number, document) {}
    void DoIt() override;
};
