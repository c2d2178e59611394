// Command 613: the drawing-size dialog "dDrawingSizeDialogBox".  The
// drawing area takes the typed origin and extent when the scale manager can
// draw it; the drawing view then shows the new size.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class ADoDrawingSizeDialogCommand : public ADocumentDialogCommand {
public:
    static constexpr std::int32_t kNumber = 613;
    static constexpr const char* kTooLarge =
        "Sorry, the requested document size is too large...\nTry reducing the scale in Scale & Units dialog box.";

    ADoDrawingSizeDialogCommand(std::int32_t number, AMeshDocument* document)
        : ADocumentDialogCommand(number, document) {}

    void DoIt() override;
};
