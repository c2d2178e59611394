/*
 * Lets the user pick parameters of a mesh or grid layer and rebuilds the data layer from them. Ask
 * collects the rows, runs the dialog and stores the choice; DoIt passes the stored choice to Read,
 * which replaces the data layer's parameters first and its container after that. Parameters are
 * carried between these steps as expression pointers, because an index is valid under one mask
 * alone.
 */
#include "infolayers/AReadDataFromLayerCommand.h"

#include <memory>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/ADialogBox.h"
#include "framework/ADocument.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AGridedDataCont.h"
#include "infolayers/AScatteredDataCont.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

namespace {

// The reader's index of a parameter under its own mask: the parameter is
// found by identity, never by counting under another mask.
std::int32_t IndexUnder(ALayer& layer, std::int32_t mask, AExpression* expression) {
    for (std::int32_t i = 0; i < layer.CountParameters(mask); ++i)
        if (layer.GetParameterExpression(mask, i) == expression) return i;
    return -1;
}

}  // namespace

bool AReadDataFromLayerCommand::Qualifies(ALayer& layer) {
    return (IsMeshDataSource(layer) || IsGridDataSource(layer)) && layer.IsEmpty() == 0 && layer.CountParameters(kKindMask) > 0;
}

bool IsMeshDataSource(const ALayer& layer) {
    const std::int32_t code = layer.GetLayerInfoConst().Kind().plugInTypeCode;
    return code == ALayerTypeInfo::kPlugInTriMesh || code == ALayerTypeInfo::kPlugInQuadMesh;
}

bool IsGridDataSource(const ALayer& layer) {
    return layer.GetLayerInfoConst().Kind().plugInTypeCode == ALayerTypeInfo::kPlugInGrid;
}

std::int32_t IsReadDataSourceAvailable(ADataLayer* layer) {
    ALayerManager* manager = layer != nullptr ? layer->GetLayerManager() : nullptr;
    if (manager == nullptr) return 0;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        ALayer* candidate = manager->GetLayer(i);
        if (candidate != nullptr && candidate != layer && AReadDataFromLayerCommand::Qualifies(*candidate)) return 1;
    }
    return 0;
}

AReadDataFromLayerCommand::AReadDataFromLayerCommand(std::int32_t number, ADataLayer* layer) : fLayer(layer) {
    ADocument* document = layer != nullptr ? layer->GetDocument() : nullptr;
    InitCommand(number, document, false, true, document);
}

void AReadDataFromLayerCommand::ListNotify(AListBox& list) { fPicker.Notify(list); }

std::int32_t AReadDataFromLayerCommand::RunDialog(ADialogBox& dialog) { return dialog.RunModal(); }

bool AReadDataFromLayerCommand::Ask() {
    ALayerManager* manager = fLayer != nullptr ? fLayer->GetLayerManager() : nullptr;
    if (manager == nullptr) return false;
    // The data layer itself is never offered: Read deletes its parameters before it looks at those
    // of the source.
    fPicker.Collect(*manager, kKindMask, [this](ALayer& layer) { return &layer != fLayer && Qualifies(layer); });
    // Closes the dialog on every way out, including the return for a list that was not found. The
    // choice must therefore be read from the list before the function ends.
    struct Closer {
        ADialogBox* dialog;
        ~Closer() { dialog->Close(0); }
    } closer{new ADialogBox(nullptr, 0, kModule, kDialog)};
    ADialogBox& dialog = *closer.dialog;
    dialog.OpenWindow();
    auto* list = dynamic_cast<AListBox*>(dialog.FindChild(kList));
    if (list == nullptr) return false;
    dialog.SetChildHandler(kList, &dialog, AChildAction([this, list](AOIWidget*, std::intptr_t) { ListNotify(*list); }),
                           AOIWidget::kChildClick);
    dialog.RemoveAllComboItems(kImportType);
    dialog.AddComboItem(kImportType, "Block Centres", 1);
    dialog.AddComboItem(kImportType, "Grid Nodes", 0);
    dialog.SelectComboIndex(kImportType, 1);
    fPicker.Fill(*list);
    const std::int32_t answer = RunDialog(dialog);
    // The layer touched last is chosen even when none of its rows stays
    // selected: the data layer then takes its points without values.
    fChoice = fPicker.Chosen(*list, fPicker.LastLayer());
    // The choice and the import type are stored whatever the answer was; the return value alone
    // tells whether they were confirmed.
    fBlockCentres = dialog.GetComboIndex(kImportType) == 1 ? 1 : 0;
    return answer == 1;
}

