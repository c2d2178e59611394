// Typing into the cells of the dialogs' lists in tests: the cell is
// clicked (a click on the chosen row opens its editor), the
// text put into the editor and the edit ended by a key.
#pragma once

#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "tests/dialogs/ListClicks.h"

#include <string>

namespace dialogstest {

// Opens the cell's editor; false when the cell did not open one.
inline bool OpenCellEditor(kit::Widget* list, int col, int row) {
    const kit::Cell cell{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)};
    kit::Cell edited;
    for (int click = 0; click < 2; ++click) {
        ClickCell(list, col, row, 6, false);
        if (LBOX_QueryEditedCell(list, edited) && edited == cell) return true;
    }
    return false;
}

// Types the text into the cell and ends the edit with the key (Tab moves
// on to the next editable cell; 0 leaves the editor open).
inline bool TypeIntoCell(kit::Widget* list, int col, int row, const std::string& text, int key) {
    if (!OpenCellEditor(list, col, row)) return false;
    LBOX_SetEditStr(list, text);
    if (key != 0) {
        kit::Widget* editor = LBOX_GetCloneEditWgt(list);
        kit::testing::Key(editor != nullptr ? editor : list, key);
    }
    kit::testing::Drain();
    return true;
}

}  // namespace dialogstest
