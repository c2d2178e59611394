#include "document/project/ADoLayersDialogCommand.h"

#include "document/project/ALayersDialog.h"

void ADoLayersDialogCommand::DoIt() {
    auto* dialog = new ALayersDialog(GetDocument());
    RunAndClose(*dialog);
}
