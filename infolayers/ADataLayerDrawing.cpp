// The data layer draws its container's points.
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataLayer.h"

void ADataLayer::DrawContents(const ALocalRect& area) {
    if (fContainer) fContainer->DrawIfInRect(this, IsActive() == 0 ? 1 : 0, area, 0);
}
