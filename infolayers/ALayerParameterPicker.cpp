/*
 * Lays layers and their parameters out in one flat vector of rows, where element i is shown in
 * column 1, list row i + 1. Collect builds the vector, Fill copies its texts into the widget, and
 * Notify and Chosen turn list positions back into elements, so Fill has to run again after
 * Collect. The selection itself is held by the widget, while the layer touched last links one
 * click to the next.
 */
#include "infolayers/ALayerParameterPicker.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "framework/AListBox.h"
#include "framework/AOIResource.h"
#include "kit/widgets/lbox.h"

void ALayerParameterPicker::Collect(ALayerManager& manager, std::int32_t mask,
                                    const std::function<bool(ALayer&)>& qualifies) {
    fRows.clear();
    fLastLayer = -1;
    for (std::int32_t i = 0; i < manager.CountLayers(); ++i) {
        ALayer* layer = manager.GetLayer(i);
        if (layer == nullptr || !qualifies(*layer)) continue;
        fRows.push_back({i, -1, 0, nullptr, layer->GetName()});
        const std::int32_t count = layer->CountParameters(mask);
        for (std::int32_t p = 0; p < count; ++p) {
            std::string name;
            layer->GetParameterName(name, mask, p);
            const AParameterInfo* info = layer->GetLayerInfo().GetParameter(mask, p);
            fRows.push_back({i, p, info != nullptr ? info->GetKind() & mask : 0, layer->GetParameterExpression(mask, p),
                             " " + name});
        }
    }
}

void ALayerParameterPicker::Fill(AListBox& list) const {
    static const AFont title("CommonResources", "fStdTitleFont");
    kit::Widget* widget = list.GetKitWidget();
    list.Reset();
    for (std::size_t i = 0; i < fRows.size(); ++i) {
        const kit::Cell cell{1, static_cast<std::int32_t>(i + 1)};
        LBOX_GoCell(widget, cell);
        list.SetCurrentText(cell, fRows[i].text);
        if (fRows[i].parameter < 0) {
            kit::CellContext context;
            context.font = title.Get();
            LBOX_SetCellRangeCx(widget, cell, cell, context);
        }
    }
}

void ALayerParameterPicker::Notify(AListBox& list) {
    kit::Widget* widget = list.GetKitWidget();
    const kit::Cell current = LBOX_CurQueryCell(widget);
    const int index = current.row - 1;
    // A click that leaves its row unselected ends here, so the layer touched last stays as it was.
    if (index < 0 || index >= static_cast<int>(fRows.size()) || !LBOX_IsCurSelected(widget)) return;
    const Row& row = fRows[static_cast<std::size_t>(index)];
    if (row.parameter < 0) {
        // The title row is unselected with the rest, so just its parameter rows end up selected.
        // Selecting acts on the current cell, which the loop therefore moves and has to put back.
        LBOX_AllUnselect(widget);
        for (std::size_t i = 0; i < fRows.size(); ++i) {
            if (fRows[i].layer != row.layer || fRows[i].parameter < 0) continue;
            LBOX_GoColRow(widget, 1, static_cast<int>(i) + 1);
            LBOX_CurSelect(widget);
        }
        LBOX_GoCell(widget, current);
    } else if (fLastLayer != -1 && row.layer != fLastLayer) {
        // With layer 2 touched last, selecting a row of layer 5 drops the rows of layer 2; on a
        // first click fLastLayer is -1 and nothing is dropped.
        LBOX_AllUnselect(widget);
        LBOX_CurSelect(widget);
    }
    fLastLayer = row.layer;
}

ALayerParameterPicker::Choice ALayerParameterPicker::Chosen(AListBox& list, std::int32_t startLayer) const {
    kit::Widget* widget = list.GetKitWidget();
    Choice choice;
    choice.layer = startLayer;
    const kit::Cell current = LBOX_CurQueryCell(widget);
    for (std::size_t i = 0; i < fRows.size(); ++i) {
        const Row& row = fRows[i];
        // While choice.layer is -1 the rows of all layers pass; the first selected one sets it and
        // shuts out the other layers.
        if (row.parameter < 0 || (choice.layer != -1 && row.layer != choice.layer)) continue;
        LBOX_GoColRow(widget, 1, static_cast<int>(i) + 1);
        if (!LBOX_IsCurSelected(widget)) continue;
        choice.layer = row.layer;
        choice.kinds |= row.kind;
        choice.parameters.push_back(row.parameter);
        choice.expressions.push_back(row.expression);
    }
    LBOX_GoCell(widget, current);
    return choice;
}
