// Clicking the cells of list boxes in the dialogs' tests.
#pragma once

#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"

#include <cstdint>

namespace dialogstest {

// Clicks (or double-clicks) the cell scrolled into view, `fromLeft` pixels
// from its left edge (a negative value: from its right edge), with the
// modifier keys held (kit::kModShift ...).
inline void ClickCell(kit::Widget* list, int col, int row, int fromLeft, bool twice, int mods = 0) {
    LBOX_GoColRow(list, col, row);
    LBOX_CurShow(list);
    kit::testing::Drain();
    kit::Rect cell, clip;
    LBOX_CurQueryRects(list, cell, clip);
    kit::testing::Pointer pointer;
    const int x = fromLeft >= 0 ? cell.x + fromLeft : cell.x + cell.w + fromLeft;
    pointer.at = kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(cell.y + cell.h / 2)};
    pointer.doubleClick = twice;
    pointer.mods = mods;
    kit::testing::Click(list, pointer);
    kit::testing::Drain();
}

}  // namespace dialogstest
