#include "document/layers/AColorRange.h"

std::int32_t AColorRangeBlock::InsertAt(const AColorRange& row, std::int32_t index) {
    return fRows.InsertAt(row, index);
}
