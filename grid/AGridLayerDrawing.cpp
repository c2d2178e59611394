// How a grid layer draws: its grid, when it has a visible one.
#include "grid/AGridLayer.h"

#include "grid/AGraphicGrid.h"

void AGridLayer::DrawContents(const ALocalRect& area) {
    AGraphicGrid* grid = GetGraphicGrid();
    if (grid == nullptr || grid->IsVisible() == 0) return;
    grid->Draw(this, area, IsActive() == 0 ? 1 : 0);
}
