// The layers dialog "LayersDialogBox" of module "LayersMod", made on a
// project: it takes copies of the layers' information from the layer
// manager, lists the layers' names in "Layers*ListBox", and on OK hands its
// list back to the manager, which rebuilds the layers from it.
//
// This is the program's plain form of the dialog: editing the entries
// (names, types, parameters, adding and removing layers) comes with the
// layer dialogs, which build on this list.
#pragma once

#include "document/layers/ALayerManager.h"
#include "framework/ADialogBox.h"

class AMeshDocument;

class ALayersDialog : public ADialogBox {
public:
    static constexpr const char* kModule = "LayersMod";
    static constexpr const char* kResourceName = "LayersDialogBox";
    static constexpr const char* kList = "Layers*ListBox";

    explicit ALayersDialog(AMeshDocument* document);

    void OpenWindow() override;
    void ApplyValues() override;

    ALayerInfoPtrBlock& Entries() { return fEntries; }
    // The current layer's index + 1 in the list.
    std::int32_t GetCurrentEntry() const { return fCurrent; }

private:
    AMeshDocument* fDocument;
    ALayerInfoPtrBlock fEntries;
    std::int32_t fCurrent = 1;
};
