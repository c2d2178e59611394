// The grid layer's blocks as objects an evaluation context is put on: the
// export loops and matrices, the search and the kinds' self-test count and
// place them here, in the user's numbering, row by row.
#include "grid/AGridLayer.h"

#include "expression/AEvaluateContext.h"
#include "geometry/APolygon.h"
#include "grid/AGraphicGrid.h"

namespace {

// Blocks are the one kind of object handled here; for another kind the functions below count
// nothing or refuse.
bool IsBlocks(std::int32_t objectKind) { return objectKind == ALayer::kPlugInCells; }

}  // namespace

// Turns an index from 0 into the grid's own block. With 5 columns, index 7 gives 7 % 5 + 1 =
// column 3 and 7 / 5 + 1 = row 2, which are then adjusted to the numbering direction. It needs a
// grid and an index in range, so callers check the index against CountContextObjects first.
ABlockKey AGridLayer::BlockOfUserIndex(std::int32_t index) const {
    const std::int32_t columns = fGrid->NumColumns();
    auto column = static_cast<std::int16_t>(index % columns + 1);
    auto row = static_cast<std::int16_t>(index / columns + 1);
    ApplyNumberingDirection(column, row);
    return ABlockKey(column, row);
}

std::int32_t AGridLayer::ContextObjectKinds() { return kPlugInCells; }

std::int32_t AGridLayer::CountContextObjects(std::int32_t objectKind) {
    // Zero without a grid, so the callers' range tests reject every index and also stand in for a
    // null test.
    return IsBlocks(objectKind) && fGrid ? fGrid->NumColumns() * fGrid->NumRows() : 0;
}

bool AGridLayer::PlaceContextOn(AEvaluateContext& context, std::int32_t objectKind, std::int32_t index) {
    if (index < 0 || index >= CountContextObjects(objectKind)) return false;
    const ABlockKey block = BlockOfUserIndex(index);
    fGrid->LinkValues(context);
    context.fKey0 = 0;
    // The key holds the block's column and row packed into one word, the form from which
    // ContextObjectOutline rebuilds a block.
    context.fKey1 = ABlockIdentifier(block).Word();
    const ARealPoint centre = fGrid->GetBlockCentre(block);
    context.fX = centre.x;
    context.fY = centre.y;
    return true;
}

std::int32_t AGridLayer::ContextObjectNumber(std::int32_t, std::int32_t index) { return index + 1; }

bool AGridLayer::ContextObjectTable(std::int32_t objectKind, std::int32_t& columns, std::int32_t& rows) {
    // False is kept for other kinds of object; a layer without a grid still answers true, with a
    // table of 0 by 0.
    if (!IsBlocks(objectKind)) return false;
    columns = fGrid ? fGrid->NumColumns() : 0;
    rows = fGrid ? fGrid->NumRows() : 0;
    return true;
}

bool AGridLayer::ContextObjectOutline(const AEvaluateContext& context, std::int32_t objectKind, APolygon& outline) {
    if (!IsBlocks(objectKind) || !fGrid) return false;
    fGrid->BuildBlockPolygon(ABlockKey(ABlockIdentifier::FromWord(context.ObjectIndex())), outline);
    return true;
}

const APolygon* AGridLayer::ContextObjectShape(std::int32_t, std::int32_t) { return nullptr; }

AObjectFacts AGridLayer::ContextObjectFacts(std::int32_t objectKind, std::int32_t index) {
    AObjectFacts facts;
    // A bad index returns the facts as constructed, with no test marked here.
    if (index < 0 || index >= CountContextObjects(objectKind)) return facts;
    const ABlockKey block = BlockOfUserIndex(index);
    // Marks which tests the fields filled below can serve.
    facts.tests = AObjectFacts::kBoundaryTest | AObjectFacts::kIconTest | AObjectFacts::kNumberTest |
                  AObjectFacts::kNumber2Test;
    facts.onBoundary = fGrid->BlockOnBoundary(block) != 0;
    facts.icon = fGrid->GetBlockIcon(block);
    // The search compares the grid's own column and row.
    facts.number = block.Column();
    facts.number2 = block.Row();
    return facts;
}

void AGridLayer::SelectContextObjects(std::int32_t objectKind, const std::vector<std::int32_t>& found,
                                      std::int16_t mode) {
    if (!IsBlocks(objectKind) || !fGrid) return;
    // Mode 0 replaces the selection, mode 2 takes the found blocks out of it, and other modes add
    // them to it.
    if (mode == 0) fGrid->DeselectAll(this, 0);
    for (const std::int32_t index : found) {
        // An index outside the grid is skipped, and the rest are still handled.
        if (index < 0 || index >= CountContextObjects(objectKind)) continue;
        if (mode == 2) {
            fGrid->DeselectBlock(BlockOfUserIndex(index));
        } else {
            fGrid->SelectBlock(BlockOfUserIndex(index));
        }
    }
}

// FindNextSelectedBlock then starts again at the first block.
void AGridLayer::RestartFindNext() { SetSearchPosition(1, 1); }
