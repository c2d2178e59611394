// The work tables of the background size grid: what painting the density
// contours and stamping the size sources need while they run, and nothing
// after.  They live in the run's state so that every stage can reach them
// and every way out of the run frees them.
#pragma once

#include <cstdint>

#include "meshgen/AMGArray.h"

// A cell of the size grid by column and row.
struct GridCell {
    std::int32_t column = 0;
    std::int32_t row = 0;
};

// A box of cells, both corners included; empty when i1 < i0.
struct CellBox {
    std::int32_t i0 = 0;
    std::int32_t j0 = 0;
    std::int32_t i1 = -1;
    std::int32_t j1 = -1;

    bool Holds(std::int32_t i, std::int32_t j) const { return i >= i0 && i <= i1 && j >= j0 && j <= j1; }
    void Include(std::int32_t i, std::int32_t j) {
        if (i1 < i0) {
            *this = {i, j, i, j};
            return;
        }
        i0 = i < i0 ? i : i0;
        i1 = i > i1 ? i : i1;
        j0 = j < j0 ? j : j0;
        j1 = j > j1 ? j : j1;
    }
};

struct ASizeGridWork {
    // The contour being painted: its index and density.
    std::int32_t contour = 0;
    double density = 0.0;
    // A contour's coverage differs from `outside` only inside the box, so
    // that painting one contour costs its own cells, not the whole grid's.
    // Beyond the box the coverage table holds 0.
    CellBox box;
    double outside = 0.0;

    AMGArray coverage;         // double per cell: crossing counts, then the painted values
    AMGArray previousDensity;  // double per cell: the density painted there last
    AMGArray insideFlags;      // uint8 per cell: the parity walks' verdict
    AMGArray columnTouched;    // int32 per column: a crossing fell in row 0
    AMGArray rowTouched;       // int32 per row: a crossing fell in column 0
    AMGArray directions;       // int32 per segment: the sign of its x extent
    AMGArray rings[2];         // GridCell: the ring being spread and the next one
    AMGArray stamps;           // double per cell: the size sources' stamps, 0 for none

    void Free() {
        for (AMGArray* table : {&coverage, &previousDensity, &insideFlags, &columnTouched, &rowTouched, &directions,
                                &rings[0], &rings[1], &stamps}) {
            table->Dispose();
        }
    }
    bool HoldsAnyTable() const {
        for (const AMGArray* table : {&coverage, &previousDensity, &insideFlags, &columnTouched, &rowTouched,
                                      &directions, &rings[0], &rings[1], &stamps}) {
            if (table->IsAllocated()) return true;
        }
        return false;
    }
};
