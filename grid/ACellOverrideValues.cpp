/*
 * Stores values per grid block on top of the general override tables, translating block keys into
 * table keys on the way in and out. Reads fall back to evaluating the parameter at the block's
 * centre, for which the grid is needed. When grid lines are inserted or deleted, the tables are
 * renumbered together and the cached results dropped.
 */
#include "grid/ACellOverrideValues.h"

#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "grid/AGraphicGrid.h"

#include <cassert>

namespace {

const int registered =
    RegisterStreamFactory([]() -> XSaveable* { return new ACellOverrideValues(); }, AStreamTag("gOvr"));

// Line numbers of the tables are 16-bit; a grid keeps fewer lines than that.
std::int16_t Line16(std::int32_t line) {
    // Callers must keep both line numbers and counts within 16 bits; the assert disappears when
    // NDEBUG is defined.
    assert(line >= -32768 && line <= 32767);
    return static_cast<std::int16_t>(line);
}

}  // namespace

void ACellOverrideValues::SetCellValue(AExpression* parameter, ABlockKey key, const GeneralValue& value) {
    (void)registered;
    // Column 2, row 3 becomes word1 = 2 × 65536 + 3 = 131075, with word0 left at 0.
    const AValueKey at = TableKey(key);
    SetValue(parameter, at.word0, at.word1, value);
}

void ACellOverrideValues::GetCellValue(GeneralValue& out, AExpression* parameter, ABlockKey key, std::int32_t quiet) {
    AGraphicGrid* grid = fGrid;
    ALayer* layer = GetLayer();
    // Values without a grid of their own borrow the layer's. With neither, the context keeps a
    // default point.
    if (grid == nullptr && layer != nullptr) grid = dynamic_cast<AGraphicGrid*>(layer->GetGraphicGridAccess());
    const ARealPoint centre = grid != nullptr ? grid->GetBlockCentre(key) : ARealPoint();
    AEvaluateContext context(centre.x, centre.y, quiet);
    if (layer != nullptr) {
        context.SetLayer(layer);
        context.SetDocument(layer->GetDocument());
    }
    const AValueKey at = TableKey(key);
    out = GetValue(parameter, at.word0, at.word1, &context, 0);
}

void ACellOverrideValues::RemoveCellValue(AExpression* parameter, ABlockKey key) {
    const AValueKey at = TableKey(key);
    RemoveValue(parameter, at.word0, at.word1);
}

int ACellOverrideValues::IsCellNotOverridden(AExpression* parameter, ABlockKey key) {
    const AValueKey at = TableKey(key);
    return IsNotOverridden(parameter, at.word0, at.word1);
}

void ACellOverrideValues::ValueChanged(ALayer* layer, AExpression*, const AValueKey& key) {
    // The parameter is ignored: a change to any value redraws the block as long as the layer is
    // coloured by some parameter.
    if (layer == nullptr || layer->IsColoredByParameter() == 0) return;
    AGraphicGrid* grid = fGrid;
    if (grid == nullptr) grid = dynamic_cast<AGraphicGrid*>(layer->GetGraphicGridAccess());
    if (grid != nullptr) grid->InvalidateBlock(layer, BlockOf(key));
}

void ACellOverrideValues::ApplyRows(AInfoDialog* dialog, ARows& rows, AValueKey key, int setForAll, int cancelled) {
    // The base class writes the rows first, so that the redraw finds the new values.
    AOverrideValues::ApplyRows(dialog, rows, key, setForAll, cancelled);
    ValueChanged(GetLayer(), nullptr, key);
}

template <class Operation>
void ACellOverrideValues::ForEveryTable(Operation operation) {
    // All tables must shift together, or a block's mark, icon and overrides would end up under
    // different keys. The caches go last, once for the whole change.
    for (AExpression* key : ListTables()) {
        if (AGeneralValueTable* table = TableOf(key)) operation(*table);
    }
    // Cached values are filed under the blocks' old keys.
    ClearCaches();
}

void ACellOverrideValues::InsertRows(std::int32_t line, std::int32_t count) {
    // InsertRows(3, 2) turns row 4 into row 6 and fills rows 4 and 5 from row 3.
    ForEveryTable([&](AGeneralValueTable& table) { table.InsertRows(Line16(line), Line16(count)); });
}

void ACellOverrideValues::InsertColumns(std::int32_t line, std::int32_t count) {
    ForEveryTable([&](AGeneralValueTable& table) { table.InsertColumns(Line16(line), Line16(count)); });
}

void ACellOverrideValues::DeleteRows(std::int32_t line, std::int32_t count) {
    // DeleteRows(3, 2) drops rows 3 and 4, and row 5 becomes row 3.
    ForEveryTable([&](AGeneralValueTable& table) { table.DeleteRows(Line16(line), Line16(count)); });
}

void ACellOverrideValues::DeleteColumns(std::int32_t line, std::int32_t count) {
    ForEveryTable([&](AGeneralValueTable& table) { table.DeleteColumns(Line16(line), Line16(count)); });
}
