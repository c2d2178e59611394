/*
 * Runs the dialog the services make for this document, if they make one.
 */
#include "document/project/ADoLayersDialogCommand.h"

#include "document/project/XDialogServices.h"
#include "framework/ADialogBox.h"

void ADoLayersDialogCommand::DoIt() {
    if (ADialogBox* dialog = XDialogServices::MakeLayersDialog(GetDocument())) RunAndClose(*dialog);
}
