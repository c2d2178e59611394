// SAREA_ scroll areas and SB_ their scroll bars.
//
// A scroll area is the scrolled drawing area of a document window.  It is
// made of parts: 1 the content, 2 the margin of the horizontal ruler (along
// the top), 3 the margin of the vertical ruler (along the left), and its two
// scroll bars along the bottom and the right.  Style bit 0 gives the area
// its two ruler margins (kRulerMargin wide); without it parts 2 and 3 are
// empty.  The program draws the parts: an update tells the area 175 with
// the part in the notification record, for every part that is not empty.
//
// The information record holds the scrollable extent, the content rectangle,
// the scroll position and the size of the visible part (part 1); drawing is
// in the area's own coordinates, so the content point under a port point p
// of part 1 is p - the origin of part 1 + the scroll position.
//
// The scroll bars work by themselves: a press on an arrow scrolls one line
// step and repeats while the button is held, a press in the trough scrolls a
// page towards the pointer, the thumb follows the pointer, and the wheel
// scrolls three line steps (with Shift, sideways).  Every scroll draws the
// area (as SAREA_Scroll says) and its linked overview again.
#pragma once

#include "kit/objects/object.h"
#include "kit/widgets/sbar.h"

#include <cstdint>

namespace kit {

inline constexpr int kRulerMargin = 16;

// The scroll-area notification that asks the program to draw a part.
inline constexpr int kNfyDrawPart = 175;
// While the area is printed: print a part (176, the part in the record),
// and compute the print layout (177).
inline constexpr int kNfyPrintPart = 176;
inline constexpr int kNfyPrintLayout = 177;

struct ScrollInfo {
    std::int32_t extentX = 0, extentY = 0;
    std::int32_t extentWidth = 0, extentHeight = 0;
    std::int32_t contentX = 0, contentY = 0, contentWidth = 0, contentHeight = 0;
    std::int32_t scrollX = 0, scrollY = 0;
    std::int32_t visibleWidth = 0, visibleHeight = 0;  // read only: the size of part 1
    bool operator==(const ScrollInfo&) const = default;
};

// Lines scrolled by one notch of the wheel.
inline constexpr int kWheelLines = 3;

class ScrollArea : public Widget {
public:
    ScrollArea();
    ~ScrollArea() override;
    void Draw() override;
    std::intptr_t HandleInput(int code) override;
    // Scrolls kWheelLines line steps (with Shift, an up or down notch
    // scrolls sideways).
    bool Wheel(int dx, int dy) override;

    Rect PartRect(int part) const;
    // 176 and 177 print through SAREA_PartPrintContents and
    // SAREA_PrintCalcLayout.
    std::intptr_t DefaultNotify(int code) override;
    // The largest scroll position along each axis.
    Point MaxScroll() const;
    // Scrolls to the position limited to the extent; the area and its
    // overview are drawn again.
    void ScrollClamped(std::int32_t x, std::int32_t y);
    // Draws the linked overview again.
    void InvalOverview();
    ScrollInfo info;
    // The size that a print job prints (SAREA_PrintCalcLayout), and, while a
    // page is printed, part 1 as large as the page (empty otherwise).
    Point printSize;
    Rect printPart;
    ScrollBar* horizontal = nullptr;  // owned by the area
    ScrollBar* vertical = nullptr;
    Widget* overview = nullptr;       // linked by SOVER_LinkSArea; not owned
    Point patternOrigin;              // where SAREA_PattAlign anchored the patterns

private:
    // Follows a press on a scroll bar until the button comes up.
    void TrackBar(bool vertical, Point press);
    std::unique_ptr<ScrollBar> horizontal_;
    std::unique_ptr<ScrollBar> vertical_;
};

}  // namespace kit

kit::ScrollInfo SAREA_QueryInfo(kit::Widget* area);
// Sets the extent, the content rectangle and the scroll position; the
// visible size is the area's own.
void SAREA_SetInfo(kit::Widget* area, const kit::ScrollInfo& info);
// The rectangle of a part in the area's coordinates (empty for a part the
// area does not have).
kit::Rect SAREA_PartToRect(kit::Widget* area, int part);
// The part under a point of the area (0: none, 4: a scroll bar).
int SAREA_Locate(kit::Widget* area, kit::Point point);
// Scrolls to the position.  What is already drawn of the content moves with
// it on the window's surface, and only what comes into view (with the scroll
// bars and rulers) is drawn again, unless the area is not wholly in view, a
// widget drawn after it or an open menu covers it, or it is being printed:
// then the whole area is drawn again.
void SAREA_Scroll(kit::Widget* area, std::int32_t x, std::int32_t y);
// Pans the content with the pointer until the button comes up, from where
// the button went down (the pointer's last position with no button down).
void SAREA_HandScroll(kit::Widget* area);
void SAREA_InvalPart(kit::Widget* area, int part);
// Anchors the 8 x 8 fill patterns of the area's port at the content's
// origin, so that a pattern stays put on the content while it scrolls.
void SAREA_PattAlign(kit::Widget* area);
// The overview linked to the area, or none.
kit::Widget* SAREA_GetCompanion(kit::Widget* area);
// The scroll bars of an area (none for another widget).
kit::Widget* SAREA_GetHorizontalBar(kit::Widget* area);
kit::Widget* SAREA_GetVerticalBar(kit::Widget* area);

// The line step of a scroll bar (0 for another widget).
std::int32_t SB_GetStep(kit::Widget* bar);
void SB_SetStep(kit::Widget* bar, std::int32_t step);

// The print layout (177): the size printed is the scrollable extent (mode
// 0) or the visible part (mode 1), grown by `adjust` pixels in each
// direction (taken off when negative; at least one pixel stays).
void SAREA_PrintCalcLayout(kit::Widget* area, int mode, int adjust);
// Prints a part (176): the area is told 175 with the part, while a print job
// has the area draw on its page.
void SAREA_PartPrintContents(kit::Widget* area, int part);
