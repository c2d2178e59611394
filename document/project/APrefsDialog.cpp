#include "document/project/APrefsDialog.h"

#include "document/project/AMeshDocument.h"

APrefsDialog::APrefsDialog(AMeshDocument* document)
    : ADialogBox(nullptr, 0, kModule, kResourceName), fDocument(document), fPreferences(document->GetPreferences()) {}

void APrefsDialog::ApplyValues() { fDocument->GetPreferences() = fPreferences; }
