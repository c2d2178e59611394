// SOVER_ scroll overviews.
//
// An overview is a small widget linked to a scroll area: it shows the
// area's whole scrollable extent reduced to fit its box (the same factor
// both ways, from its top left corner) and a frame around the part that the
// area shows.  The program draws the reduced content when told 109, through
// SOVER_Point32ToPoint.  Pressing inside the frame drags it and the area
// scrolls with it; pressing elsewhere first centres the frame on the point.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>

namespace kit {

class ScrollArea;

class Overview : public Widget {
public:
    Overview();
    ~Overview() override;
    void Draw() override;
    std::intptr_t HandleInput(int code) override;

    // The reduction factor: overview pixels per content pixel (0 while
    // nothing is linked or the extent is empty).
    double Factor() const;
    // The frame of the visible part, in the overview.
    Rect VisibleFrame() const;

    ScrollArea* area = nullptr;  // not owned
};

}  // namespace kit

// Links the overview to a scroll area (none: unlinks it); an area has at
// most one overview.
void SOVER_LinkSArea(kit::Widget* overview, kit::Widget* area);
// The scroll area the overview shows, or none.
kit::Widget* SOVER_GetSArea(kit::Widget* overview);
// A content point of the linked area as a point of the overview.
kit::Point SOVER_Point32ToPoint(kit::Widget* overview, std::int32_t x, std::int32_t y);
