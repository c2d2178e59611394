/*
 * Creates a new preferences dialog for the command's document and hands it to RunAndClose.
 */
#include "document/ADoPrefsDialogCommand.h"

#include "document/APrefsDialog.h"

void ADoPrefsDialogCommand::DoIt() {
    auto* dialog = new APrefsDialog(GetDocument());
    RunAndClose(*dialog);
}
