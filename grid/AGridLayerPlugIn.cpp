// What plug-ins and the block values window see of a grid layer's blocks:
// the block count, a block's identifier by index (column in the high, row in
// the low 16 bits, columns running fastest), the block's parameter values,
// and the cells of the values table.  Numbers here are the internal ones;
// the layer's numbering direction is not applied.
#include "grid/AGridLayer.h"

#include "document/layers/XPlugInObjects.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "grid/AGraphicGrid.h"

#include <cstdio>

namespace {

// Special values, and values without a handler, bypass the handler's formatting and get the
// special value text instead.
std::string Formatted(ADataHandler* handler, const GeneralValue& value) {
    if (value.IsSpecial() || handler == nullptr) return ADataHandler::SpecialValueText(value);
    GeneralValue text;
    handler->Format(value, text, nullptr, nullptr);
    return expr::TextOf(text);
}

}  // namespace

std::int32_t AGridLayer::CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) {
    if (objectKind != kPlugInCells) {
        pieobjects::PutMessage(context, pieobjects::kGridOnly);
        return 0;
    }
    return fGrid ? fGrid->NumColumns() * fGrid->NumRows() : 0;
}

void* AGridLayer::GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) {
    if (objectKind != kPlugInCells) {
        pieobjects::PutMessage(context, pieobjects::kGridOnly);
        return nullptr;
    }
    // The count is 0 without a grid, so the range test below turns away every index and the code
    // after it can rely on the grid.
    const std::int32_t count = CountPlugInObjects(context, objectKind);
    if (index < 0 || index >= count) {
        char text[96];
        std::snprintf(text, sizeof text, "Block object index (%d) must be between 0 and %d.", index, count - 1);
        pieobjects::PutMessage(context, text);
        return nullptr;
    }
    const std::int32_t columns = fGrid->NumColumns();
    // With 5 columns, index 7 is column 3, row 2, and its word is 3 * 65536 + 2 = 196610.
    const ABlockIdentifier block(index % columns + 1, index / columns + 1);
    // The result is a number in the form of a pointer and must not be dereferenced. Columns start
    // at 1, so the word of a block is not 0 and cannot be confused with the null that reports a
    // failure.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(block.Word()));
}

// Columns and rows count from 1, and without a grid no block belongs.
bool AGridLayer::IsBlockOfGrid(ABlockKey block) const {
    return fGrid && block.Column() >= 1 && block.Row() >= 1 && block.Column() <= fGrid->NumColumns() &&
           block.Row() <= fGrid->NumRows();
}

std::int32_t AGridLayer::GetObjectParameterValues(APIEHostContext*, std::int32_t, void* object, std::int32_t count,
                                                  const std::int32_t* types, const std::int16_t* parameters,
                                                  void* const* outs) {
    // Undoes the cast of GetPlugInObject; 0 is the null handle.
    const auto word = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(object));
    if (word == 0 || !fGrid) return 0;
    // A handle that names no block of this grid reads nothing.
    const ABlockKey block(ABlockIdentifier::FromWord(word));
    if (!IsBlockOfGrid(block)) return 0;
    const std::int32_t available = CountParameters(kBlockAndLayerParameters);
    // Turns to 0 as soon as one parameter fails, but the loop goes on, so the caller still gets
    // the other values.
    std::int32_t answer = 1;
    for (std::int16_t i = 0; i < static_cast<std::int16_t>(count); ++i) {
        const std::int16_t index = parameters[i];
        if (index < 0 || index >= available) {
            // The output of an index out of range is not written.
            answer = 0;
            continue;
        }
        GeneralValue value;
        fGrid->GetBlockValue(value, GetParameterExpression(kBlockAndLayerParameters, index), block, 1);
        if (!pieobjects::StoreValueWord(value, types[i], outs[i])) answer = 0;
    }
    return answer;
}

// The two extra columns are "Row" and "Column", so 4 parameters make 6 columns, numbered from 1.
// Column 0, with the row numbers, is not part of the count.
AValuesTable AGridLayer::DescribeValuesTable(std::intptr_t) {
    return {.shown = fGrid != nullptr,
            .rows = fGrid ? fGrid->NumColumns() * fGrid->NumRows() : 0,
            .columns = fGrid ? CountParameters(kBlockAndLayerParameters) + 2 : 0,
            .kindName = "Block"};
}

void AGridLayer::GetValuesCellText(std::string& out, std::intptr_t, std::int32_t row, std::int32_t column) {
    // Cells that match no case below stay empty.
    out.clear();
    constexpr std::int32_t kFirstParameterColumn = 3;
    // Row 0 holds the headings, and parameter names begin at column 3, which is parameter 0.
    if (row == 0) {
        if (column == 1) out = "Row";
        if (column == 2) out = "Column";
        if (column >= kFirstParameterColumn) {
            GetParameterName(out, kBlockAndLayerParameters, column - kFirstParameterColumn);
        }
        return;
    }
    // Answered before the grid is tested, as a row number needs no grid.
    if (column == 0) {
        out = Formatted(ADataHandlerManager::FindByName("Integer"), GeneralValue::Integer(row));
        return;
    }
    if (!fGrid || row < 1 || row > fGrid->NumColumns() * fGrid->NumRows()) return;
    const std::int32_t columns = fGrid->NumColumns();
    // Table rows count from 1 in the order of GetPlugInObject, so row n shows the object with
    // index n - 1: with 5 columns, row 8 is column 3, row 2.
    const ABlockKey block((row - 1) % columns + 1, (row - 1) / columns + 1);
    if (column == 1 || column == 2) {
        out = std::to_string(column == 1 ? block.Row() : block.Column());
        return;
    }
    const std::int32_t index = column - kFirstParameterColumn;
    AExpression* expression = GetParameterExpression(kBlockAndLayerParameters, index);
    // A parameter without an expression leaves its cell empty.
    if (expression == nullptr) return;
    GeneralValue value;
    fGrid->GetBlockValue(value, expression, block, 1);
    // The parameter's own handler formats the value, so the text follows the parameter's type.
    out = Formatted(GetParameterHandler(kBlockAndLayerParameters, index), value);
}
