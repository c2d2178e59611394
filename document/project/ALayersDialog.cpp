/*
 * Fills a dialog's list from a copy of the layers' information taken at construction, and on
 * applying gives the same entries back to the layer manager. Without a layer manager the list
 * stays empty and applying does nothing.
 */
#include "document/project/ALayersDialog.h"

#include "document/layers/ALayerInfo.h"
#include "document/project/AMeshDocument.h"

ALayersDialog::ALayersDialog(AMeshDocument* document)
    : ADialogBox(nullptr, 0, kModule, kResourceName), fDocument(document) {
    if (ALayerManager* manager = document->GetLayerManager()) manager->FillLayerInfoList(fEntries, fCurrent);
}

void ALayersDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    std::vector<std::string> names;
    for (const auto& entry : fEntries) names.push_back(entry->GetName());
    SetListStrings("Layers", names);
    if (!names.empty()) SelectListRow("Layers", fCurrent);
}

void ALayersDialog::ApplyValues() {
    if (ALayerManager* manager = fDocument->GetLayerManager()) manager->ApplyLayerInfoList(fEntries, 0, 1);
}
