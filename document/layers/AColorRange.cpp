#include "document/layers/AColorRange.h"

void AColorRangeBlock::InsertAt(const AColorRange& row, std::int32_t index) {
    if (index < 0 || index >= Count()) {
        fRows.push_back(row);
    } else {
        fRows.insert(fRows.begin() + index, row);
    }
}
