// A row of a colour table: a colour for the values between two bounds.  The
// layer dialogs' list widget "Colors*ColorsList" shows and edits such rows;
// until that list is built the rows are kept here as they are handed over.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/base/AObject.h"

class AColor;

struct AColorRange {
    std::int32_t kind = 0;
    // Shared with the layer's colour list: editing it edits the layer's
    // colour.
    AColor* color = nullptr;
    double lower = 0.0;
    std::int32_t lowerInclusive = 1;
    double upper = 0.0;
    std::int32_t upperInclusive = 0;
};

class AColorRangeBlock : public AObject {
public:
    // Inserts the row at the index (-1 appends).
    void InsertAt(const AColorRange& row, std::int32_t index = -1);
    std::int32_t Count() const { return static_cast<std::int32_t>(fRows.size()); }
    const AColorRange& operator[](std::int32_t i) const { return fRows[static_cast<std::size_t>(i)]; }

private:
    std::vector<AColorRange> fRows;
};
