/*
 * Opens the preferences on the command's document, and does nothing without one.
 */
#include "document/project/ADoPrefsDialogCommand.h"

#include "document/project/XDialogServices.h"

void ADoPrefsDialogCommand::DoIt() {
    if (AMeshDocument* document = GetDocument()) XDialogServices::RunPreferencesDialog(*document);
}
