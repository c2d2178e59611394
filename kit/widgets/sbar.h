// Scroll bars: the look and the handling that the scroll areas and the list
// boxes share.  A bar shows a range (its extent, the part of it in view and
// the position of that part, in the owner's units) with an arrow box at each
// end and a thumb in the trough between them.  A press on an arrow scrolls
// one step and repeats while the button is held, a press in the trough
// scrolls a page towards the pointer (repeating while it stays beyond the
// thumb), and the thumb follows the pointer.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

#include "kit/objects/object.h"

namespace kit {

inline constexpr int kScrollBarWidth = 14;
inline constexpr int kDefaultScrollStep = 16;

// A scroll bar of a scroll area (a part of it, not a widget of its own):
// its line step.
class ScrollBar : public Widget {
public:
    explicit ScrollBar(bool vertical);
    bool vertical;
    std::int32_t step = kDefaultScrollStep;
};

namespace scrollbar {

struct Range {
    std::int32_t extent = 0;
    std::int32_t visible = 0;
    std::int32_t position = 0;
};

// Draws a bar over the box `r` of the drawing.
void Draw(cairo_t* cr, const Rect& r, bool vertical, const Range& range);

// How a press goes on.
struct Gesture {
    Widget* owner = nullptr;  // the widget the bar lies in; `bar` and the pointer are in its coordinates
    Rect bar;
    bool vertical = true;
    std::int32_t step = 1;    // an arrow's scroll
    std::int32_t page = 1;    // the trough's
    std::function<Range()> range;                 // the range now
    std::function<void(std::int32_t)> scrollTo;   // scrolls (the owner keeps the position within the range)
};

// Follows a press at `press` on the bar until the button comes up.
void Track(const Gesture& gesture, Point press);

}  // namespace scrollbar
}  // namespace kit
