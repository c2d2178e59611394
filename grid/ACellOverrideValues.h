// The values kept per block of a grid: the selection mark (table -1), the
// inactive mark (-2), the icon number (-3) and the blocks' overrides of the
// layer's parameters.  Tables key a block by its identifier {0, column ×
// 65536 + row}; every operation here takes the grid's block keys and
// converts them.  Stream body "gOvr".
#pragma once

#include "document/layers/AOverrideValues.h"
#include "document/layers/XGraphicGridAccess.h"

class AGraphicGrid;

class ACellOverrideValues : public AOverrideValues {
public:
    // The object kind of grid blocks.
    static constexpr std::int32_t kBlockKind = 2;

    ACellOverrideValues() = default;
    explicit ACellOverrideValues(ALayer* layer) : AOverrideValues(layer) {}

    // The grid whose blocks the values belong to (not owned).
    void SetGrid(AGraphicGrid* grid) { fGrid = grid; }
    AGraphicGrid* GetGrid() const { return fGrid; }

    std::int32_t ObjectKind() override { return kBlockKind; }

    static AValueKey TableKey(ABlockKey key) { return {0, ABlockIdentifier(key).Word()}; }
    static ABlockKey BlockOf(const AValueKey& key) {
        return ABlockKey(ABlockIdentifier::FromWord(static_cast<std::int32_t>(key.word1)));
    }

    void SetCellValue(AExpression* parameter, ABlockKey key, const GeneralValue& value);
    // The block's override, else the parameter evaluated at the block's
    // centre in a context of the layer and its document; for the reserved
    // tables the stored mark or icon.
    void GetCellValue(GeneralValue& out, AExpression* parameter, ABlockKey key, std::int32_t quiet);
    void RemoveCellValue(AExpression* parameter, ABlockKey key);
    int IsCellNotOverridden(AExpression* parameter, ABlockKey key);

    // A value of the block changed: a layer coloured by a parameter draws the
    // block again.
    void ValueChanged(ALayer* layer, AExpression* parameter, const AValueKey& key);
    // The values dialog's rows written back, then ValueChanged.
    void ApplyRows(AInfoDialog* dialog, ARows& rows, AValueKey key, int setForAll, int cancelled) override;

    // Every table, the reserved ones included, follows grid lines inserted
    // or deleted: block rows (columns) after `line` move on by `count`, and
    // an insertion copies block row `line` into the new ones; a deletion
    // drops rows line … line + count − 1 and moves the later ones back.
    void InsertRows(std::int32_t line, std::int32_t count);
    void InsertColumns(std::int32_t line, std::int32_t count);
    void DeleteRows(std::int32_t line, std::int32_t count);
    void DeleteColumns(std::int32_t line, std::int32_t count);

    AStreamTag StreamTag() const override { return AStreamTag("gOvr"); }

private:
    template <class Operation>
    void ForEveryTable(Operation operation);

    AGraphicGrid* fGrid = nullptr;
};
