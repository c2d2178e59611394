/*
 * Builds the five stock patterns once, on first request, and hands them out by number.
 * PATT_LoadById takes a reference for its caller, while PATT_Empty and PATT_Plain lend the shared
 * object.
 */
#include "kit/draw/patt.h"

namespace {

using Rows = std::array<std::uint8_t, 8>;
using kit::Pattern;

Pattern* StockPattern(int id) {
    // PATT_Empty and PATT_Plain pick entries 0 and 1, so the order of this table has to stay.
    static Pattern* const patterns[] = {
        new Pattern(Pattern::Kind::Empty, Rows{}, true),
        new Pattern(Pattern::Kind::Plain, Rows{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true),
        new Pattern(Pattern::Kind::Bitmap, Rows{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, true),
        new Pattern(Pattern::Kind::Bitmap, Rows{0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF}, true),
        new Pattern(Pattern::Kind::Bitmap, Rows{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, true),
    };
    if (id < 0 || id >= int(std::size(patterns))) return nullptr;
    return patterns[id];
}

}  // namespace

kit::Pattern* PATT_Empty() { return StockPattern(0); }
kit::Pattern* PATT_Plain() { return StockPattern(1); }

kit::Pattern* PATT_LoadById(int id) {
    Pattern* p = StockPattern(id);
    if (p) p->Ref();
    return p;
}

kit::Pattern* PATT_CreateBitmap(const std::array<std::uint8_t, 8>& rows) {
    return new Pattern(Pattern::Kind::Bitmap, rows);
}
