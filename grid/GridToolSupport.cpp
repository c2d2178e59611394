/*
 * Registers the palette's grid tools and leads from a tool through its layer to the grid,
 * answering null where a step finds nothing. It also makes a layer's manager reapply its own layer
 * information after a grid was replaced.
 */
#include "grid/GridToolSupport.h"

#include <utility>

#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

namespace gridtools {

void Register(const char* toolName, ACursorToolFactory factory, const char* buttonName, int sticky,
              std::vector<std::string> layerTypes) {
    ACursorToolRecord record;
    record.name = toolName;
    record.factory = factory;
    record.button = AToolButtonRef(buttonName, 0);
    record.sticky = sticky;
    record.isDefault = 0;
    record.layerTypes = std::move(layerTypes);
    record.modifierTable = {{0, 255, ""}};
    RegisterCursorTool(record);
}

AGridLayer* GridLayerOf(ACursorTool& tool) { return dynamic_cast<AGridLayer*>(tool.GetLayer()); }

AGraphicGrid* GridOf(ACursorTool& tool) {
    AGridLayer* layer = GridLayerOf(tool);
    return layer != nullptr ? layer->GetGraphicGrid() : nullptr;
}

bool HasUnlockedGrid(ACursorTool& tool) {
    AGraphicGrid* grid = GridOf(tool);
    // False also covers a tool without a grid, so it does not prove that a grid is there and
    // locked.
    return grid != nullptr && grid->IsMarked() == 0;
}

void RefreshLayers(ALayer& layer) {
    ALayerManager* manager = layer.GetLayerManager();
    if (manager == nullptr) return;
    ALayerInfoPtrBlock copies;
    std::int32_t current = 0;
    // The list is applied exactly as it was filled; only the side effects of applying it are
    // wanted.
    manager->FillLayerInfoList(copies, current);
    manager->ApplyLayerInfoList(copies, 0, 0);
}

}  // namespace gridtools
