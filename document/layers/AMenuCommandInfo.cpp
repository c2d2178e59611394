#include "document/layers/AMenuCommandInfo.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "framework/AMenuManager.h"

void SetUpTypeMenuCommands(ALayer& layer, const ALayerManager& manager) {
    const std::string& typeName = layer.GetLayerInfoConst().GetTypeName();
    if (!manager.HasTypeCommandTable(typeName)) return;
    for (std::int32_t i = 0;; ++i) {
        const AMenuCommandInfo* row = manager.GetTypeCommandInfo(typeName, i);
        if (row == nullptr) break;
        SetMenuCommandVisible(row->command, row->IsVisible(layer) != 0);
        EnableMenuCommand(row->command, row->IsEnabled(layer) != 0);
        SetMenuCommandChecked(row->command, row->IsChecked(layer) != 0);
    }
}
