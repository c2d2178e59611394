// PATT_: fill patterns.  A pattern is empty (no fill), plain (solid fill
// in the on colour) or an 8x8 bitmap whose set bits take the on colour and
// whose clear bits take the off colour.  Bitmaps are anchored at the
// surface's origin, so adjacent fills line up.
#pragma once

#include <array>
#include <cstdint>

#include "kit/draw/DrawResource.h"

namespace kit {

class Pattern : public DrawResource {
public:
    enum class Kind { Empty, Plain, Bitmap };

    // Row r's bit 7 is the leftmost pixel.
    Pattern(Kind kind, std::array<std::uint8_t, 8> rows, bool stock = false)
        : DrawResource(stock), kind_(kind), rows_(rows) {}

    Kind GetKind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    const std::array<std::uint8_t, 8>& Rows() const { return rows_; }
    bool Bit(int x, int y) const { return (rows_[y & 7] >> (7 - (x & 7))) & 1; }

private:
    Kind kind_;
    std::array<std::uint8_t, 8> rows_;
};

}  // namespace kit

// The empty pattern: no fill (no reference taken).
kit::Pattern* PATT_Empty();

// The plain pattern: solid fill in the on colour (no reference taken).
kit::Pattern* PATT_Plain();

// A stock pattern by number with a reference for the caller: 0 empty,
// 1 plain, 2 light (12.5 %), 3 dark (87.5 %), 4 the 50 % checker; none for an
// unknown number.
kit::Pattern* PATT_LoadById(int id);

// A new bitmap pattern with one reference, the caller's.
kit::Pattern* PATT_CreateBitmap(const std::array<std::uint8_t, 8>& rows);