void AReadDataFromLayerCommand::DoIt() {
    if (!Confirmed()) return;
    EVENT_Update();
    if (kit::Widget* port = fLayer->GetPort()) WGT_UseWaitCursor(port);
    Read(fChoice, fBlockCentres);
}

void AReadDataFromLayerCommand::Read(const ALayerParameterPicker::Choice& choice, std::int32_t blockCentres) {
    ALayerManager* manager = fLayer->GetLayerManager();
    // The source is looked up before anything is deleted, so a choice without a layer (-1) leaves
    // the data layer as it was.
    ALayer* source = manager != nullptr && choice.layer >= 0 ? manager->GetLayer(choice.layer) : nullptr;
    if (source == nullptr) return;
    ALayerInfo& info = fLayer->GetLayerInfo();
    // The count is taken once and the same call repeated that many times: with 3 parameters it
    // runs for n = 3, 2 and 1.
    for (std::int32_t n = info.CountParameters(ALayer::kAllParameters); n > 0; --n) info.DeleteParameter(0, 1);
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    // The new parameters are added in the order of the chosen expressions, the same order in which
    // the containers are given them below.
    for (AExpression* expression : choice.expressions) {
        std::string name;
        // The choice carries no names, so the name is found again by comparing expressions; it
        // stays empty when none matches.
        for (std::int32_t i = 0; i < source->CountParameters(kKindMask); ++i)
            if (source->GetParameterExpression(kKindMask, i) == expression) source->GetParameterName(name, kKindMask, i);
        fLayer->AddParameter(ALayer::kLayerParameters, name, "", real, new AExpression(fLayer, real));
    }
    // One node parameter among the chosen ones is enough to make the data scattered, even from a
    // grid layer. With nothing chosen kinds is 0, and the source decides: a grid gives gridded
    // data, a mesh scattered data.
    const bool gridded = (choice.kinds & ALayer::kNodeParameters) == 0 && !IsMeshDataSource(*source);
    if (gridded) {
        fLayer->SetContainer(std::make_unique<AGridedDataCont>());
        // Without grid access nothing is read, and the new container stays as it was created.
        XGraphicGridAccess* grid = source->GetGraphicGridAccess();
        if (grid != nullptr)
            static_cast<AGridedDataCont*>(fLayer->GetContainer())->ReadFromGrid(fLayer, *grid, choice.expressions, blockCentres);
    } else {
        fLayer->SetContainer(std::make_unique<AScatteredDataCont>());
        // This mask leaves out the block parameters that the picker's mask counts, so
        // choice.parameters cannot be used here. In a source that lists a block parameter before a
        // node parameter, the node parameter has index 1 in the picker but 0 under this mask.
        constexpr std::int32_t kNodeAndLayer = ALayer::kNodeParameters | ALayer::kLayerParameters;
        std::vector<std::int32_t> indices;
        for (AExpression* expression : choice.expressions) {
            const std::int32_t index = IndexUnder(*source, kNodeAndLayer, expression);
            if (index >= 0) indices.push_back(index);
        }
        static_cast<AScatteredDataCont*>(fLayer->GetContainer())->ReadFromMeshLayer(fLayer, choice.layer, indices);
    }
    if (kit::Widget* port = fLayer->GetPort()) WGT_UseWaitCursor(port);
    // Both branches replace the container, so it is fetched afresh here and attached once the
    // reading is over.
    fLayer->GetContainer()->AttachToLayer(fLayer);
    fLayer->SetDataSource(source->GetName() + " Layer");
}
