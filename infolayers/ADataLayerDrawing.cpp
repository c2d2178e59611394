// The data layer draws its container's points at their cached screen
// positions, cached again whenever the mapping to the screen has changed.
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataLayer.h"

void ADataLayer::DrawContents(const ALocalRect& area) {
    if (!fContainer) return;
    // Two points tell the mapping: a zoom, a scroll or a new drawing area
    // moves one of them.
    ALocalPoint origin;
    ALocalPoint unit;
    RealToScreen(ARealPoint(0.0, 0.0), origin);
    RealToScreen(ARealPoint(1024.0, 1024.0), unit);
    if (!fScreenCached || origin != fCachedOrigin || unit != fCachedUnit) {
        fContainer->CacheScreenPositions(this);
        fCachedOrigin = origin;
        fCachedUnit = unit;
        fScreenCached = true;
    }
    fContainer->DrawIfInRect(this, IsActive() == 0 ? 1 : 0, area, 0);
}
