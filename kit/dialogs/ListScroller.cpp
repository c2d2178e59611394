/*
 * Turns the list's first row into a thumb position, and pointer positions back into a first row.
 * The list's own firstRow is the one scroll state: it is read afresh whenever the thumb is drawn
 * or pressed, so no copy of it can go stale. Presses and drags both go through ScrollTo, which
 * limits the row and marks the list and the bar for redrawing.
 */
#include "kit/dialogs/ListScroller.h"

#include "kit/draw/Look.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <algorithm>

namespace kit::dialogs {
namespace {

constexpr int kMinThumb = 16;

}  // namespace

ListScroller::ListScroller(Widget* list) : Widget("listscroller"), list_(list) {}

int ListScroller::Rows() const { return LBOX_GetUsedRows(list_); }

int ListScroller::Shown() const {
    int firstCol = 0, firstRow = 0, cols = 0, rows = 0;
    LBOX_QueryViewRange(list_, firstCol, firstRow, cols, rows);
    return std::max(rows, 1);
}

ListScroller::Thumb ListScroller::ThumbNow() const {
    const int rows = Rows(), shown = Shown();
    // This return also keeps the divisors below above zero: rows exceeds shown, which is at least
    // 1.
    if (rows <= shown) return {};
    const auto* list = static_cast<const ListBox*>(list_);
    const int height = std::max(kMinThumb, box.h * shown / rows);
    // With a bar 200 high, 50 rows and 10 shown, the thumb is 40 high; first row 41, the last
    // possible, gives 40 * 160 / 40 = 160, so the thumb ends at the bar's bottom.
    const int top = (list->firstRow - 1) * (box.h - height) / (rows - shown);
    return {std::clamp(top, 0, box.h - height), height};
}

void ListScroller::ScrollTo(int firstRow) {
    auto* list = static_cast<ListBox*>(list_);
    const int first = std::clamp(firstRow, 1, std::max(1, Rows() - Shown() + 1));
    if (first == list->firstRow) return;
    list->firstRow = static_cast<std::int16_t>(first);
    WGT_Inval(list_, nullptr);
    WGT_Inval(this, nullptr);
}

void ListScroller::Draw() {
    const Thumb thumb = ThumbNow();
    look::InPort(this, [&](cairo_t* cr) {
        look::FillBox(cr, 0, 0, box.w, box.h, look::kWindowColor);
        look::FrameBox(cr, 0, 0, box.w, box.h, look::kBorderColor);
        if (thumb.height > 0) {
            look::FillBox(cr, 2, thumb.top + 2, box.w - 4, thumb.height - 4, look::kPressedColor);
            look::FrameBox(cr, 2, thumb.top + 2, box.w - 4, thumb.height - 4, look::kBorderColor);
        }
    });
}

std::intptr_t ListScroller::HandleInput(int code) {
    if (code != kNfyPress) return Widget::HandleInput(code);
    WGT_MouseHandled(this);
    const Thumb thumb = ThumbNow();
    if (thumb.height == 0) return 1;
    const int y = WGT_QueryUserEventLoc(this).y;
    if (y < thumb.top || y >= thumb.top + thumb.height) {
        const int first = static_cast<ListBox*>(list_)->firstRow;
        ScrollTo(y < thumb.top ? first - (Shown() - 1) : first + (Shown() - 1));
        return 1;
    }
    // Dragging the thumb: the row at its top follows the pointer.
    const int grip = y - thumb.top;
    const int rows = Rows(), shown = Shown();
    EVENT_TrackDownBegin(this);
    while (EVENT_TrackDown()) {
        if (EVENT_GetType() == kEvIdle) continue;
        const int top = WGT_QueryUserEventLoc(this).y - grip;
        const int span = std::max(1, box.h - thumb.height);
        // Adding half of span rounds to the nearest row: in a bar with a span of 160 and 40 rows
        // out of view, a top of 80 gives 1 + (3200 + 80) / 160 = 21.
        ScrollTo(1 + (std::clamp(top, 0, span) * (rows - shown) + span / 2) / span);
    }
    EVENT_TrackDownEnd();
    return 1;
}

}  // namespace kit::dialogs
