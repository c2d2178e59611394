#include "document/project/ADoPrefsDialogCommand.h"

#include "document/project/APrefsDialog.h"

void ADoPrefsDialogCommand::DoIt() {
    auto* dialog = new APrefsDialog(GetDocument());
    RunAndClose(*dialog);
}
