// How an information layer draws: its family draws the contours that
// reach into the area.
#include "infolayers/AContourLayer.h"

#include "infolayers/AGraphicContourFamily.h"

void AContourLayer::DrawContents(const ALocalRect& area) {
    if (AGraphicContourFamily* family = FindContourFamily()) family->DrawIfInRect(this, IsActive() == 0 ? 1 : 0, area, 0);
}

void AContourLayer::DrawOverview() {
    if (AGraphicContourFamily* family = FindContourFamily()) family->DrawOverview(this);
}
