/*
 * Creates a new layers dialog for the command's document and hands it to RunAndClose.
 */
#include "document/ADoLayersDialogCommand.h"

#include "document/ALayersDialog.h"

void ADoLayersDialogCommand::DoIt() {
    auto* dialog = new ALayersDialog(GetDocument());
    RunAndClose(*dialog);
}
