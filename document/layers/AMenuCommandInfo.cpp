/*
 * Builds the menu command tables of the layer kinds and applies them to the menu. MakeCommandTable
 * stores rows for the life of the program, and SetUpTypeMenuCommands later walks the table of a
 * layer's type through the layer manager, up to its null row.
 */
#include "document/layers/AMenuCommandInfo.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "framework/AMenuManager.h"

#include <list>
#include <vector>

namespace {

struct CommandTable {
    std::vector<AMenuCommandInfo> rows;
    std::vector<AMenuCommandInfo*> pointers;
};

AMenuCommandInfo* const* KeepTable(std::vector<AMenuCommandInfo> rows) {
    // A list keeps earlier tables in place as new ones are added, so pointers already handed out
    // stay valid.
    static std::list<CommandTable> tables;
    CommandTable& table = tables.emplace_back();
    table.rows = std::move(rows);
    // Addresses are taken only after the rows have reached their final vector, which must not grow
    // afterwards.
    for (AMenuCommandInfo& row : table.rows) table.pointers.push_back(&row);
    table.pointers.push_back(nullptr);
    return table.pointers.data();
}

}  // namespace

AMenuCommandInfo* const* MakeCommandTable(std::initializer_list<AMenuCommandInfo> rows) {
    return KeepTable(std::vector<AMenuCommandInfo>(rows));
}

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
