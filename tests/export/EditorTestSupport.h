// Driving the template editor's modal runs in tests: clicks on list rows and
// a user who takes one step each time a modal dialog waits for input.
#pragma once

#include "framework/ADialogBox.h"
#include "framework/AEventHandler.h"
#include "kit/events/event.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"

#include <functional>
#include <vector>

namespace editortest {

// Clicks the row (from 1) of a list.
inline void ClickListRow(kit::Widget* list, int row) {
    LBOX_GoColRow(list, 1, row);
    kit::Rect cell, clip;
    LBOX_CurQueryRects(list, cell, clip);
    kit::testing::Pointer pointer;
    pointer.at = kit::Point{static_cast<std::int16_t>(cell.x + 6), static_cast<std::int16_t>(cell.y + cell.h / 2)};
    kit::testing::Click(list, pointer);
}

// The open dialog of that resource name; none when it is not open.
inline ADialogBox* OpenDialog(const char* name) { return dynamic_cast<ADialogBox*>(WrapperOf(WIN_FindOpen(name))); }

// What the user does while a modal dialog runs: one step each time the
// dialog waits for input.
class Steps : public kit::InputSupplier {
public:
    std::vector<std::function<void()>> steps;
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input || next_ >= steps.size()) return false;
        steps[next_++]();
        return true;
    }
    bool AllTaken() const { return next_ == steps.size(); }

private:
    std::size_t next_ = 0;
};

}  // namespace editortest
