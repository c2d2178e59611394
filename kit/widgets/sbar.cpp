/*
 * Draws scroll bars and follows presses on them, for an owner that supplies a range and a way to
 * scroll. BarLayout turns a bar length and a range into pixel positions, and both Draw and Track
 * build on it, so what is seen and what is hit agree. Track fixes the zone under the press once,
 * then repeats or drags through the owner's scrollTo until the button comes up. No position is
 * kept here: it is asked from the owner again for each step.
 */
#include "kit/widgets/sbar.h"

#include "kit/draw/Look.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <cairo.h>
#include <algorithm>

namespace kit {

ScrollBar::ScrollBar(bool isVertical) : Widget("scrollbar"), vertical(isVertical) {}

namespace scrollbar {
namespace {

std::int16_t Cut(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Where the arrows, the trough and the thumb lie along a bar of that length.
struct BarLayout {
    int arrow = 0;        // length of each arrow box
    int troughFrom = 0;   // the trough, along the bar
    int troughTo = 0;
    int thumbFrom = 0;    // the thumb, along the bar (empty when all shows)
    int thumbLength = 0;
    std::int32_t room = 0;  // the largest position

    BarLayout(int length, const Range& range) {
        // A bar shorter than two arrow boxes is split between them: length 20 gives two arrows of
        // 10 and no trough.
        arrow = std::min(kScrollBarWidth, length / 2);
        troughFrom = arrow;
        troughTo = length - arrow;
        room = std::max(0, range.extent - range.visible);
        const int trough = std::max(0, troughTo - troughFrom);
        // The thumb length stays 0, which Draw and ZoneAt take as having no thumb.
        if (room <= 0 || trough <= 0) return;
        // A bar 148 long has a trough of 120 from 14 to 134. With extent 480 and 120 visible the
        // thumb is a quarter, 30, and the room is 360; position 180 is halfway along the 90 free
        // pixels, so the thumb starts at 14 + 45 = 59. The thumb is at least 8 long, unless the
        // trough itself is shorter.
        const double share = static_cast<double>(range.visible) / std::max(1, range.extent);
        thumbLength = std::min(trough, std::max(8, static_cast<int>(trough * share)));
        const double along = static_cast<double>(std::clamp(range.position, 0, room)) / room;
        thumbFrom = troughFrom + static_cast<int>((trough - thumbLength) * along + 0.5);
    }
    // Positions per pixel of thumb movement.
    double PerPixel() const {
        // In the example above, 360 / 90 = 4 positions a pixel. A thumb that fills the trough
        // can't move, and 0 avoids dividing by zero.
        const int free = troughTo - troughFrom - thumbLength;
        return free > 0 ? static_cast<double>(room) / free : 0.0;
    }
};

enum class Zone { LineBack, PageBack, Thumb, PageOn, LineOn };

Zone ZoneAt(const BarLayout& layout, int along) {
    if (along < layout.troughFrom) return Zone::LineBack;
    if (along >= layout.troughTo) return Zone::LineOn;
    // Without a thumb to compare with, the middle of the trough decides the direction.
    if (layout.thumbLength == 0) return along < (layout.troughFrom + layout.troughTo) / 2 ? Zone::PageBack : Zone::PageOn;
    if (along < layout.thumbFrom) return Zone::PageBack;
    if (along >= layout.thumbFrom + layout.thumbLength) return Zone::PageOn;
    return Zone::Thumb;
}

void DrawArrow(cairo_t* cr, const Rect& box, bool vertical, bool forward) {
    const double cx = box.x + box.w / 2.0, cy = box.y + box.h / 2.0, h = 3.5;
    look::Set(cr, look::kTextColor);
    // The sign of d turns the triangle round; its base stays 7 pixels wide.
    const double d = forward ? h : -h;
    if (vertical) {
        cairo_move_to(cr, cx - h, cy - d / 2);
        cairo_line_to(cr, cx + h, cy - d / 2);
        cairo_line_to(cr, cx, cy + d / 2);
    } else {
        cairo_move_to(cr, cx - d / 2, cy - h);
        cairo_line_to(cr, cx - d / 2, cy + h);
        cairo_line_to(cr, cx + d / 2, cy);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

void Draw(cairo_t* cr, const Rect& r, bool v, const Range& range) {
    look::FillBox(cr, r.x, r.y, r.w, r.h, look::kFaceColor);
    const BarLayout layout(v ? r.h : r.w, range);
    const Rect back = v ? Rect{r.x, r.y, r.w, Cut(layout.arrow)} : Rect{r.x, r.y, Cut(layout.arrow), r.h};
    const Rect on = v ? Rect{r.x, Cut(r.y + layout.troughTo), r.w, Cut(layout.arrow)}
                      : Rect{Cut(r.x + layout.troughTo), r.y, Cut(layout.arrow), r.h};
    DrawArrow(cr, back, v, false);
    DrawArrow(cr, on, v, true);
    if (layout.thumbLength == 0) return;
    // Inset by 2 pixels on each side across the bar, so that the face shows around the thumb.
    if (v) look::FillBox(cr, r.x + 2, r.y + layout.thumbFrom, r.w - 4, layout.thumbLength, look::kThumbColor);
    else look::FillBox(cr, r.x + layout.thumbFrom, r.y + 2, layout.thumbLength, r.h - 4, look::kThumbColor);
}

void Track(const Gesture& g, Point press) {
    const Rect& bar = g.bar;
    const auto along = [&](Point p) { return g.vertical ? p.y - bar.y : p.x - bar.x; };
    const auto layoutNow = [&] { return BarLayout(g.vertical ? bar.h : bar.w, g.range()); };
    const auto position = [&] { return g.range().position; };
    const std::int32_t step = std::max(1, g.step), page = std::max(1, g.page);
    // Zone, starting position and scale are all taken before the first scroll, since scrolling
    // moves the thumb from under the pointer.
    const Zone zone = ZoneAt(layoutNow(), along(press));
    const std::int32_t thumbStart = position();
    const double perPixel = layoutNow().PerPixel();
    // One step of the gesture at a pointer point: the arrows and the trough
    // repeat while the pointer stays where it was pressed.
    const auto act = [&](Point p) {
        const BarLayout layout = layoutNow();
        switch (zone) {
            case Zone::LineBack: g.scrollTo(position() - step); break;
            case Zone::LineOn: g.scrollTo(position() + step); break;
            case Zone::PageBack:
                // Tested against the layout as it is now, so paging stops once the thumb reaches
                // the pointer instead of jumping to and fro around it.
                if (ZoneAt(layout, along(p)) == Zone::PageBack) g.scrollTo(position() - page);
                break;
            case Zone::PageOn:
                if (ZoneAt(layout, along(p)) == Zone::PageOn) g.scrollTo(position() + page);
                break;
            case Zone::Thumb:
                // Measured from the press and not from the last step, so rounding doesn't add up:
                // at 4 positions a pixel, 10 pixels from position 180 give 220.
                g.scrollTo(thumbStart + static_cast<std::int32_t>((along(p) - along(press)) * perPixel));
                break;
        }
    };
    // The first step comes before the loop, so even a very short click scrolls. For the thumb the
    // distance is still 0, which asks for the starting position.
    act(press);
    EVENT_TrackDownBegin(g.owner);
    while (EVENT_TrackDown()) {
        if (EVENT_GetType() == kEvRelease) break;
        Point p = EVENT_GetCurAbsLoc();
        // The bar and the press are in the owner's coordinates, so the pointer must be as well.
        WGT_ConvertAbsToWgt(g.owner, p);
        // The thumb needs only moves, while the other zones act on each pass and so repeat.
        if (zone == Zone::Thumb && EVENT_GetType() != kEvMove) continue;
        act(p);
        EVENT_Update();
    }
    EVENT_TrackDownEnd();
}

}  // namespace scrollbar
}  // namespace kit
